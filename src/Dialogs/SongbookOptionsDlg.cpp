/*
 * Edits a copy of the songbook's settings and hands the copy back: the three line switches, the
 * name, the transposition, and the book's options for chord names, index, paper, note names,
 * layout, diagrams, spelling, printing and capo. The constructor builds the controls, fills them
 * from the copy, and keeps the diagram row enabled only while "Chord figures" is ticked. "As
 * written" ticks four boxes at once. "Ok" reads every control into the copy, hands it to the
 * callback and destroys the window; a choice with no fitting item selected falls back to the
 * meaning of its item 0. "Delete" and the close box only destroy the window.
 */
#include "Dialogs/SongbookOptionsDlg.h"
#include "Dialogs/Accessible.h"
#include "Dialogs/FixedLayout.h"
#include "Dialogs/Keys.h"
#include <utility>
#include "Utilities/utils.h"

wxBEGIN_EVENT_TABLE(SongbookOptionsDlg, wxDialog)
    EVT_CLOSE(SongbookOptionsDlg::OnClose)
    EVT_ACTIVATE(SongbookOptionsDlg::SongbookOptionsDlgActivate)
    EVT_BUTTON(ID_DELETEBUTTON, SongbookOptionsDlg::DeleteButtonClick)
    EVT_BUTTON(ID_OKBUTTON, SongbookOptionsDlg::OkButtonClick)
    EVT_BUTTON(ID_ASWRITTENBUTTON, SongbookOptionsDlg::AsWrittenClick)
wxEND_EVENT_TABLE()

SongbookOptionsDlg::SongbookOptionsDlg(wxWindow* parent, BookSettings edited, Apply onOk,
                                       wxWindowID id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, wxT("dialog")),
      settings(std::move(edited)),
      onOk_(std::move(onOk)) {
    // The controls must exist before DialogKeys runs and before the values below are written into
    // them.
    CreateGUIControls();
    DialogKeys(this, OkButton);
    WxCheckBox1->SetValue(settings.figures);
    WxCheckBox2->SetValue(settings.chordLines);
    WxCheckBox3->SetValue(settings.textLines);
    nameCtrl->SetValue(wxString::FromUTF8(settings.name));
    extChordsBox->SetValue(settings.extended);
    indexBox->SetValue(settings.index);
    // Each choice lists its enum's values in order, so a value cast to int is its item: a paper of
    // A4 selects item 1, which OkButtonClick reads back as A4.
    paperChoice->SetSelection(static_cast<int>(settings.paper));
    notesChoice->SetSelection(static_cast<int>(settings.notes));
    layoutBox->SetValue(settings.layout);
    diagramsChoice->SetSelection(static_cast<int>(settings.diagrams));
    // Only two spellings are offered: Key is item 1, and any other spelling shows as item 0.
    spellingChoice->SetSelection(settings.spelling == Spelling::Key ? 1 : 0);
    printChoice->SetSelection(static_cast<int>(settings.printNotes));
    capoChoice->SetSelection(settings.capoSounding ? 1 : 0);
    // Diagrams are drawn only with chord figures: greyed out without them.
    const auto diagramsFollowFigures = [this] {
        diagramsText->Enable(WxCheckBox1->IsChecked());
        diagramsChoice->Enable(WxCheckBox1->IsChecked());
    };
    // This first call makes the greying match the value just set; after that, each click on the
    // box runs it again.
    diagramsFollowFigures();
    // The lambda is bound to the box itself, beside the event table. Skip lets the click go on to
    // any other handler. The captured `this` outlives the binding, because the box is a child of
    // this dialog.
    WxCheckBox1->Bind(wxEVT_CHECKBOX, [diagramsFollowFigures](wxCommandEvent& ev) {
        diagramsFollowFigures();
        ev.Skip();
    });
}

