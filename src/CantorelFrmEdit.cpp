// The main window as an editor: editing a song in place, the order of the
// list, Undo and Redo, the menus, the title bar, the list's search field and
// count, dropped files, the PDF.
#include "CantorelFrm.h"
#include <algorithm>
#include "Dialogs/TextUndo.h"
#include <wx/aboutdlg.h>
#include <wx/clipbrd.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/process.h>
#include <wx/utils.h>
#include "Text/text.h"
#include "Utilities/chordpro.h"
#include "Utilities/project.h"
#include "Utilities/songbook.h"
#include "Utilities/userconfig.h"
#include "Utilities/utils.h"

namespace {

// Every plain notice goes through this one modal box with no parent window; it returns only once
// the user presses OK.
void Tell(const wxString& text) { wxMessageBox(text, wxT("Message"), wxOK | wxCENTRE, nullptr); }

// The length is taken from the std::string, so the whole byte range is converted as UTF-8 rather
// than only up to a first NUL.
wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// Starts the desktop's viewer for a PDF; when the starter ends in failure
// (no program for PDF files), the user is told, with the PDF's path.
class ViewerStart : public wxProcess {
public:
    // Made with new and handed to wxExecute by OnOpenPdf; once the process has started, the object
    // owns itself.
    explicit ViewerStart(const wxString& pdf) : pdf_(pdf) {}
    void OnTerminate(int, int status) override {
        // Any nonzero exit status of the starter is taken as no program being able to open the
        // PDF; zero means the viewer took it.
        if (status != 0)
            Tell(wxString::Format(_("No program could open %s: install a PDF viewer, or open "
                                    "the file with one."),
                                  pdf_));
        // The only delete after a successful start, so nothing may use the object once OnTerminate
        // has run.
        delete this;
    }

private:
    wxString pdf_;
};

// The list shows "title - author", and the search matches this same text, so a search word can hit
// either part: title Alba and author Rossi give "Alba - Rossi".
wxString EntryText(const Song& song) { return FromUtf8(song.title + " - " + song.author); }

// Whether a list entry is found by the search text: every word of it occurs
// in the entry, capitals or not.
bool Matches(const wxString& entry, const wxString& search) {
    // Both sides are lowered, so "ROSSI alba" finds "Alba - Rossi"; the words may come in any
    // order and may match inside longer words.
    const wxString lower = entry.Lower();
    // Splitting on single spaces with no escape character gives empty pieces for doubled spaces.
    // These are skipped, so a search of only spaces matches every entry.
    for (const wxString& word : wxSplit(search.Lower(), ' ', '\0'))
        if (!word.empty() && lower.find(word) == wxString::npos) return false;
    return true;
}

// The recent projects live in the user's configuration folder.
std::unique_ptr<wxFileConfig> RecentConfig() {
    // Each call makes a new config object over recent.conf in the user configuration folder,
    // reading the local file only.
    return std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString,
                                          FromUtf8(userconfig::File("recent.conf")), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
}

// Shown as it stands in the Manual dialog. Its shortcuts and menu names are plain text, so a
// change to the menus in FillMenus must be made here too to stay in step.
const char kManual[] =
    "Cantorel makes printed songbooks from chord sheets.\n"
    "\n"
    "1. Type a title (Titolo), an author (Autore) and a chord sheet (Canzone): chord\n"
    "   names on their own line above the lyric line they belong to.\n"
    "2. Add Song puts the song at the end of the list. A click on a list entry\n"
    "   loads it back into the fields (a double click asks first when they hold\n"
    "   unsaved text); change them and press Update Song to write them into the\n"
    "   loaded song (its settings stay).\n"
    "3. Move Up and Move Down (or Alt+Up, Alt+Down on the list, or dragging an\n"
    "   entry) change the order of the book. Delete removes the selected song,\n"
    "   Clear the whole list. Ctrl+Z undoes each change, Ctrl+Shift+Z or Ctrl+Y\n"
    "   does it again.\n"
    "4. Edit (Song Settings...) sets a song's header texts, transposition and\n"
    "   switches; a switch with a dash follows the songbook. Options (Songbook\n"
    "   Settings...) sets them for the whole book, and the book's name.\n"
    "5. Generate Songbook writes the song files and the master document into the\n"
    "   current folder and runs pdflatex; Open PDF shows the book.\n"
    "6. Save (Ctrl+S) keeps the songbook in a project file (.ctp); Open (Ctrl+O)\n"
    "   brings it back. Files dropped on the window: a .ctp opens, chord sheets and\n"
    "   ChordPro files (.cho, .chordpro, .crd, .txt) are added as songs.\n"
    "7. Download fetches a chord sheet from the tab site by title and author;\n"
    "   Filter Tags removes what is left of the page's mark-up.\n"
    "\n"
    "See also the manual pages cantorel(1) and cantorel-cli(1).\n";

}  // namespace

