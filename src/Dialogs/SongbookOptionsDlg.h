#pragma once
#include <functional>
#include <wx/wx.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include "Settings/Songbook.h"

// "Songbook settings": edits a copy of the settings of the whole songbook.
// Modeless; "Ok" hands the edited copy to `onOk` and closes, "Delete" and
// the close box discard.
class SongbookOptionsDlg : public wxDialog {
public:
    enum {
        ID_OKBUTTON = 1001,
        ID_DELETEBUTTON = 1002,
        ID_WXCHECKBOX1 = 1004,
        ID_WXCHECKBOX2 = 1005,
        ID_WXCHECKBOX3 = 1006,
        ID_WXSTATICTEXT1 = 1007,
        ID_NAMECTRL = 1008,
        ID_TRANSPTEXT = 1009,
        ID_TRANSPBOX = 1013,
        ID_EXTCHORDSBOX = 1014,
        ID_INDEXBOX = 1015,
        ID_PAPERTEXT = 1016,
        ID_PAPERCHOICE = 1017,
        ID_NOTESTEXT = 1018,
        ID_NOTESCHOICE = 1019,
        ID_LAYOUTBOX = 1030,
        ID_ASWRITTENBUTTON = 1031,
        ID_DIAGRAMSTEXT = 1022,
        ID_DIAGRAMSCHOICE = 1023,
        ID_SPELLINGTEXT = 1024,
        ID_SPELLINGCHOICE = 1025,
        ID_PRINTTEXT = 1026,
        ID_PRINTCHOICE = 1027,
        ID_CAPOTEXT = 1028,
        ID_CAPOCHOICE = 1029,
    };

    using Apply = std::function<void(const BookSettings& edited)>;

    SongbookOptionsDlg(wxWindow* parent, BookSettings settings, Apply onOk, wxWindowID id = 1,
                       const wxString& title = wxT("Songbook settings"),
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX |
                                    wxDIALOG_NO_PARENT);

    void CreateGUIControls();

    void OnClose(wxCloseEvent& event);
    void SongbookOptionsDlgActivate(wxActivateEvent& event);
    void DeleteButtonClick(wxCommandEvent& event);
    void OkButtonClick(wxCommandEvent& event);
    // "As written": text lines, chord lines, extended chord names and the
    // layout as written on at once, for sheets pasted from elsewhere.
    void AsWrittenClick(wxCommandEvent& event);

    wxComboBox* transpBox = nullptr;
    wxStaticText* transpText = nullptr;
    wxTextCtrl* nameCtrl = nullptr;
    wxStaticText* WxStaticText1 = nullptr;
    wxCheckBox* WxCheckBox3 = nullptr;
    wxCheckBox* WxCheckBox2 = nullptr;
    wxCheckBox* WxCheckBox1 = nullptr;
    // Switches of the whole book, below the three above: extended chord
    // names, the index, and the paper ("Letter", "A4", "A5").
    wxCheckBox* extChordsBox = nullptr;
    wxCheckBox* indexBox = nullptr;
    wxStaticText* paperText = nullptr;
    wxChoice* paperChoice = nullptr;
    // The note names of the chords ("C D E", "Do Re Mi", "C D E H"), below
    // the paper.
    wxStaticText* notesText = nullptr;
    wxChoice* notesChoice = nullptr;
    // Layout as written, below the paper; the button beside the three
    // switches turns it on with the switches a pasted sheet needs.
    wxCheckBox* layoutBox = nullptr;
    wxButton* asWrittenButton = nullptr;
    // How chord diagrams are drawn ("first fit", "playable", "playable,
    // ukulele", "playable, left-handed"), below the paper.
    wxStaticText* diagramsText = nullptr;
    wxChoice* diagramsChoice = nullptr;
    // How transposed chords are named ("by degree", "in the key"), below
    // the diagrams.
    wxStaticText* spellingText = nullptr;
    wxChoice* spellingChoice = nullptr;
    // The note names the chords are printed in ("as written", "letters",
    // "solfège", "German", "numbers"), below the spelling.
    wxStaticText* printText = nullptr;
    wxChoice* printChoice = nullptr;
    // Chords of a song with a capo ("as played", "as sounding").
    wxStaticText* capoText = nullptr;
    wxChoice* capoChoice = nullptr;
    wxButton* DeleteButton = nullptr;
    wxButton* OkButton = nullptr;
    // The settings as the dialog edits them.
    BookSettings settings;

private:
    Apply onOk_;

    wxDECLARE_EVENT_TABLE();
};
