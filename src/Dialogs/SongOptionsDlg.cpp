/*
 * Edits one song's header texts and its own options in a copy of the song, then hands the copy
 * back. The three-state boxes map onto optional switches through SwitchState and SwitchValue, so a
 * dash means the song sets no value of its own. The constructor builds the controls, then fills
 * them from the copy in initValues. "Ok" reads every control back into the copy, calls the
 * callback and destroys the window, warning first if the callback refuses the song. "Delete" and
 * the close box only destroy the window.
 */
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/Accessible.h"
#include "Dialogs/FixedLayout.h"
#include "Dialogs/Keys.h"
#include <utility>
#include "Utilities/utils.h"

// A missing value maps to the third state, the dash; a present value maps to checked or unchecked.
wxCheckBoxState SwitchState(std::optional<bool> value) {
    if (!value) return wxCHK_UNDETERMINED;
    return *value ? wxCHK_CHECKED : wxCHK_UNCHECKED;
}

// This is the inverse of SwitchState: the dash gives no value, so a switch that had no value still
// has none if the box is left untouched.
std::optional<bool> SwitchValue(wxCheckBoxState state) {
    if (state == wxCHK_UNDETERMINED) return std::nullopt;
    return state == wxCHK_CHECKED;
}

wxBEGIN_EVENT_TABLE(SongOptionsDlg, wxDialog)
    EVT_CLOSE(SongOptionsDlg::OnClose)
    EVT_BUTTON(ID_DELETEBUTTON, SongOptionsDlg::DeleteButtonClick)
    EVT_BUTTON(ID_OKBUTTON, SongOptionsDlg::OkButtonClick)
wxEND_EVENT_TABLE()

SongOptionsDlg::SongOptionsDlg(wxWindow* parent, Song edited, Apply onOk, wxWindowID id,
                               const wxString& title, const wxPoint& pos, const wxSize& size,
                               long style)
    : wxDialog(parent, id, title, pos, size, style, wxT("dialog")),
      song(std::move(edited)),
      onOk_(std::move(onOk)) {
    CreateGUIControls();
    // initValues writes into the controls, so it must run after CreateGUIControls.
    initValues();
    DialogKeys(this, OkButton);
}