// ---- the menus ----

void CantorelFrm::FillMenus() {
    // The four menus already exist when this runs; it only fills them. The text after each tab is
    // the accelerator that wxWidgets binds to the item.
    file->Append(ID_NEW, wxT("&New\tCtrl+N"));
    file->Append(ID_OPEN, wxT("&Open...\tCtrl+O"));
    // The Open Recent submenu starts empty; the file history fills it at the end.
    wxMenu* recentMenu = new wxMenu();
    file->AppendSubMenu(recentMenu, wxT("Open &Recent"));
    file->Append(ID_SAVE_AGAIN, wxT("&Save\tCtrl+S"));
    file->Append(ID_SAVE, wxT("Save &As...\tCtrl+Shift+S"));
    file->AppendSeparator();
    file->Append(ID_IMPORT, wxT("&Import ChordPro..."));
    file->Append(ID_EXPORT, wxT("&Export ChordPro..."));
    file->AppendSeparator();
    file->Append(wxID_EXIT, wxT("&Quit\tCtrl+Q"));

    edit->Append(wxID_UNDO, wxT("&Undo\tCtrl+Z"));
    edit->Append(wxID_REDO, wxT("&Redo\tCtrl+Shift+Z"));
    edit->AppendSeparator();
    edit->Append(wxID_CUT, wxT("Cu&t\tCtrl+X"));
    edit->Append(wxID_COPY, wxT("&Copy\tCtrl+C"));
    edit->Append(wxID_PASTE, wxT("&Paste\tCtrl+V"));
    edit->AppendSeparator();
    edit->Append(ID_FIND, wxT("&Find Song...\tCtrl+F"));

    songbook->Append(ID_ADD_SONG, wxT("&Add Song\tCtrl+Enter"));
    songbook->Append(ID_UPDATE_SONG, wxT("&Update Song\tCtrl+U"));
    songbook->Append(ID_EDIT, wxT("Song &Settings...\tCtrl+E"));
    songbook->Append(ID_OPTIONS, wxT("Songbook Se&ttings...\tCtrl+T"));
    songbook->AppendSeparator();
    songbook->Append(ID_GEN_SONGBOOK, wxT("&Generate Songbook\tCtrl+B"));
    songbook->Append(ID_OPEN_PDF, wxT("Open &PDF\tCtrl+P"));
    // Ticked from the start because the preview panel is created shown; ShowPreview keeps the tick
    // and the panel in step afterwards.
    songbook->AppendCheckItem(ID_SHOW_PREVIEW, wxT("Show Pre&view\tCtrl+Shift+P"));
    songbook->Check(ID_SHOW_PREVIEW, true);
    songbook->AppendSeparator();
    songbook->Append(ID_PROXY, wxT("Tab Site and &Proxy..."));

    help->Append(ID_MANUAL, wxT("&Manual\tF1"));
    help->Append(ID_ABOUT, wxT("&About Cantorel"));

    // Up to nine recent projects, with menu ids from wxID_FILE1 upward; OnRecent turns an id back
    // into a position by subtracting wxID_FILE1.
    recent_ = new wxFileHistory(9, wxID_FILE1);
    recent_->UseMenu(recentMenu);
    // The saved list is loaded before it is put in the menu, so the menu opens with what the last
    // run saved.
    recent_->Load(*RecentConfig());
    recent_->AddFilesToMenu(recentMenu);
}

void CantorelFrm::SaveRecent() {
    // There is no history before FillMenus has made it, so there is nothing to save.
    if (!recent_) return;
    if (userconfig::MakeFolder()) return;  // the list stays for this run only
    // The whole history is written over the file's entries and flushed at once, rather than when
    // the object goes.
    std::unique_ptr<wxFileConfig> config = RecentConfig();
    recent_->Save(*config);
    config->Flush();
}

