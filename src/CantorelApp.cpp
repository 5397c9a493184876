#include "CantorelApp.h"
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <wx/filename.h>
#include "CantorelFrm.h"
#include "Utilities/songbookfolder.h"
#include "Utilities/utils.h"

wxIMPLEMENT_APP_NO_MAIN(CantorelFrmApp);

namespace {

const char kHelp[] =
    "Usage: cantorel [--songbook-folder[=FOLDER]] [PROJECT.ctp]\n"
    "Make printed songbooks with guitar chords from chord sheets (the window).\n"
    "\n"
    "The window reads and writes every file in the current folder: the chord\n"
    "dictionary chords.txt, the song files, the master document, the PDF and the\n"
    "trace files. Given a project file, it opens it and works in its folder.\n"
    "\n"
    "      --songbook-folder[=FOLDER]  work in FOLDER instead (made when missing,\n"
    "                   with a copy of the installed chord dictionary when it has\n"
    "                   no chords.txt); without FOLDER, the Cantorel folder of the\n"
    "                   documents folder (the menu entry starts the window so)\n"
    "  -h, --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "See cantorel(1) and cantorel-cli(1).\n";

// Set when the command line is refused: the exit status is then 2.
bool usageError = false;

// Says why the command line is refused; OnInit then returns false.
bool refuse(const std::string& why) {
    std::fprintf(stderr, "cantorel: %s\nTry 'cantorel --help' for more information.\n",
                 why.c_str());
    usageError = true;
    return false;
}

}  // namespace

// --help and --version work without a display, before the toolkit starts.
int main(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("cantorel (Cantorel) " CANTOREL_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    const int status = wxEntry(argc, argv);
    return usageError ? 2 : status;
}

bool CantorelFrmApp::OnInit() {
    // A write beyond the file-size limit then fails with EFBIG and is
    // reported like any other write error, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);

    // What the toolkit left of the command line (it takes its own options).
    bool inFolder = false;
    std::string folder, project;
    for (int i = 1; i < argc; ++i) {
        const std::string a = ToUtf8(argv[i]);
        if (a == "--songbook-folder") {
            inFolder = true;
            folder.clear();
        } else if (a.rfind("--songbook-folder=", 0) == 0) {
            inFolder = true;
            folder = a.substr(std::strlen("--songbook-folder="));
            if (folder.empty()) return refuse("option '--songbook-folder=' needs a folder");
        } else if (!a.empty() && a[0] == '-') {
            return refuse("unrecognized option '" + a + "'");
        } else if (project.empty() && !a.empty()) {
            project = a;
        } else {
            return refuse("unexpected argument '" + a + "'");
        }
    }
    // A project given works in its own folder (a file manager starts the
    // window anywhere); a relative name is one of the folder started from.
    wxString projectPath;
    if (!project.empty()) {
        wxFileName name(wxString::FromUTF8(project.c_str()));
        name.MakeAbsolute();
        projectPath = name.GetFullPath();
    }
    if (inFolder) {
        if (folder.empty()) folder = DefaultSongbookFolder();
        if (const Error e = EnterSongbookFolder(folder)) {
            // The window still opens, in the folder it was started from.
            std::fprintf(stderr, "cantorel: %s\n", e.message.c_str());
            wxMessageBox(wxString::FromUTF8(e.message.c_str()), wxT("Message"),
                         wxOK | wxICON_ERROR | wxCENTRE, nullptr);
        }
    }

    if (!projectPath.empty() && !wxSetWorkingDirectory(wxFileName(projectPath).GetPath()))
        std::fprintf(stderr, "cantorel: cannot work in the folder of %s\n",
                     projectPath.utf8_str().data());

    CantorelFrm* frame =
        new CantorelFrm(nullptr, 1, wxT("Cantorel"), wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX |
                            wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTopWindow(frame);
    frame->Show();
    // Once the window is up: the project given, then what a window that
    // died left unsaved.
    if (!projectPath.empty())
        frame->CallAfter([frame, projectPath] { frame->OpenProject(projectPath); });
    frame->CallAfter([frame] { frame->OfferLeftCopies(); });
    return true;
}

int CantorelFrmApp::OnExit() { return 0; }

bool CantorelFrmApp::OnExceptionInMainLoop() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        // What the handler held (the folder lock, its buffers) is already
        // released.
        wxMessageBox(wxT("out of memory"), wxT("Message"), wxOK | wxICON_ERROR | wxCENTRE, nullptr);
        return true;
    } catch (...) {
        return wxApp::OnExceptionInMainLoop();
    }
}
