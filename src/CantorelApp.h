#pragma once
#include <wx/wx.h>

// The application object: opens the main window.
class CantorelFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};

wxDECLARE_APP(CantorelFrmApp);