void CantorelFrm::OnRecent(wxCommandEvent& event) {
    if (!recent_) return;
    // wxID_FILE1 + 2 gives position 2, the third file. An id below wxID_FILE1 wraps to a huge
    // size_t, which the next check rejects.
    const size_t which = static_cast<size_t>(event.GetId() - wxID_FILE1);
    if (which >= recent_->GetCount()) return;
    const wxString path = recent_->GetHistoryFile(which);
    // A vanished file is taken off the list and the list is saved at once, so it is not offered
    // again in this run or the next.
    if (!wxFileName::FileExists(path)) {
        Tell(wxT("Could not open ") + path + wxT(": the file is no longer there."));
        recent_->RemoveFileFromHistory(which);
        SaveRecent();
        return;
    }
    OpenProject(path);
}

// ---- the list: what it shows ----

void CantorelFrm::FillList(int select) {
    // select is an index into book_.songs, not a list row. It becomes a row only if that song
    // passes the search; otherwise no row is selected.
    const wxString search = searchCtrl ? searchCtrl->GetValue() : wxString();
    wxArrayString entries;
    // shown_ maps each list row to its song's index in book_.songs and is rebuilt on every fill.
    // With songs A, B and C and a search matching A and C, shown_ is {0, 2}, and select 2 selects
    // row 1.
    shown_.clear();
    size_t i = 0;
    int selection = wxNOT_FOUND;
    for (const Song& song : book_.songs) {
        const wxString entry = EntryText(song);
        if (search.empty() || Matches(entry, search)) {
            if (static_cast<int>(i) == select) selection = static_cast<int>(shown_.size());
            shown_.push_back(i);
            entries.Add(entry);
        }
        ++i;
    }
    // Freeze and Thaw around the clear and refill, so the list is repainted once instead of once
    // per entry.
    listBox->Freeze();
    listBox->Clear();
    if (!entries.empty()) listBox->Append(entries);
    if (selection != wxNOT_FOUND) listBox->SetSelection(selection);
    listBox->Thaw();
    // Under a search showing 2 of 5 songs the label reads "2 of 5 songs"; without a search it
    // reads "1 song", "5 songs" or "No songs".
    if (countText) {
        const size_t all = book_.songs.size();
        wxString count;
        if (!search.empty())
            count = wxString::Format(wxT("%zu of %zu songs"), shown_.size(), all);
        else if (all == 0)
            count = wxT("No songs");
        else
            count = wxString::Format(all == 1 ? wxT("%zu song") : wxT("%zu songs"), all);
        if (countText->GetLabel() != count) countText->SetLabel(count);
    }
}

// Turns the selected row into an index into book_.songs, or -1 when nothing is selected or the row
// has no song.
int CantorelFrm::SelectedIndex() const {
    const int sel = listBox->GetSelection();
    if (sel == wxNOT_FOUND) return -1;
    // Without a search every entry shows its song, as the list always did.
    size_t index = static_cast<size_t>(sel);
    // Under a search the row goes through shown_; the range check covers a list and a shown_ that
    // are out of step.
    if (searchCtrl && !searchCtrl->GetValue().empty()) {
        if (index >= shown_.size()) return -1;
        index = shown_[index];
    }
    // A last check against the song count, since a row can outlast a song removed from book_.
    return index < book_.songs.size() ? static_cast<int>(index) : -1;
}

// ---- changes and the title bar ----

void CantorelFrm::Changed() {
    // Every edit of book_ ends here. history_ records the whole book as one Undo step, then the
    // title and the Undo and Redo items follow, and KeepSoon is called.
    history_.Record(book_);
    UpdateTitle();
    KeepSoon();
}

// With /x/Messa.ctp and unsaved changes the title is "*Messa.ctp - Cantorel"; without a project it
// is just "Cantorel", with the star when modified.
void CantorelFrm::UpdateTitle() {
    wxString title = wxT("Cantorel");
    if (!projectPath.empty()) title = wxFileName(projectPath).GetFullName() + wxT(" - ") + title;
    if (history_.Modified()) title = wxT("*") + title;
    if (GetTitle() != title) SetTitle(title);
    if (wxMenuBar* bar = GetMenuBar()) {
        // The items are greyed whenever the history has no step in that direction.
        bar->Enable(wxID_UNDO, history_.CanUndo());
        bar->Enable(wxID_REDO, history_.CanRedo());
    }
}

