// Translation benchmark: generated chord sheets of about 0.3, 1.2 and 5 MB,
// plain, transposed and with chord figures. Each run is a child process, so
// its peak memory is its own. Run by hand: build/bench_translate [DICTIONARY]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include "Utilities/songfile.h"
#include "chords/trace.h"

namespace {

const char* const CHORDS[] = {"C", "G", "Am", "F", "D7", "Em", "Bb/F", "C#m7", "F#", "Gsus4",
                              "Dm", "E7", "Cmaj7", "A", "B7", "Ebdim"};
const char* const WORDS[] = {"the", "river", "sings", "città", "amore", "under", "a", "moon",
                             "perché", "we", "walk", "slowly", "home", "tonight", "l´alba",
                             "and", "stars", "fall"};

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
    double seconds;
    long peakKb;
};

Run Measure(const std::string& sheet, const EffectiveOptions& opt) {
    pid_t pid = fork();
    if (pid == 0) {
        trace_out = nullptr;
        _exit(WriteSongFile(sheet, "{}{}{}{}{}{}", opt, "song.tex"));
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    // Processor time of the child: steadier than wall time on a busy machine.
    double s = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
               (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "translation failed\n");
        std::exit(1);
    }
    return {s, ru.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
    const char* dict = argc > 1 ? argv[1] : nullptr;
    std::string dictText;
    if (dict) {
        if (FILE* f = std::fopen(dict, "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) dictText.append(buf, n);
            std::fclose(f);
        }
    }
    char tmpl[] = "/tmp/cantorel-bench-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 1;
    if (!dictText.empty()) {
        FILE* f = std::fopen("chords.txt", "wb");
        std::fwrite(dictText.data(), 1, dictText.size(), f);
        std::fclose(f);
    }
    // The child inherits the parent's pages; measure an empty run as baseline.
    const std::string tiny = "C\nla\n";
    long baseKb = Measure(tiny, EffectiveOptions()).peakKb;

    struct Mode { const char* name; EffectiveOptions opt; } modes[] = {
        {"plain", {0, 0, 0, 0}},
        {"plain, lone lines", {0, 1, 1, 0}},
        {"transposed +5", {0, 0, 0, 5}},
        {"figures", {1, 0, 0, 0}},
        {"figures, transposed +5", {1, 0, 0, 5}},
    };
    const size_t sizes[] = {300 * 1000, 1200 * 1000, 4800 * 1000};
    std::printf("%-24s %9s %9s %9s %11s %9s\n", "mode", "size MB", "cpu s", "MB/s",
                "peak MB", "peak/in");
    for (const Mode& m : modes) {
        double first = 0;
        for (size_t size : sizes) {
            std::string sheet = MakeSheet(size);
            Run best{1e9, 0};
            for (int k = 0; k < 3; ++k) {
                Run r = Measure(sheet, m.opt);
                if (r.seconds < best.seconds) best = r;
            }
            double mb = sheet.size() / 1e6;
            double peakMb = (best.peakKb - baseKb) / 1024.0;
            std::printf("%-24s %9.2f %9.3f %9.1f %11.1f %9.1f\n", m.name, mb, best.seconds,
                        mb / best.seconds, peakMb, peakMb / mb);
            if (size == sizes[0]) first = best.seconds;
            if (size == sizes[2])
                std::printf("%-24s growth 16x input: %.1fx time\n", "", best.seconds / first);
        }
    }
    std::string cmd = std::string("rm -rf '") + tmpl + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 0;
}
