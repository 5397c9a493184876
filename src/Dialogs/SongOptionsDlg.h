#pragma once
#include <functional>
#include <optional>
#include <wx/wx.h>
#include <wx/combobox.h>
#include "Settings/Songbook.h"

// The three states of a song's switch and its value: on, off, and no value
// (the songbook decides).
wxCheckBoxState SwitchState(std::optional<bool> value);
std::optional<bool> SwitchValue(wxCheckBoxState state);

// "Song settings": edits a copy of one song's header and own switches.
// Modeless; "Ok" hands the edited copy to `onOk` and closes, "Delete" and
// the close box discard. `onOk` returns false when the song has left the
// list meanwhile; "Ok" then says so and changes nothing.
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
        ID_CAPOTEXT = 1034,
        ID_CAPOCHOICE = 1035,
        ID_NOTESTEXT = 1036,
        ID_NOTESCHOICE = 1037,
        ID_PRINTTEXT = 1038,
        ID_PRINTCHOICE = 1039,
    };

    using Apply = std::function<bool(const Song& edited)>;

    SongOptionsDlg(wxWindow* parent, Song song, Apply onOk, wxWindowID id = 1,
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
    // The song's capo ("none", 1 to 12), its own note names and the names
    // its chords print in (each first "as the songbook"), below the
    // transposition.
    wxStaticText* capoText = nullptr;
    wxChoice* capoChoice = nullptr;
    wxStaticText* notesText = nullptr;
    wxChoice* notesChoice = nullptr;
    wxStaticText* printText = nullptr;
    wxChoice* printChoice = nullptr;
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
    // The song as the dialog edits it: its header and own switches change
    // with "Ok", the rest stays as it was when the dialog opened.
    Song song;

private:
    Apply onOk_;

    wxDECLARE_EVENT_TABLE();
};