// ---- editing in place ----

Song CantorelFrm::FieldsSong() const {
    // Built from the three fields only. The header's title and authors start as the song's own,
    // and every other setting stays at Song's default, so callers that must keep a listed song's
    // settings copy them themselves.
    Song song;
    song.title = ToUtf8(titleCtrl->GetValue());
    song.author = ToUtf8(authorCtrl->GetValue());
    song.sheet = ToUtf8(songCtrl->GetValue());
    song.header.title = song.title;
    song.header.authors = song.author;
    return song;
}

// what is the word put into the message, such as "updated". The fields are checked in screen
// order, and only the first empty one is named and gets the focus.
bool CantorelFrm::FieldsMakeASong(const wxString& what) {
    const struct {
        wxTextCtrl* field;
        const wxChar* name;
    } fields[] = {{titleCtrl, wxT("title (Titolo)")},
                  {authorCtrl, wxT("author (Autore)")},
                  {songCtrl, wxT("song text (Canzone)")}};
    for (const auto& f : fields)
        if (f.field->GetValue().empty()) {
            // For example: "Nothing was updated: the author (Autore) is empty."
            Tell(wxT("Nothing was ") + what + wxT(": the ") + f.name + wxT(" is empty."));
            f.field->SetFocus();
            return false;
        }
    // What a project file could not keep is refused now, not at Save.
    Songbook one;
    // A one-song book made just for the check, so the typed song meets the same CheckSavable rules
    // as a whole project at Save.
    one.songs.push_back(FieldsSong());
    if (const Error e = CheckSavable(one)) {
        Tell(wxT("Nothing was ") + what + wxT(". ") + FromUtf8(e.message));
        return false;
    }
    return true;
}

void CantorelFrm::OnUpdateSong(wxCommandEvent&) { UpdateLoaded(); }

bool CantorelFrm::UpdateLoaded() {
    // loaded_ is the index of the song last loaded into the fields, or -1 when there is none; the
    // range check also catches a book that has shrunk since.
    if (loaded_ < 0 || static_cast<size_t>(loaded_) >= book_.songs.size()) {
        Tell(
            _("Nothing was updated: no song of the list is in the fields. A double click on a "
              "song loads it."));
        return false;
    }
    if (!FieldsMakeASong(wxT("updated"))) return false;
    // The song loaded, whatever the list's selection.
    Song& song = book_.songs[static_cast<size_t>(loaded_)];
    const Song typed = FieldsSong();
    // The entry as it was listed before the change, so the status line names the song the user
    // picked.
    const wxString was = EntryText(song);
    // The header's title and authors follow the song's own where they were
    // the same; set otherwise in the song settings, they stay.
    if (song.header.title == song.title) song.header.title = typed.title;
    if (song.header.authors == song.author) song.header.authors = typed.author;
    song.title = typed.title;
    song.author = typed.author;
    song.sheet = typed.sheet;
    // The updated song becomes the new reference. FindLoadedAgain looks it up through loadedAs_
    // after Undo or Redo, and fieldsLoaded_ takes the fields as they now are.
    loadedAs_ = song;
    fieldsLoaded_ = Fields();
    // The list is refilled before Changed, so the new entry text shows with the loaded song
    // selected. The status line counts from 1: loaded_ 2 reads "song 3 of 10".
    FillList(loaded_);
    Changed();
    SetStatusText(wxString::Format(_("Updated \"%s\" (song %d of %zu)."), was, loaded_ + 1,
                                   book_.songs.size()));
    return true;
}

// The fields' own undo stacks are reset too, so Ctrl+Z in a field cannot bring back the text of an
// earlier song. With loaded_ at -1, Update Song refuses until a song is loaded again.
void CantorelFrm::ClearFields() {
    titleCtrl->Clear();
    authorCtrl->Clear();
    songCtrl->Clear();
    for (TextUndo* undo : {titleUndo_.get(), authorUndo_.get(), songUndo_.get()}) undo->Reset();
    loaded_ = -1;
}