void SongbookOptionsDlg::CreateGUIControls() {
    transpBox =
        new wxComboBox(this, ID_TRANSPBOX, wxT("semitones"), wxDefaultPosition, wxSize(139, 23),
                       TranspositionChoices(), 0, wxDefaultValidator, "transpBox");
    transpText = NewLabel(this, ID_TRANSPTEXT, wxT("Transposition"), "transpText");
    nameCtrl = NewField(this, ID_NAMECTRL, 140, "nameCtrl");
    // Only the name field takes the focus here, so it has the focus when the dialog opens.
    nameCtrl->SetFocus();
    WxStaticText1 = NewLabel(this, ID_WXSTATICTEXT1, wxT("Songbook's name"), "WxStaticText1");
    WxCheckBox3 =
        NewCheck(this, ID_WXCHECKBOX3, wxT("Process alone text lines"), 181, "WxCheckBox3");
    WxCheckBox2 =
        NewCheck(this, ID_WXCHECKBOX2, wxT("Process alone chord lines  "), 179, "WxCheckBox2");
    WxCheckBox1 = NewCheck(this, ID_WXCHECKBOX1, wxT("Chord figures"), 181, "WxCheckBox1");
    extChordsBox =
        NewCheck(this, ID_EXTCHORDSBOX, wxT("Extended chord names (C6, Am7b5, Cadd11, N.C.)"), 181,
                 "extChordsBox");
    indexBox = NewCheck(this, ID_INDEXBOX, wxT("Index of titles and authors"), 181, "indexBox");
    paperText = NewLabel(this, ID_PAPERTEXT, wxT("Paper"), "paperText");
    // In the order of Paper's values.
    const wxString papers[] = {wxT("Letter"), wxT("A4"), wxT("A5")};
    paperChoice = new wxChoice(this, ID_PAPERCHOICE, wxDefaultPosition, wxSize(139, 23), 3, papers,
                               0, wxDefaultValidator, "paperChoice");
    // This selection and the ones after it are replaced by the constructor with the settings'
    // values.
    paperChoice->SetSelection(0);
    notesText = NewLabel(this, ID_NOTESTEXT, wxT("Note names"), "notesText");
    // In the order of NoteNames' values.
    const wxString notes[] = {wxT("C D E"), wxT("Do Re Mi"), wxT("C D E H"), _("auto")};
    notesChoice = new wxChoice(this, ID_NOTESCHOICE, wxDefaultPosition, wxSize(139, 23), 4, notes,
                               0, wxDefaultValidator, "notesChoice");
    notesChoice->SetSelection(0);
    layoutBox = NewCheck(this, ID_LAYOUTBOX, wxT("Layout as written"), 181, "layoutBox");
    asWrittenButton = NewButton(this, ID_ASWRITTENBUTTON, wxT("As written"), 80, "asWrittenButton");
    diagramsText = NewLabel(this, ID_DIAGRAMSTEXT, wxT("Chord diagrams"), "diagramsText");
    // In the order of Diagrams' values.
    const wxString diagrams[] = {_("first fit"), wxT("playable"), wxT("playable, ukulele"),
                                 wxT("playable, left-handed")};
    diagramsChoice = new wxChoice(this, ID_DIAGRAMSCHOICE, wxDefaultPosition, wxSize(139, 23), 4,
                                  diagrams, 0, wxDefaultValidator, "diagramsChoice");
    diagramsChoice->SetSelection(0);
    spellingText = NewLabel(this, ID_SPELLINGTEXT, _("Spelling"), "spellingText");
    const wxString spellings[] = {_("by degree"), _("in the key")};
    spellingChoice = new wxChoice(this, ID_SPELLINGCHOICE, wxDefaultPosition, wxSize(139, 23), 2,
                                  spellings, 0, wxDefaultValidator, "spellingChoice");
    spellingChoice->SetSelection(0);
    printText = NewLabel(this, ID_PRINTTEXT, _("Print chords in"), "printText");
    // In the order of PrintNotes' values.
    const wxString prints[] = {_("as written"), _("letters"), _("solfège"), _("German"),
                               _("numbers")};
    printChoice = new wxChoice(this, ID_PRINTCHOICE, wxDefaultPosition, wxSize(139, 23), 5, prints,
                               0, wxDefaultValidator, "printChoice");
    printChoice->SetSelection(0);
    capoText = NewLabel(this, ID_CAPOTEXT, _("Chords with a capo"), "capoText");
    const wxString capos[] = {_("as played"), _("as sounding")};
    capoChoice = new wxChoice(this, ID_CAPOCHOICE, wxDefaultPosition, wxSize(139, 23), 2, capos, 0,
                              wxDefaultValidator, "capoChoice");
    capoChoice->SetSelection(0);
    DeleteButton = NewButton(this, ID_DELETEBUTTON, wxT("Delete"), 115, "DeleteButton");
    OkButton = NewButton(this, ID_OKBUTTON, wxT("Ok"), 115, "OkButton");

    LabelControl(WxStaticText1, nameCtrl);
    LabelControl(transpText, transpBox);
    LabelControl(paperText, paperChoice);
    LabelControl(notesText, notesChoice);
    LabelControl(diagramsText, diagramsChoice);
    LabelControl(spellingText, spellingChoice);
    LabelControl(printText, printChoice);
    LabelControl(capoText, capoChoice);

    // The book's own settings take four rows below the three switches;
    // the rows under them move down by as much.
    const int book = 132 + 34 + 44 + 34 + 34 + 34 + 34;
    int grown = PlaceFixed({
        {transpBox, 164, 166 + book, 139, 23}, {transpText, 40, 168 + book, -1, -1},
        {nameCtrl, 164, 205 + book, 140, 28},  {WxStaticText1, 40, 209 + book, -1, -1},
        {WxCheckBox3, 86, 122, 181, 36, true}, {WxCheckBox2, 86, 74, 179, 36, true},
        {WxCheckBox1, 87, 30, 181, 36, true},  {extChordsBox, 86, 166, 181, 36, true},
        {indexBox, 86, 210, 181, 36, true},    {paperChoice, 164, 254, 139, 23},
        {paperText, 40, 256, -1, -1},          {notesChoice, 164, 288, 139, 23},
        {notesText, 40, 290, -1, -1},          {layoutBox, 86, 322, 181, 36, true},
        {diagramsChoice, 164, 366, 139, 23},   {diagramsText, 40, 368, -1, -1},
        {spellingChoice, 164, 400, 139, 23},   {spellingText, 40, 402, -1, -1},
        {printChoice, 164, 434, 139, 23},      {printText, 40, 436, -1, -1},
        {capoChoice, 164, 468, 139, 23},       {capoText, 40, 470, -1, -1},
        {asWrittenButton, 300, 79, 80, 26},    {DeleteButton, 189, 262 + book, 115, 26},
        {OkButton, 39, 263 + book, 115, 26},
    });

    SetTitle(wxT("Songbook settings"));
    SetIcon(wxNullIcon);
    // The height grows by the same amount as the lower rows: 346 + 346 = 692.
    SizeFixedDialog(this, 8, 8, 359, 346 + book, grown);
}