void SongOptionsDlg::CreateGUIControls() {
    // Each field takes the focus as it is made, so the last one made, the title field, keeps it.
    auto field = [this](int id, const char* name) {
        auto* c = NewField(this, id, 168, name);
        c->SetFocus();
        return c;
    };

    transpText = NewLabel(this, ID_TRANSPTEXT, wxT("Transposition"), "transpText");
    // The box starts with the text "semitones" and no item chosen; initValues picks an item only
    // when the song has a transposition.
    transpBox =
        new wxComboBox(this, ID_TRANSPBOX, wxT("semitones"), wxDefaultPosition, wxSize(168, 23),
                       TranspositionChoices(), 0, wxDefaultValidator, "transpBox");
    capoText = NewLabel(this, ID_CAPOTEXT, _("Capo"), "capoText");
    wxArrayString frets;
    frets.Add(_("none"));
    // The item index equals the fret number: "none" is item 0 and fret 5 is item 5.
    for (int f = 1; f <= 12; ++f) frets.Add(wxString::Format("%d", f));
    capoChoice = new wxChoice(this, ID_CAPOCHOICE, wxDefaultPosition, wxSize(168, 23), frets, 0,
                              wxDefaultValidator, "capoChoice");
    notesText = NewLabel(this, ID_NOTESTEXT, _("Note names"), "notesText");
    // "as the songbook", then in the order of NoteNames' values.
    const wxString notes[] = {_("as the songbook"), wxT("C D E"), wxT("Do Re Mi"), wxT("C D E H"),
                              _("auto")};
    // The leading "as the songbook" item shifts every NoteNames value up by one in the list: value
    // 0 is item 1 and value 3 is item 4.
    notesChoice = new wxChoice(this, ID_NOTESCHOICE, wxDefaultPosition, wxSize(168, 23), 5, notes,
                               0, wxDefaultValidator, "notesChoice");
    printText = NewLabel(this, ID_PRINTTEXT, _("Print chords in"), "printText");
    // "as the songbook", then in the order of PrintNotes' values.
    const wxString prints[] = {_("as the songbook"), _("as written"), _("letters"),
                               _("solfège"),         _("German"),     _("numbers")};
    // The list has six items: "as the songbook", then the five PrintNotes values as items 1 to 5.
    printChoice = new wxChoice(this, ID_PRINTCHOICE, wxDefaultPosition, wxSize(168, 23), 6, prints,
                               0, wxDefaultValidator, "printChoice");
    DeleteButton = NewButton(this, ID_DELETEBUTTON, wxT("Delete"), 100, "DeleteButton");
    OkButton = NewButton(this, ID_OKBUTTON, wxT("Ok"), 100, "OkButton");
    // Three states: on, off, and (a dash) as the songbook says.
    const long three = wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER;
    OnlyWBox = NewCheck(this, ID_ONLYWBOX, wxT("Process alone text lines"), 181, "OnlyWBox", three);
    onlyChBox =
        NewCheck(this, ID_ONLYCHBOX, wxT("Process alone chord lines  "), 179, "onlyChBox", three);
    figureBox = NewCheck(this, ID_FIGUREBOX, wxT("Chord figures"), 181, "figureBox", three);
    for (wxCheckBox* box : {OnlyWBox, onlyChBox, figureBox})
        box->SetToolTip(
            wxT("Checked: on for this song. Empty: off. A dash: as the songbook "
                "says (Options)."));
    licCtrl = field(ID_LICCTRL, "licCtrl");
    scriptCtrl = field(ID_SCRIPTCTRL, "scriptCtrl");
    autCtrl = field(ID_AUTCTRL, "autCtrl");
    copyCtrl = field(ID_COPYCTRL, "copyCtrl");
    keyCtrl = field(ID_KEYCTRL, "keyCtrl");
    titleCtrl = field(ID_TITLECTRL, "titleCtrl");
    licText = NewLabel(this, ID_LICTEXT, wxT("Licensing"), "licText");
    scriptText = NewLabel(this, ID_SCRIPTTEXT, wxT("Scriptures"), "scriptText");
    autText = NewLabel(this, ID_AUTTEXT, wxT("Author(s)"), "autText");
    copyText = NewLabel(this, ID_COPYTEXT, wxT("Copyright"), "copyText");
    keyText = NewLabel(this, ID_KEYTEXT, wxT("Key"), "keyText");
    titleText = NewLabel(this, ID_TITLETEXT, wxT("Title"), "titleText");

    for (auto [label, control] : {std::pair<wxStaticText*, wxWindow*>{titleText, titleCtrl},
                                  {keyText, keyCtrl},
                                  {copyText, copyCtrl},
                                  {autText, autCtrl},
                                  {scriptText, scriptCtrl},
                                  {licText, licCtrl},
                                  {transpText, transpBox},
                                  {capoText, capoChoice},
                                  {notesText, notesChoice},
                                  {printText, printChoice}})
        LabelControl(label, control);

    int grown = PlaceFixed({
        {transpText, 25, 235, -1, -1},       {transpBox, 143, 231, 168, 23},
        {capoText, 25, 269, -1, -1},         {capoChoice, 143, 265, 168, 23},
        {notesText, 25, 303, -1, -1},        {notesChoice, 143, 299, 168, 23},
        {printText, 25, 337, -1, -1},        {printChoice, 143, 333, 168, 23},
        {DeleteButton, 189, 464, 100, 26},   {OkButton, 65, 463, 100, 26},
        {OnlyWBox, 99, 391, 181, 36, true},  {onlyChBox, 99, 361, 179, 36, true},
        {figureBox, 99, 421, 181, 36, true}, {licCtrl, 143, 197, 168, 27},
        {scriptCtrl, 143, 163, 168, 27},     {autCtrl, 143, 128, 168, 27},
        {copyCtrl, 143, 96, 168, 27},        {keyCtrl, 143, 61, 168, 27},
        {titleCtrl, 143, 24, 168, 27},       {licText, 25, 200, -1, -1},
        {scriptText, 25, 165, -1, -1},       {autText, 25, 130, -1, -1},
        {copyText, 25, 95, -1, -1},          {keyText, 25, 60, -1, -1},
        {titleText, 25, 25, -1, -1},
    });

    SetTitle(wxT("Song settings"));
    SetIcon(wxNullIcon);
    SizeFixedDialog(this, 8, 8, 366, 542, grown);
}