void CantorelFrm::FindLoadedAgain() {
    // After Undo or Redo, the loaded song is looked up by equal title, author and sheet: first at
    // its old index, then as the first match anywhere, and otherwise loaded_ becomes -1.
    if (loaded_ < 0) return;
    auto same = [this](const Song& s) {
        return s.title == loadedAs_.title && s.author == loadedAs_.author &&
               s.sheet == loadedAs_.sheet;
    };
    const std::vector<Song>& songs = book_.songs;
    if (static_cast<size_t>(loaded_) < songs.size() && same(songs[static_cast<size_t>(loaded_)]))
        return;
    const auto it = std::find_if(songs.begin(), songs.end(), same);
    loaded_ = it == songs.end() ? -1 : static_cast<int>(it - songs.begin());
}

// ---- order ----

void CantorelFrm::MoveSong(size_t from, size_t to) {
    std::vector<Song>& songs = book_.songs;
    // Out-of-range or equal indices do nothing and record no Undo step.
    if (from >= songs.size() || to >= songs.size() || from == to) return;
    // The song is erased and then inserted at to, so to is its final place. When from < to, the
    // songs in between shift up by one.
    Song song = std::move(songs[from]);
    songs.erase(songs.begin() + static_cast<std::ptrdiff_t>(from));
    songs.insert(songs.begin() + static_cast<std::ptrdiff_t>(to), std::move(song));
    const int f = static_cast<int>(from), t = static_cast<int>(to);
    // loaded_ follows its song. Moving 1 to 4 with loaded_ 3 gives 2, since that song shifts up;
    // moving 4 to 1 with loaded_ 2 gives 3.
    if (loaded_ == f)
        loaded_ = t;
    else if (f < loaded_ && loaded_ <= t)
        --loaded_;
    else if (t <= loaded_ && loaded_ < f)
        ++loaded_;
    // The moved song stays selected, so pressing Move Up again keeps walking it.
    FillList(static_cast<int>(to));
    Changed();
}

void CantorelFrm::OnMoveUp(wxCommandEvent&) {
    const int sel = listBox->GetSelection();
    const int index = SelectedIndex();
    // No move from the top row. Under a search, the top shown song cannot pass hidden songs above
    // it.
    if (index < 0 || sel <= 0) return;
    // Above the entry shown above it (the search may hide songs between).
    const int above =
        searchCtrl->GetValue().empty() ? index - 1 : static_cast<int>(shown_[sel - 1]);
    // With shown_ {0, 3, 5} and row 2 (song 5) selected, the song goes to index 3, the place of
    // the song shown above, which shifts down to 4.
    MoveSong(static_cast<size_t>(index), static_cast<size_t>(above));
}

void CantorelFrm::OnMoveDown(wxCommandEvent&) {
    const int sel = listBox->GetSelection();
    const int index = SelectedIndex();
    // The last row cannot move down; GetCount counts the rows shown, not the songs.
    if (index < 0 || sel + 1 >= static_cast<int>(listBox->GetCount())) return;
    const int below =
        searchCtrl->GetValue().empty() ? index + 1 : static_cast<int>(shown_[sel + 1]);
    // With shown_ {0, 3, 5} and row 0 selected, MoveSong(0, 3) puts the song just after song 3,
    // because removing index 0 first shifts that song up to 2.
    MoveSong(static_cast<size_t>(index), static_cast<size_t>(below));
}

