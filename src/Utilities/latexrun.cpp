// The engine's run over the master document (RunLatex in songbook.h).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Utilities/engine.h"
#include "Utilities/process.h"
#include "Utilities/songbook.h"
#include "Text/text.h"

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The full path of an existing file.
std::string AbsolutePath(const std::string& path) {
    std::string full = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        full = real;
        std::free(real);
    }
    return full;
}

BuildResult stopped(BuildResult r, const ProgressFn& progress) {
    progress(kStopped);
    r.status = BuildStatus::Stopped;
    r.error = Error(kStopped);
    return r;
}

// Whether `path` is a regular file itself (not a link).
bool regularFile(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder that an engine wrote into, with what it holds (files only).
void removeRunFolder(const std::string& folder) {
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
        }
        closedir(d);
    }
    rmdir(folder.c_str());
}

// A new folder of our own for the engine's files: "STEM.run". One that a
// killed run left is removed first; anything else of that name (a file, a
// link) is not ours, and no folder is made.
int makeRunFolder(const std::string& folder) {
    struct stat st;
    if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removeRunFolder(folder);
    return mkdir(folder.c_str(), 0700) == 0 ? 0 : errno;
}

}  // namespace

BuildResult RunLatex(const std::string& master, Engine engine, const ProgressFn& progress,
                     const StopFlag* stop, const PagesFn& pages) {
    BuildResult r;
    r.master = master;
    r.engine = engine;
    if (stop && stop->load()) return stopped(r, progress);
    const std::string program = EngineProgram(engine);
    progress("executing " + (program) + " on " + master + "...");

    const std::string pdf = PdfFileName(master), log = LogFileName(master);
    // The master document's name ends in ".tex": the engine's job name is
    // the rest.
    const std::string stem = pdf.substr(0, pdf.size() - 4);
    const std::string folder = stem + ".run";
    if (const int err = makeRunFolder(folder)) {
        const std::string why = SystemError(err);
        progress("Cannot make a folder for the files of " + (program) + ": " + why);
        progress("\n");
        r.status = BuildStatus::PdfFailed;
        r.error = Error("The PDF was not made: the folder " + quoted(folder) +
                        " for the files of " + program + " could not be made (" + why + ").");
        return r;
    }
    const std::vector<std::string> argv = {program, "-interaction=nonstopmode",
                                           "-output-directory=" + folder, master};
    const std::string command = CommandLine(argv);
    progress(command);

    // The first lualatex run on a computer builds its font cache, which
    // takes minutes: said as soon as it begins.
    bool cacheSaid = false;
    std::string recent;
    PageCounter counter;
    const OutputFn watch = [&](std::string_view piece) {
        if (pages) {
            const int before = counter.pages();
            if (counter.Feed(piece.data(), piece.size()) != before) pages(counter.pages());
        }
        if (cacheSaid) return;
        recent.append(piece.data(), piece.size());
        if (BuildsFontCache(recent)) {
            cacheSaid = true;
            progress(kFontCacheLine);
        } else if (recent.size() > 4096) {
            recent.erase(0, recent.size() - 256);
        }
    };
    // A song file is data, not a program: TeX may read and write only files
    // of this folder and runs no shell commands. Its lines are not cut, so
    // that the file names in its output can be read.
    const ProcessResult run = RunProgram(argv,
                                         {{"openin_any", "p"},
                                          {"openout_any", "p"},
                                          {"shell_escape", "f"},
                                          {"max_print_line", "100000"}},
                                         stop, watch);

    // The log and the auxiliary file go beside the master document, each
    // replacing what had its name (a link is replaced, not written through).
    const std::string made = folder + "/" + stem;
    for (const char* ext : {".log", ".aux"})
        if (regularFile(made + ext)) std::rename((made + ext).c_str(), (stem + ext).c_str());
    if (run.stopped) {
        removeRunFolder(folder);
        return stopped(r, progress);
    }

    std::string problem;
    if (run.error) {
        const std::string& why = run.error.message;
        problem =
            (program) + " could not be started (" + why + "): is it installed and on the PATH?";
        progress("Cannot run " + command + ": " + why);
    } else {
        if (run.exitStatus != 0)
            problem = program + " exited with status " + std::to_string(run.exitStatus);
        else if (!regularFile(made + ".pdf"))
            problem = (program) + " wrote no PDF " + quoted(pdf);
        else if (std::rename((made + ".pdf").c_str(), pdf.c_str()) != 0)
            problem =
                "the new PDF could not replace " + quoted(pdf) + " (" + (SystemError(errno)) + ")";
        else
            r.pdf = AbsolutePath(pdf);
        // Characters that no font has are left out of the page: said, as
        // the lines that the book leaves out are.
        std::string logText;
        if (!ReadWholeFile(log, &logText)) {
            std::string missing;
            for (const std::string& c : MissingCharacters(logText))
                missing += (missing.empty() ? "" : ", ") + Utf8Text(c);
            if (!missing.empty()) {
                const std::string note = "Not printed, no font has them: " + missing;
                progress(note);
                std::fprintf(stderr, "%s\n", note.c_str());
            }
        }
        if (!problem.empty()) {
            progress(command + " ended with exit status " + std::to_string(run.exitStatus) + ".");
            const LatexErrors errors = FindLatexErrors(run.output, master);
            if (errors.total > 0) {
                progress("LaTeX reported " + std::to_string(errors.total) + " errors, " +
                         std::to_string(errors.distinct.size()) + " different:");
                std::string list;
                for (const std::string& line : SummarizeLatexErrors(errors)) {
                    const std::string text = Utf8Text(line);
                    progress(text);
                    list += (list.empty() ? "" : "; ") + text;
                }
                problem += ": " + list;
            }
            progress("The last lines of its output:");
            std::string tail = Utf8Text(LastLines(run.output, 20));
            tail.erase(std::remove(tail.begin(), tail.end(), '\r'), tail.end());
            // Every line, and an empty one after a last line end.
            if (!tail.empty()) {
                size_t start = 0;
                for (size_t end; (end = tail.find('\n', start)) != std::string::npos;
                     start = end + 1)
                    progress(tail.substr(start, end - start));
                progress(tail.substr(start));
            }
            problem += ". See the log file " + quoted(log);
        }
    }
    removeRunFolder(folder);
    progress("\n");
    if (!problem.empty()) {
        r.status = BuildStatus::PdfFailed;
        r.error = Error("The PDF was not made cleanly: " + problem + ".");
        r.error.file = run.error ? master : log;
    }
    return r;
}

BuildResult RunPdflatex(const std::string& master, const ProgressFn& progress, const StopFlag* stop,
                        const PagesFn& pages) {
    return RunLatex(master, Engine::Pdflatex, progress, stop, pages);
}

int PageCounter::Feed(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (open_ && c >= '0' && c <= '9' && digits_.size() < 9) {
            digits_ += c;
            continue;
        }
        // Pages come in order: only the next number counts, so that other
        // brackets of the output ("[]", "[10pt]") count nothing.
        if (open_ && !digits_.empty() && std::stoi(digits_) == pages_ + 1) ++pages_;
        open_ = c == '[';
        digits_.clear();
    }
    return pages_;
}