void SongOptionsDlg::initValues() {
    const SongHeader& h = song.header;
    titleCtrl->SetValue(wxString::FromUTF8(h.title));
    autCtrl->SetValue(wxString::FromUTF8(h.authors));
    licCtrl->SetValue(wxString::FromUTF8(h.licensing));
    scriptCtrl->SetValue(wxString::FromUTF8(h.scriptures));
    copyCtrl->SetValue(wxString::FromUTF8(h.copyright));
    keyCtrl->SetValue(wxString::FromUTF8(h.key));
    if (song.transposition) {
        // The transposition is looked up as its decimal text, case-sensitively, so -2 looks for
        // "-2". If no item matches, nothing is selected and the box keeps its first text.
        int item = transpBox->FindString(wxString::Format("%i", *song.transposition), true);
        if (item != wxNOT_FOUND) transpBox->SetSelection(item);
    }
    figureBox->Set3StateValue(SwitchState(song.figures));
    onlyChBox->Set3StateValue(SwitchState(song.chordLines));
    OnlyWBox->Set3StateValue(SwitchState(song.textLines));
    // No capo selects item 0, "none"; a capo of 3 selects item 3.
    capoChoice->SetSelection(song.capo ? *song.capo : 0);
    // One is added to skip the leading "as the songbook" item, which stands for no value:
    // NoteNames value 2 selects item 3.
    notesChoice->SetSelection(song.notes ? 1 + static_cast<int>(*song.notes) : 0);
    printChoice->SetSelection(song.printNotes ? 1 + static_cast<int>(*song.printNotes) : 0);
}

void SongOptionsDlg::OnClose(wxCloseEvent&) { Destroy(); }

void SongOptionsDlg::DeleteButtonClick(wxCommandEvent&) { Destroy(); }

void SongOptionsDlg::OkButtonClick(wxCommandEvent&) {
    song.figures = SwitchValue(figureBox->Get3StateValue());
    song.chordLines = SwitchValue(onlyChBox->Get3StateValue());
    song.textLines = SwitchValue(OnlyWBox->Get3StateValue());
    // Only a chosen item replaces the transposition. With no item chosen, the song keeps the
    // transposition it had, which may be none.
    if (transpBox->GetSelection() != wxNOT_FOUND)
        song.transposition = AtoiLike(transpBox->GetValue());
    const int capo = capoChoice->GetSelection();
    // Item 0 ("none") and wxNOT_FOUND (-1) both give no capo; items 1 to 12 give that fret.
    song.capo = capo >= 1 && capo <= 12 ? std::optional<int>(capo) : std::nullopt;
    const int notes = notesChoice->GetSelection();
    // Item i from 1 to 4 gives NoteNames value i - 1, undoing the shift in initValues: item 3
    // gives value 2. Item 0 gives no value.
    song.notes = notes >= 1 && notes <= 4
                     ? std::optional<NoteNames>(static_cast<NoteNames>(notes - 1))
                     : std::nullopt;
    const int print = printChoice->GetSelection();
    // The same shift applies to the print styles: items 1 to 5 give PrintNotes values 0 to 4, and
    // item 0 or no selection gives no value.
    song.printNotes = print >= 1 && print <= 5
                          ? std::optional<PrintNotes>(static_cast<PrintNotes>(print - 1))
                          : std::nullopt;
    SongHeader& h = song.header;
    h.title = ToUtf8(titleCtrl->GetValue());
    h.authors = ToUtf8(autCtrl->GetValue());
    h.copyright = ToUtf8(copyCtrl->GetValue());
    h.key = ToUtf8(keyCtrl->GetValue());
    h.licensing = ToUtf8(licCtrl->GetValue());
    h.scriptures = ToUtf8(scriptCtrl->GetValue());
    // A false result means the song has left the list; the message says so, and the dialog closes
    // either way. With no callback, nothing is applied or reported.
    if (onOk_ && !onOk_(song))
        wxMessageBox(wxT("This song is no longer in the list: its settings were not changed."),
                     wxT("Message"), wxOK | wxCENTRE | wxICON_WARNING, this);
    Destroy();
}