void CantorelFrm::ListKeysAndDragging() {
    // Delete with no modifiers, Alt+Up, Alt+Down and Ctrl+F are handled here by the buttons' own
    // handlers with a blank event; every other key is passed on with Skip.
    listBox->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& key) {
        const int code = key.GetKeyCode();
        wxCommandEvent click(wxEVT_BUTTON);
        if ((code == WXK_DELETE || code == WXK_NUMPAD_DELETE) && !key.HasAnyModifiers())
            OnDelete(click);
        else if ((code == WXK_UP || code == WXK_NUMPAD_UP) && key.GetModifiers() == wxMOD_ALT)
            OnMoveUp(click);
        else if ((code == WXK_DOWN || code == WXK_NUMPAD_DOWN) && key.GetModifiers() == wxMOD_ALT)
            OnMoveDown(click);
        else if (code == 'F' && key.GetModifiers() == wxMOD_CONTROL)
            OnFind(click);  // the list's own type-ahead search would take it
        else
            key.Skip();
    });
    // Dragging an entry onto another puts its song there.
    listBox->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& ev) {
        // Remembers the row under the press, and skips the event so the list still selects it.
        const int item = listBox->HitTest(ev.GetPosition());
        dragFrom_ = item;
        ev.Skip();
    });
    listBox->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& ev) {
        // dragFrom_ is cleared first, so a release without a press on the list starts no move.
        const int from = dragFrom_;
        dragFrom_ = -1;
        ev.Skip();
        const int to = listBox->HitTest(ev.GetPosition());
        // A press and release on the same row is a plain click. Either end off the entries gives
        // wxNOT_FOUND, so no move is made.
        if (from == wxNOT_FOUND || to == wxNOT_FOUND || from == to) return;
        const bool all = searchCtrl->GetValue().empty();
        // Under a search, rows become song indices through shown_, and rows outside it are
        // ignored.
        if (!all && (static_cast<size_t>(from) >= shown_.size() ||
                     static_cast<size_t>(to) >= shown_.size()))
            return;
        // The dragged song takes the target's index: with no search, dragging row 0 onto row 2
        // makes it third, after the two songs that shift up.
        MoveSong(all ? from : shown_[from], all ? to : shown_[to]);
    });
}

// ---- Undo and Redo ----

void CantorelFrm::OnUndo(wxCommandEvent&) {
    // Undo puts a whole earlier book into book_; false means there is nothing to undo, and nothing
    // changes.
    if (!history_.Undo(book_)) return;
    FindLoadedAgain();
    // The selection is read before the refill, so the same position stays selected even if another
    // song now sits there. Changed is not called, so no new step is recorded.
    FillList(SelectedIndex());
    UpdateTitle();
    KeepSoon();
}

void CantorelFrm::OnRedo(wxCommandEvent&) {
    // The same steps as OnUndo, in the other direction.
    if (!history_.Redo(book_)) return;
    FindLoadedAgain();
    FillList(SelectedIndex());
    UpdateTitle();
    KeepSoon();
}

void CantorelFrm::OnClipboard(wxCommandEvent& event) {
    // The cast is null when the focus is on the list, a button or nowhere, and then Cut, Copy and
    // Paste do nothing.
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    if (!text) return;
    switch (event.GetId()) {
        case wxID_CUT:
            text->Cut();
            break;
        case wxID_COPY:
            text->Copy();
            break;
        case wxID_PASTE:
            text->Paste();
            break;
        default:
            break;
    }
}

void CantorelFrm::OnFind(wxCommandEvent&) {
    searchCtrl->SetFocus();
    // Selecting everything lets the next typing replace the old search.
    searchCtrl->SelectAll();
}

// ---- the project ----

void CantorelFrm::OnNew(wxCommandEvent&) {
    // Refused while a build runs, and stops when SaveOrLetGo returns false; only then are the
    // path, the fields and the options cleared.
    if (RefusedWhileBuilding()) return;
    if (!SaveOrLetGo()) return;
    projectPath.clear();
    ClearFields();
    initOptions();
    KeepNow();
}

void CantorelFrm::OnSaveAgain(wxCommandEvent& event) {
    // With no project path, or with an empty list, Save falls back to Save As with the same event.
    if (projectPath.empty() || book_.songs.empty()) {
        OnSave(event);
        return;
    }
    SaveTo(projectPath);
}

void CantorelFrm::OnImport(wxCommandEvent&) {
    // The patterns spell each letter in both cases, so ".CHO" and ".cho" both show; multiple
    // selection lets one import add many files.
    wxFileDialog dlg(nullptr, wxT("Choose a file"), wxEmptyString, wxEmptyString,
                     wxT("ChordPro and chord sheets (*.cho;*.chordpro;*.crd;*.txt)|"
                         "*.[cC][hH][oO];*.[cC][hH][oO][rR][dD][pP][rR][oO];*.[cC][rR][dD];"
                         "*.[tT][xX][tT]|All files (*.*)|*.*"),
                     wxFD_OPEN | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dlg.ShowModal() != wxID_OK) return;
    wxArrayString paths;
    dlg.GetPaths(paths);
    ImportFiles(paths);
}

