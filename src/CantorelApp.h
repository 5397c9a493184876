#pragma once
#include <wx/wx.h>

// The application object: opens the main window.
class CantorelFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    // Out of memory in a handler is told and the window goes on; any other
    // exception ends the program as usual.
    bool OnExceptionInMainLoop() override;
};

wxDECLARE_APP(CantorelFrmApp);
