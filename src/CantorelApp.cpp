#include "CantorelApp.h"
#include "CantorelFrm.h"

wxIMPLEMENT_APP(CantorelFrmApp);

bool CantorelFrmApp::OnInit() {
    CantorelFrm* frame = new CantorelFrm(nullptr, 1, wxT("Cantorel"), wxDefaultPosition,
                                         wxDefaultSize,
                                         wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER |
                                             wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTopWindow(frame);
    frame->Show();
    return true;
}

int CantorelFrmApp::OnExit() { return 0; }
