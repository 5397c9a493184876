/*
 * Renders one song's printed page into a folder: RenderPreview writes the song file and a master
 * document of that song alone, runs the TeX engine the song's scripts call for, then has pdftoppm
 * draw page 1 as a PNG. PreviewFolder makes a fresh temporary folder and empties and removes it on
 * destruction; RenderPreview only takes a folder path. Every call uses the same fixed file names
 * in that folder, so each run replaces what the last one left. Each step that fails returns the
 * page with its error set and no image.
 */
#include "Utilities/preview.h"
#include <dirent.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include "Text/text.h"
#include "Utilities/engine.h"
#include "Utilities/songbook.h"
#include "Utilities/songfile.h"

PreviewFolder::PreviewFolder() {
    // TMPDIR counts only when it is an absolute path; unset, empty or relative values fall back to
    // /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/cantorel-preview-XXXXXX";
    // mkdtemp rewrites the XXXXXX in the buffer itself, so the pattern string becomes the path; on
    // failure path_ stays empty and RenderPreview refuses with "no folder for the preview".
    if (mkdtemp(&pattern[0])) path_ = pattern;
}

PreviewFolder::~PreviewFolder() {
    // An empty path means nothing was made, so there is nothing to remove.
    if (path_.empty()) return;
    // Only files are made in it.
    if (DIR* d = opendir(path_.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") std::remove((path_ + "/" + name).c_str());
        }
        closedir(d);
    }
    // Runs after the files are gone, since rmdir only removes an empty folder.
    rmdir(path_.c_str());
}

PreviewPage RenderPreview(const Song& song, const BookSettings& book, const std::string& folder,
                          int dpi, const StopFlag* stop) {
    PreviewPage page;
    if (folder.empty()) {
        page.error = Error("no folder for the preview");
        return page;
    }
    const std::string songFile = folder + "/song.tex", master = folder + "/preview.tex";
    // The song file must exist before the engine is chosen, because EngineOfFile reads the written
    // file.
    if (Error e = PreviewSongFile(song, book, songFile, &page.leftOut)) {
        page.error = e;
        return page;
    }
    // The engine the book would need for this song: lualatex for a song in
    // other scripts.
    Scripts scripts;
    const Engine engine = EngineOfFile(songFile, &scripts);
    const std::string program = EngineProgram(engine);
    page.engine = program;
    // The head is built for a book made of this one song, with the engine and scripts found just
    // above.
    const std::string doc = MasterHead(UsesFigures({book, {song}}), book.paper, engine, scripts) +
                            MasterInclude(songFile) + kMasterTail;
    if (Error e = ReplaceFile(master, doc, Links::Replace)) {
        page.error = e;
        return page;
    }
    // Checked before the TeX run, the longest step, so a raised flag costs no typesetting.
    if (stop && stop->load()) {
        page.error = Error("stopped");
        return page;
    }
    // The song file is data: TeX runs no shell commands.
    const ProcessResult tex =
        RunProgram({program, "-interaction=nonstopmode", "-output-directory=" + folder, master},
                   {{"shell_escape", "f"}, {"TEXMFOUTPUT", folder}}, stop);
    const std::string pdf = folder + "/preview.pdf";
    if (tex.error) {
        page.error = Error(program + " could not be started: " + tex.error.message);
        return page;
    }
    // Under nonstopmode TeX may end with errors yet still write a PDF, so the PDF's presence
    // decides, not the exit status; the last three lines of output give the reason.
    if (access(pdf.c_str(), R_OK) != 0) {
        page.error = Error(program + " made no page: " + LastLines(tex.output, 3));
        return page;
    }
    const std::string image = folder + "/page";
    // The old image goes first, so the check below cannot mistake the previous run's PNG for this
    // one's.
    std::remove((image + ".png").c_str());
    const ProcessResult ppm = RunProgram({"pdftoppm", "-f", "1", "-l", "1", "-r",
                                          std::to_string(dpi), "-png", "-singlefile", pdf, image},
                                         {}, stop);
    std::remove(pdf.c_str());  // the next run must not show this one
    // Drawing counts only when the program started, exited with 0 and left a readable PNG.
    if (ppm.error || ppm.exitStatus != 0 || access((image + ".png").c_str(), R_OK) != 0) {
        page.error = Error("pdftoppm could not draw the page" +
                           (ppm.error ? " (" + ppm.error.message + ")" : std::string()));
        return page;
    }
    page.image = image + ".png";
    return page;
}