void CantorelFrm::ImportFiles(const wxArrayString& paths) {
    // Songs are gathered from every file first and appended in one go, so the whole import is a
    // single Undo step. A failing file is noted and skipped, and the others still go in.
    std::vector<Song> added;
    wxString notes;
    int noted = 0;
    // Only the first 12 notes go into the message; later ones are only counted, so 15 notes show
    // 12 lines and "and 3 more".
    auto note = [&](const wxString& line) {
        if (++noted <= 12) notes += wxT("\n") + line;
    };
    for (const wxString& path : paths) {
        const wxString name = wxFileName(path).GetFullName();
        std::string bytes;
        if (const Error e = ReadRegularFile(ToUtf8(path), &bytes)) {
            note(name + wxT(": cannot read the file: ") + FromUtf8(e.message));
            continue;
        }
        const std::wstring text = DecodeFileText(bytes);
        // Blank means only spaces, tabs, line ends, no-break spaces or a byte-order mark, so a
        // file holding just a BOM counts as empty.
        if (text.find_first_not_of(L" \t\r\n\xA0\xFEFF") == std::wstring::npos) {
            note(name + wxT(": the file is empty; skipped"));
            continue;
        }
        // Passes the file name without its extension and the book's extended setting. One file may
        // give several songs.
        const ImportedSongs got =
            ImportSongText(text, ToUtf8(wxFileName(path).GetName()), book_.settings.extended);
        for (const SheetNote& n : got.notes)
            note(wxString::Format(wxT("%s:%d: "), name, n.line) + FromUtf8(n.text));
        // A refusal drops the whole file, songs already read from it included, while its earlier
        // notes stay in the message.
        if (got.refusal) {
            note(wxString::Format(wxT("%s:%d: "), name, got.refusal.line) +
                 FromUtf8(got.refusal.message) + wxT(" The file was not added."));
            continue;
        }
        added.insert(added.end(), got.songs.begin(), got.songs.end());
    }
    if (!added.empty()) {
        book_.songs.insert(book_.songs.end(), added.begin(), added.end());
        // Selects the first added song: with 10 songs before and 3 added, index 10.
        FillList(static_cast<int>(book_.songs.size() - added.size()));
        Changed();  // one step of Undo for the whole import
    }
    // The message is shown even when nothing was added, as "0 songs added." followed by the
    // reasons.
    wxString said = wxString::Format(
        added.size() == 1 ? wxT("%zu song added.") : wxT("%zu songs added."), added.size());
    if (!notes.empty()) said += wxT("\n") + notes;
    if (noted > 12) said += wxString::Format(wxT("\nand %d more"), noted - 12);
    Tell(said);
}

void CantorelFrm::OnExport(wxCommandEvent&) {
    if (book_.songs.empty()) {
        Tell(wxT("Nothing to export"));
        return;
    }
    wxDirDialog dlg(nullptr, wxT("Choose a folder for the ChordPro files"), wxEmptyString,
                    wxDD_DEFAULT_STYLE);
    if (dlg.ShowModal() != wxID_OK) return;
    const std::string dir = ToUtf8(dlg.GetPath());
    // All paths are worked out first, so every file that would be replaced is named in one
    // question before anything is written.
    SongFileNames names;
    std::vector<std::string> paths;
    wxString taken;
    for (const Song& song : book_.songs) {
        paths.push_back(dir + "/" + ChordProFileName(names.Next(song.author, song.title)));
        if (wxFileName::Exists(FromUtf8(paths.back())))
            taken += wxT("\n") + wxFileName(FromUtf8(paths.back())).GetFullName();
    }
    if (!taken.empty()) {
        wxMessageDialog question(nullptr, wxT("These files exist and would be replaced:") + taken,
                                 wxT("Message"), wxYES_NO | wxNO_DEFAULT | wxCENTRE);
        question.SetYesNoLabels(wxT("Replace"), wxT("Cancel"));
        // Anything but Replace, closing the box included, cancels the whole export.
        if (question.ShowModal() != wxID_YES) return;
    }
    size_t k = 0;
    for (const Song& song : book_.songs) {
        const std::string& path = paths[k++];
        // Writing stops at the first file that fails; files already written stay.
        if (const Error e =
                ReplaceFile(path, ExportChordPro(song, book_.settings), Links::Replace)) {
            Tell(FromUtf8(path) + wxT(": cannot write the file: ") + FromUtf8(e.message));
            return;
        }
    }
    // Reached only when every file was written, so the count equals the number of songs.
    Tell(wxString::Format(wxT("%zu ChordPro files written into "), paths.size()) + dlg.GetPath());
}

