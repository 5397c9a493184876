#pragma once
#include <functional>
#include <memory>
#include <wx/wx.h>
#include <wx/combobox.h>

// The three states of a song's switch and its value: 1 on, 0 off, -1 the
// songbook decides.
wxCheckBoxState SwitchState(int value);
int SwitchValue(wxCheckBoxState state);

// "Song settings": edits one song's options record. Modeless; "Ok" writes
// back and closes, "Delete" and the close box discard. The dialog shares the
// record, so it stays valid even when the song leaves the list meanwhile;
// "Ok" then says so and changes nothing.
class SongOptionsDlg : public wxDialog {
public:
    enum {
        ID_TITLETEXT = 1001,
        ID_KEYTEXT = 1002,
        ID_COPYTEXT = 1003,
        ID_AUTTEXT = 1004,
        ID_SCRIPTTEXT = 1005,
        ID_LICTEXT = 1006,
        ID_TITLECTRL = 1010,
        ID_KEYCTRL = 1011,
        ID_COPYCTRL = 1012,
        ID_AUTCTRL = 1013,
        ID_SCRIPTCTRL = 1014,
        ID_LICCTRL = 1015,
        ID_FIGUREBOX = 1026,
        ID_ONLYCHBOX = 1027,
        ID_ONLYWBOX = 1028,
        ID_OKBUTTON = 1029,
        ID_DELETEBUTTON = 1030,
        ID_TRANSPBOX = 1032,
        ID_TRANSPTEXT = 1033,
    };

    SongOptionsDlg(wxWindow* parent, std::shared_ptr<SongOptions> opt, wxWindowID id = 1,
                   const wxString& title = wxT("Song settings"),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX |
                                wxDIALOG_NO_PARENT);

    void CreateGUIControls();
    void initValues();

    void OnClose(wxCloseEvent& event);
    void DeleteButtonClick(wxCommandEvent& event);
    void OkButtonClick(wxCommandEvent& event);

    wxStaticText* transpText = nullptr;
    wxComboBox* transpBox = nullptr;
    wxButton* DeleteButton = nullptr;
    wxButton* OkButton = nullptr;
    wxCheckBox* OnlyWBox = nullptr;
    wxCheckBox* onlyChBox = nullptr;
    wxCheckBox* figureBox = nullptr;
    wxTextCtrl* licCtrl = nullptr;
    wxTextCtrl* scriptCtrl = nullptr;
    wxTextCtrl* autCtrl = nullptr;
    wxTextCtrl* copyCtrl = nullptr;
    wxTextCtrl* keyCtrl = nullptr;
    wxTextCtrl* titleCtrl = nullptr;
    wxStaticText* licText = nullptr;
    wxStaticText* scriptText = nullptr;
    wxStaticText* autText = nullptr;
    wxStaticText* copyText = nullptr;
    wxStaticText* keyText = nullptr;
    wxStaticText* titleText = nullptr;
    std::shared_ptr<SongOptions> opt;
    // Whether the song is still in the list; unset: it always is.
    std::function<bool()> inList;

private:
    wxDECLARE_EVENT_TABLE();
};
