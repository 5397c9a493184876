#pragma once
// The page of one song as the book prints it, for the window's preview: the
// song file made with the book's settings, a master document of that song
// alone, pdflatex and pdftoppm in a folder of the preview's own (never the
// songbook's folder, so a build may run meanwhile), page 1 as a PNG image.
// GUI-free; runs on a worker thread.
#include <string>
#include <vector>
#include "Settings/Songbook.h"
#include "Text/error.h"
#include "Utilities/process.h"

// A temporary folder, removed with what it holds when the object goes.
class PreviewFolder {
public:
    PreviewFolder();
    ~PreviewFolder();
    PreviewFolder(const PreviewFolder&) = delete;
    PreviewFolder& operator=(const PreviewFolder&) = delete;
    // Empty when it could not be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct PreviewPage {
    Error error;                       // why there is no image
    std::string image;                 // the PNG file of page 1
    std::vector<std::string> leftOut;  // what the song file leaves out of the sheet
    std::string engine;                // the program that set the page
};

// Makes the page of `song` in `folder` at `dpi` dots per inch. A raised
// `stop` ends the work early (the result then has an error).
PreviewPage RenderPreview(const Song& song, const BookSettings& book, const std::string& folder,
                          int dpi, const StopFlag* stop = nullptr);
