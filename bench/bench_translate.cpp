// Translation benchmark: generated chord sheets of about 0.3, 1.2 and 5 MB,
// plain, transposed and with chord figures, each translated by a fresh
// `cantorel-cli song`, so that time and peak memory are that process's own.
// Run by hand: build/bench_translate [DICTIONARY]  (cantorel-cli is looked for
// beside this program)
#include <algorithm>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const CHORDS[] = {"C",  "G",     "Am", "F",  "D7",    "Em", "Bb/F", "C#m7",
                              "F#", "Gsus4", "Dm", "E7", "Cmaj7", "A",  "B7",   "Ebdim"};
const char* const WORDS[] = {"the",  "river",   "sings",  "città", "amore", "under",
                             "a",    "moon",    "perché", "we",    "walk",  "slowly",
                             "home", "tonight", "l´alba", "and",   "stars", "fall"};

// A sheet of about `bytes` bytes: chord lines over lyric lines, a blank line
// between verses.
std::string MakeSheet(size_t bytes) {
    std::mt19937 rng(42);
    std::string sheet;
    sheet.reserve(bytes + 256);
    while (sheet.size() < bytes) {
        std::string lyric, chords;
        while (lyric.size() < 40) {
            if (!lyric.empty()) lyric += ' ';
            if (rng() % 3 == 0) {
                chords.resize(lyric.size(), ' ');
                chords += CHORDS[rng() % 16];
                chords += ' ';
            }
            lyric += WORDS[rng() % 18];
        }
        sheet += chords + "\n" + lyric + "\n";
        if (rng() % 4 == 0) sheet += "\n";
    }
    return sheet;
}

struct Run {
    double seconds;  // processor time
    double wall;     // wall time
    long peakKb;
};

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string g_cli;

// One translation by the tool: processor time and peak memory of its process.
Run Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    // What the program writes to its standard output goes nowhere, and so
    // do its notes on standard error ("... lines without chords are not
    // printed"): a run that fails says so by its exit status.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = Now();
    const int spawned =
        posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0].c_str());
        std::exit(1);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    const double wall = Now() - start;
    // Processor time is steadier than wall time on a busy machine; both count.
    double s =
        ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
    return {s, wall, ru.ru_maxrss};
}

// One translation by the tool.
Run Measure(const std::string& sheetFile, const std::vector<std::string>& flags) {
    std::vector<std::string> args = {g_cli, "song", sheetFile, "song.tex"};
    args.insert(args.end(), flags.begin(), flags.end());
    return Spawn(args);
}

void Save(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::exit(1);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = argv[0];
    g_cli = self.substr(0, self.rfind('/') + 1) + "cantorel-cli";
    char resolved[PATH_MAX];
    if (!realpath(g_cli.c_str(), resolved)) {
        std::fprintf(stderr, "no cantorel-cli beside %s\n", argv[0]);
        return 1;
    }
    g_cli = resolved;
    std::string dictText;
    if (argc > 1) {
        if (FILE* f = std::fopen(argv[1], "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) dictText.append(buf, n);
            std::fclose(f);
        }
    }
    char tmpl[] = "/tmp/cantorel-bench-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 1;
    if (!dictText.empty()) Save("chords.txt", dictText);
    // The tool's own start (libraries, wxWidgets) measured on a tiny sheet.
    Save("tiny.txt", "C\nla\n");
    long baseKb = Measure("tiny.txt", {}).peakKb;

    struct Mode {
        const char* name;
        std::vector<std::string> flags;
    } modes[] = {
        {"plain", {}},
        {"plain, extended chords", {"--extended-chords"}},
        {"plain, lone lines", {"--chord-lines", "--text-lines"}},
        {"transposed +5", {"--transpose", "5"}},
        {"figures", {"--figures"}},
        {"figures, transposed +5", {"--figures", "--transpose", "5"}},
        {"figures, extended chords", {"--figures", "--extended-chords"}},
        {"plain, layout", {"--layout"}},
        {"figures, layout", {"--figures", "--layout"}},
        {"all on, layout, +5",
         {"--chord-lines", "--text-lines", "--extended-chords", "--layout", "--transpose", "5"}},
        {"figures, playable", {"--figures", "--diagrams", "play"}},
    };
    const size_t sizes[] = {300 * 1000, 1200 * 1000, 4800 * 1000};
    std::vector<std::string> files;
    std::vector<double> mbs;
    for (size_t size : sizes) {
        std::string sheet = MakeSheet(size);
        files.push_back("sheet-" + std::to_string(size) + ".txt");
        mbs.push_back(sheet.size() / 1e6);
        Save(files.back(), sheet);
    }
    // The same files read by cat, for scale: the floor of any tool.
    for (size_t k = 0; k < files.size(); ++k) {
        double best = 1e9;
        for (int r = 0; r < 5; ++r) best = std::min(best, Spawn({"cat", files[k]}).wall);
        std::printf("cat %-20s %9.2f MB  wall %.4f s  %.0f MB/s\n", files[k].c_str(), mbs[k], best,
                    mbs[k] / best);
    }
    std::printf("%-24s %9s %9s %9s %9s %9s %11s %9s\n", "mode", "size MB", "cpu s", "MB/s",
                "wall s", "MB/s", "peak MB", "peak/in");
    for (const Mode& m : modes) {
        double first = 0;
        for (size_t k = 0; k < files.size(); ++k) {
            Run best{1e9, 1e9, 0};
            for (int r = 0; r < 5; ++r) {
                Run run = Measure(files[k], m.flags);
                if (run.seconds < best.seconds) best.seconds = run.seconds;
                if (run.wall < best.wall) best.wall = run.wall;
                if (run.peakKb > best.peakKb) best.peakKb = run.peakKb;
            }
            double peakMb = (best.peakKb - baseKb) / 1024.0;
            std::printf("%-24s %9.2f %9.3f %9.1f %9.3f %9.1f %11.1f %9.1f\n", m.name, mbs[k],
                        best.seconds, mbs[k] / best.seconds, best.wall, mbs[k] / best.wall, peakMb,
                        peakMb / mbs[k]);
            if (k == 0) first = best.seconds;
            if (k + 1 == files.size())
                std::printf("%-24s growth 16x input: %.1fx time\n", "", best.seconds / first);
        }
    }
    std::string cmd = std::string("rm -rf '") + tmpl + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 0;
}