void SongbookOptionsDlg::OnClose(wxCloseEvent&) { Destroy(); }

void SongbookOptionsDlg::SongbookOptionsDlgActivate(wxActivateEvent&) {}

void SongbookOptionsDlg::DeleteButtonClick(wxCommandEvent&) { Destroy(); }

void SongbookOptionsDlg::AsWrittenClick(wxCommandEvent&) {
    // "Chord figures", the index box and every choice are left as they are.
    WxCheckBox3->SetValue(true);
    WxCheckBox2->SetValue(true);
    extChordsBox->SetValue(true);
    layoutBox->SetValue(true);
}

void SongbookOptionsDlg::OkButtonClick(wxCommandEvent&) {
    settings.figures = WxCheckBox1->IsChecked();
    settings.chordLines = WxCheckBox2->IsChecked();
    settings.textLines = WxCheckBox3->IsChecked();
    const wxString name = nameCtrl->GetValue();
    // An empty name field keeps the old name, so the book cannot lose its name through this
    // dialog.
    if (!name.empty()) settings.name = ToUtf8(name);
    // Only a chosen item changes the transposition; otherwise the book keeps the one it had.
    if (transpBox->GetSelection() != wxNOT_FOUND)
        settings.transposition = AtoiLike(transpBox->GetValue());
    settings.extended = extChordsBox->IsChecked();
    settings.index = indexBox->IsChecked();
    const int paper = paperChoice->GetSelection();
    // Any selection other than items 1 and 2, including none (-1), gives Letter.
    settings.paper = paper == 1 ? Paper::A4 : paper == 2 ? Paper::A5 : Paper::Letter;
    const int notes = notesChoice->GetSelection();
    // Item 1 is "Do Re Mi" and item 2 is "C D E H"; item 0 or no selection gives Letters.
    settings.notes = notes == 1   ? NoteNames::Solfege
                     : notes == 2 ? NoteNames::German
                     : notes == 3 ? NoteNames::Auto
                                  : NoteNames::Letters;
    settings.layout = layoutBox->IsChecked();
    const int diagrams = diagramsChoice->GetSelection();
    settings.diagrams =
        diagrams >= 1 && diagrams <= 3 ? static_cast<Diagrams>(diagrams) : Diagrams::FirstFit;
    settings.spelling = spellingChoice->GetSelection() == 1 ? Spelling::Key : Spelling::Degree;
    const int print = printChoice->GetSelection();
    settings.printNotes =
        print >= 1 && print <= 4 ? static_cast<PrintNotes>(print) : PrintNotes::AsWritten;
    // "as sounding" (item 1) sets capoSounding; "as played" or no selection clears it.
    settings.capoSounding = capoChoice->GetSelection() == 1;
    if (onOk_) onOk_(settings);
    Destroy();
}