// ---- dropped files ----

void CantorelFrm::OnDropFiles(wxDropFilesEvent& event) {
    wxArrayString songs;
    wxString project, refused;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i) {
        const wxString path = event.GetFiles()[i];
        const wxString ext = wxFileName(path).GetExt().Lower();
        // Extensions are compared in lower case. When several .ctp files are dropped, only the
        // last one is kept.
        if (ext == wxT("ctp"))
            project = path;
        else if (ext == wxT("cho") || ext == wxT("chordpro") || ext == wxT("crd") ||
                 ext == wxT("txt"))
            songs.Add(path);
        else
            refused += wxT("\n") + wxFileName(path).GetFullName();
    }
    // The refused names are listed in one box before anything is imported.
    if (!refused.empty())
        Tell(wxT("These files are neither a songbook (.ctp) nor a chord sheet (.cho, .chordpro, "
                 ".crd, .txt) and were left out:") +
             refused);
    // The dropped songs are imported before the dropped project is opened.
    if (!songs.empty()) ImportFiles(songs);
    if (!project.empty()) OpenProject(project);
}

// ---- the PDF ----

void CantorelFrm::OnOpenPdf(wxCommandEvent&) {
    // The PDF's name is derived from the book's name through the master document's name. A
    // relative name resolves against the working directory, where Generate Songbook writes it.
    const std::string master = MasterDocumentName(book_.settings.name);
    const wxString pdf = wxFileName(FromUtf8(PdfFileName(master))).GetAbsolutePath();
    if (!wxFileName::FileExists(pdf)) {
        Tell(wxT("There is no PDF yet: Generate Songbook makes ") + pdf + wxT("."));
        return;
    }
    // The desktop's viewer, started with an argument vector: the name is
    // one argument whatever it holds.
    const wxScopedCharBuffer file = pdf.utf8_str();
    // file keeps the UTF-8 bytes alive while wxExecute reads argv, which must end with a null
    // entry.
    const char* argv[] = {"xdg-open", file.data(), nullptr};
    ViewerStart* viewer = new ViewerStart(pdf);
    // An asynchronous wxExecute returns the child's process id, or 0 when nothing started; then
    // OnTerminate never runs, so the object is deleted here.
    if (wxExecute(argv, wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE, viewer) <= 0) {
        delete viewer;
        Tell(wxT("Could not open ") + pdf +
             wxT(": xdg-open could not be started. Is it installed (package xdg-utils)?"));
    }
}

// ---- help ----

void CantorelFrm::OnManual(wxCommandEvent&) {
    // A new modeless dialog on each call, owned by the main window and shown with Show, so the
    // main window stays usable; choosing Manual twice gives two windows.
    wxDialog* manual = new wxDialog(this, wxID_ANY, wxT("Cantorel Manual"), wxDefaultPosition,
                                    wxSize(640, 460), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    wxTextCtrl* text =
        new wxTextCtrl(manual, wxID_ANY, wxString::FromUTF8(kManual), wxDefaultPosition,
                       wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 1, wxEXPAND | wxALL, 8);
    sizer->Add(manual->CreateButtonSizer(wxCLOSE), 0, wxEXPAND | wxALL, 8);
    manual->SetSizer(sizer);
    // Both the Close button and closing the window destroy this dialog instance.
    manual->Bind(
        wxEVT_BUTTON, [manual](wxCommandEvent&) { manual->Destroy(); }, wxID_CLOSE);
    manual->Bind(wxEVT_CLOSE_WINDOW, [manual](wxCloseEvent&) { manual->Destroy(); });
    manual->Centre();
    manual->Show();
}

void CantorelFrm::OnAbout(wxCommandEvent&) {
    wxAboutDialogInfo info;
    info.SetName(wxT("Cantorel"));
#ifdef CANTOREL_VERSION
    info.SetVersion(wxT(CANTOREL_VERSION));
#endif
    info.SetDescription(
        wxT("Printed songbooks with guitar chords from plain-text chord "
            "sheets, through LaTeX and the songbook package."));
    wxAboutBox(info, this);
}
