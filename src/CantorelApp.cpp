#include "CantorelApp.h"
#include <csignal>
#include <new>
#include "CantorelFrm.h"

wxIMPLEMENT_APP(CantorelFrmApp);

bool CantorelFrmApp::OnInit() {
    // A write beyond the file-size limit then fails with EFBIG and is
    // reported like any other write error, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    CantorelFrm* frame = new CantorelFrm(nullptr, 1, wxT("Cantorel"), wxDefaultPosition,
                                         wxDefaultSize,
                                         wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER |
                                             wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTopWindow(frame);
    frame->Show();
    return true;
}

int CantorelFrmApp::OnExit() { return 0; }

bool CantorelFrmApp::OnExceptionInMainLoop() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        // What the handler held (the folder lock, its buffers) is already
        // released.
        wxMessageBox(wxT("out of memory"), wxT("Message"), wxOK | wxICON_ERROR | wxCENTRE,
                     nullptr);
        return true;
    } catch (...) {
        return wxApp::OnExceptionInMainLoop();
    }
}
