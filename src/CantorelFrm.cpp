#include "CantorelFrm.h"
#include "Dialogs/Accessible.h"
#include "Dialogs/Keys.h"
#include "Dialogs/TextUndo.h"
#include <algorithm>
#include <cstdio>
#include <utility>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/filehistory.h>
#include <wx/toolbar.h>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif
#include "Dialogs/SongOptionsDlg.h"
#include "Dialogs/SongbookOptionsDlg.h"
#include "Utilities/folderlock.h"
#include "Utilities/project.h"
#include "Utilities/recovery.h"
#include "Utilities/session.h"
#include "Utilities/songfile.h"
#include "Utilities/utils.h"
#include "Utilities/websettings.h"

namespace {

// Every message of the window: caption "Message", OK, centred, no parent.
void Tell(const wxString& text) { wxMessageBox(text, wxT("Message"), wxOK | wxCENTRE, nullptr); }

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// A message and, after it, the reason it came from.
void Tell(const wxString& text, const wxString& reason) {
    Tell(reason.empty() || reason == text ? text : text + wxT("\n\n") + reason);
}

// The toolkit matches file patterns case by case; a file dialog should list
// "a.ctp" and "B.CTP" alike. Each pattern of a wildcard gets both cases of
// every letter ("*.ctp" becomes "*.[cC][tT][pP]"); the descriptions stay as
// they are. A wildcard without descriptions ("CTP files *.CTP") is shown as
// it is and matched by its patterns (the words holding "*" or "?").
wxString AnyCase(const wxString& wildcard) {
    auto fold = [](const wxString& pattern) {
        wxString out;
        for (wxUniChar c : pattern) {
            const wxString ch(c);
            if (ch.Lower() != ch.Upper())
                out << '[' << ch.Lower() << ch.Upper() << ']';
            else
                out << ch;
        }
        return out;
    };
    wxArrayString parts = wxSplit(wildcard, '|', '\0');
    if (parts.size() == 1) {
        wxArrayString patterns;
        for (const wxString& word : wxSplit(wildcard, ' ', '\0'))
            if (word.find_first_of(wxT("*?")) != wxString::npos) patterns.Add(fold(word));
        return wildcard + '|' +
               (patterns.empty() ? wxString(wxT("*")) : wxJoin(patterns, ';', '\0'));
    }
    for (size_t i = 1; i < parts.size(); i += 2) parts[i] = fold(parts[i]);
    return wxJoin(parts, '|', '\0');
}

// A modal file dialog without a parent; returns the chosen path, or an empty
// text when the user cancels.
wxString ChooseFile(const wxString& wildcard, long style,
                    const wxString& proposed = wxEmptyString) {
    const wxFileName start(proposed);
    wxFileDialog dlg(nullptr, wxT("Choose a file"), start.GetPath(), start.GetFullName(),
                     AnyCase(wildcard), style, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dlg.ShowModal() != wxID_OK) return wxString();
    wxString path = dlg.GetPath();
    // A path given to the dialog before it was shown is known only as its
    // folder and name.
    if (path.empty() && !dlg.GetFilename().empty())
        path = wxFileName(dlg.GetDirectory(), dlg.GetFilename()).GetFullPath();
    return path;
}

// A chosen file name without an extension gets `ext`; when a file of that
// name exists, the user is asked before it is replaced (the file dialog
// asked about the name without it). Empty when the user says no.
wxString WithExtension(const wxString& path, const wxString& ext) {
    wxFileName name(path);
    if (name.HasExt() || name.GetFullName().empty()) return path;
    name.SetExt(ext);
    const wxString full = name.GetFullPath();
    if (!wxFileName::Exists(full)) return full;
    wxMessageDialog question(nullptr,
                             wxT("A file named \"") + name.GetFullName() +
                                 wxT("\" already exists. Do you want to replace it?"),
                             wxT("Message"), wxYES_NO | wxNO_DEFAULT | wxCENTRE | wxICON_WARNING);
    return question.ShowModal() == wxID_YES ? full : wxString();
}

}  // namespace

void CantorelFrm::KeepSoon() {
    if (!copyTimer_.IsRunning()) copyTimer_.StartOnce(kCopyPause);
}

void CantorelFrm::KeepNow() {
    copyTimer_.Stop();
    if (!copy_) return;
    if (!Unsaved()) {
        copy_->Remove();
        return;
    }
    session::Work work;
    work.book = book_;
    work.projectPath = ToUtf8(projectPath);
    work.title = ToUtf8(titleCtrl->GetValue());
    work.author = ToUtf8(authorCtrl->GetValue());
    work.sheet = ToUtf8(songCtrl->GetValue());
    work.loaded = loaded_;
    work.when = std::time(nullptr);
    if (const Error e = copy_->Write(work)) {
        if (!copyFailed_)
            std::fprintf(stderr, "cantorel: no copy of the unsaved work was written: %s\n",
                         e.message.c_str());
        copyFailed_ = true;
    }
}

void CantorelFrm::OfferLeftCopies() {
    for (const session::Left& left : session::LeftBehind(recovery::Folder())) {
        const session::Work& work = left.work;
        const wxString name = work.projectPath.empty()
                                  ? _("Untitled")
                                  : wxFileName(FromUtf8(work.projectPath)).GetFullName();
        const wxString when =
            wxDateTime(static_cast<time_t>(work.when)).Format(wxT("%Y-%m-%d %H:%M"));
        wxMessageDialog question(
            this,
            wxString::Format(
                _("Cantorel did not close properly. Restore the songbook %s as of %s?"), name,
                when),
            wxT("Cantorel"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
        question.SetExtendedMessage(_("Later keeps the copy and asks again at the next start."));
        question.SetYesNoCancelLabels(_("Restore"), _("Discard"), _("Later"));
        const int answer = question.ShowModal();
        if (answer == wxID_NO) session::Discard(left.path);
        if (answer != wxID_YES || !SaveOrLetGo()) continue;
        Restore(work);
        session::Discard(left.path);
        KeepNow();
        return;  // the others wait for the next start
    }
}

void CantorelFrm::Restore(const session::Work& work) {
    book_ = work.book;
    projectPath = FromUtf8(work.projectPath);
    history_.Reset(book_);
    history_.MarkUnsaved();
    ClearFields();
    loaded_ = work.loaded;
    if (loaded_ >= 0) {
        loadedAs_ = book_.songs[static_cast<size_t>(loaded_)];
        fieldsLoaded_ = {FromUtf8(loadedAs_.title), FromUtf8(loadedAs_.author),
                         FromUtf8(loadedAs_.sheet)};
    }
    titleCtrl->SetValue(FromUtf8(work.title));
    authorCtrl->SetValue(FromUtf8(work.author));
    songCtrl->SetValue(FromUtf8(work.sheet));
    for (TextUndo* undo : {titleUndo_.get(), authorUndo_.get(), songUndo_.get()}) undo->Reset();
    FillList(loaded_);
    UpdateTitle();
}

bool CantorelFrm::Unsaved() const { return history_.Modified() || FieldsUnsaved(); }

bool CantorelFrm::SaveOrLetGo() {
    if (!Unsaved()) return true;
    const wxString name =
        projectPath.empty() ? _("Untitled") : wxFileName(projectPath).GetFullName();
    wxMessageDialog question(this, wxString::Format(_("Save changes to %s?"), name),
                             wxT("Cantorel"), wxYES_NO | wxCANCEL | wxICON_WARNING);
    question.SetExtendedMessage(
        FieldsUnsaved()
            ? _("The title, author or song text were changed and not added or updated: Save "
                "puts them into the songbook first, as Update Song or Add Song does.")
            : _("Without saving, the changes since the songbook was last saved are lost."));
    question.SetYesNoCancelLabels(_("Save"), _("Don't Save"), _("Cancel"));
    switch (question.ShowModal()) {
        case wxID_YES:
            return SaveEverything();
        case wxID_NO:
            if (copy_) copy_->Remove();
            return true;
        default:
            return false;
    }
}

bool CantorelFrm::SaveEverything() {
    if (FieldsUnsaved()) {
        const bool loaded = loaded_ >= 0 && static_cast<size_t>(loaded_) < book_.songs.size();
        if (!(loaded ? UpdateLoaded() : AddFields())) return false;
    }
    if (!projectPath.empty() && !book_.songs.empty()) return SaveTo(projectPath);
    return SaveAs();
}

namespace {

// A list entry wider than the list is cut at its end ("..."), so that a long
// title never widens the list.
void CutLongEntries(wxListBox* list) {
#ifdef __WXGTK__
    GtkTreeView* view = list->m_treeview;
    if (!view) return;
    for (guint c = 0; c < gtk_tree_view_get_n_columns(view); ++c) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(view, static_cast<gint>(c));
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        for (GList* cell = cells; cell; cell = cell->next)
            if (GTK_IS_CELL_RENDERER_TEXT(cell->data))
                g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
        g_list_free(cells);
    }
#else
    (void)list;
#endif
}

// The whole text of the entry under the pointer, as its tooltip, when the
// list shows it cut.
void ShowCutEntry(wxListBox* list, const wxPoint& at) {
    const int item = list->HitTest(at);
    wxString tip;
    if (item != wxNOT_FOUND) {
        const wxString text = list->GetString(static_cast<unsigned>(item));
        // room for the row's own margins
        if (list->GetTextExtent(text).x + 12 > list->GetClientSize().x) tip = text;
    }
    if (tip.empty())
        list->UnsetToolTip();
    else if (list->GetToolTipText() != tip)
        list->SetToolTip(tip);
}

// A sash between the text side and the list side: dragging it to the left
// widens the song list (double click: back to its width at start).
class ListSash : public wxPanel {
public:
    ListSash(wxWindow* parent, wxListBox* list)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(6, -1), wxNO_BORDER, wxT("listSash")),
          list_(list),
          startWidth_(list->GetMinSize().x) {
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
        SetToolTip(wxT("Drag to widen the song list"));
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& ev) {
            from_ = ClientToScreen(ev.GetPosition()).x;
            width_ = list_->GetSize().x;
            if (!HasCapture()) CaptureMouse();
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& ev) {
            if (from_ < 0 || !ev.LeftIsDown()) return;
            SetListWidth(width_ + from_ - ClientToScreen(ev.GetPosition()).x);
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { EndDrag(); });
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { from_ = -1; });
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
            list_->SetMinSize(wxSize(startWidth_, -1));
            GetParent()->Layout();
        });
    }

    // Only the mouse moves it.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    void EndDrag() {
        from_ = -1;
        if (HasCapture()) ReleaseMouse();
    }
    void SetListWidth(int width) {
        // At least its width at start, at most half the window.
        const int most = std::max(startWidth_, GetParent()->GetClientSize().x / 2);
        width = std::min(std::max(width, startWidth_), most);
        list_->SetMinSize(wxSize(width, -1));
        GetParent()->Layout();
    }

    wxListBox* list_;
    int startWidth_;
    int from_ = -1, width_ = 0;
};

}  // namespace

bool FolderLocked(const FolderLock& lock) {
    if (lock.held()) return true;
    wxMessageBox(wxString::FromUTF8(lock.error().message.c_str()), wxT("Message"),
                 wxOK | wxCENTRE | wxICON_ERROR, nullptr);
    return false;
}

wxBEGIN_EVENT_TABLE(CantorelFrm, wxFrame)
    EVT_BUTTON(ID_ADD_SONG, CantorelFrm::wxAddSongClick)
    EVT_BUTTON(ID_DELETE, CantorelFrm::OnDelete)
    EVT_BUTTON(ID_SAVE_TEX, CantorelFrm::OnSaveTex)
    EVT_BUTTON(ID_EDIT, CantorelFrm::OnEdit)
    EVT_BUTTON(ID_CLEAR, CantorelFrm::OnClear)
    EVT_BUTTON(ID_GEN_SONGBOOK, CantorelFrm::OnGenSong)
    EVT_BUTTON(ID_DOWNLOAD, CantorelFrm::OnDownload)
    EVT_BUTTON(ID_FILTER_TAGS, CantorelFrm::OnFilter)
    EVT_BUTTON(ID_OPTIONS, CantorelFrm::OnOptions)
    EVT_BUTTON(ID_SAVE, CantorelFrm::OnSave)
    EVT_BUTTON(ID_OPEN, CantorelFrm::OnOpen)
    EVT_BUTTON(ID_PROXY, CantorelFrm::OnProxy)
    EVT_LISTBOX_DCLICK(ID_LISTBOX, CantorelFrm::OnListBox)
    EVT_LISTBOX(ID_LISTBOX, CantorelFrm::OnListSelect)
    EVT_CLOSE(CantorelFrm::OnClose)
    // The keys of the accelerator table.
    EVT_MENU(ID_SAVE, CantorelFrm::OnSave)
    EVT_MENU(ID_OPEN, CantorelFrm::OnOpen)
    EVT_MENU(wxID_EXIT, CantorelFrm::OnQuit)
    // Beside the controls of the form: editing in place, order, the PDF.
    EVT_BUTTON(ID_UPDATE_SONG, CantorelFrm::OnUpdateSong)
    EVT_BUTTON(ID_MOVE_UP, CantorelFrm::OnMoveUp)
    EVT_BUTTON(ID_MOVE_DOWN, CantorelFrm::OnMoveDown)
    EVT_BUTTON(ID_OPEN_PDF, CantorelFrm::OnOpenPdf)
    // The menus (their items share the ids of the buttons they stand for).
    EVT_MENU(ID_NEW, CantorelFrm::OnNew)
    EVT_MENU(ID_SAVE_AGAIN, CantorelFrm::OnSaveAgain)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, CantorelFrm::OnRecent)
    EVT_MENU(ID_IMPORT, CantorelFrm::OnImport)
    EVT_MENU(ID_EXPORT, CantorelFrm::OnExport)
    EVT_MENU(wxID_UNDO, CantorelFrm::OnUndo)
    EVT_MENU(wxID_REDO, CantorelFrm::OnRedo)
    EVT_MENU(wxID_CUT, CantorelFrm::OnClipboard)
    EVT_MENU(wxID_COPY, CantorelFrm::OnClipboard)
    EVT_MENU(wxID_PASTE, CantorelFrm::OnClipboard)
    EVT_MENU(ID_FIND, CantorelFrm::OnFind)
    EVT_MENU(ID_ADD_SONG, CantorelFrm::wxAddSongClick)
    EVT_MENU(ID_UPDATE_SONG, CantorelFrm::OnUpdateSong)
    EVT_MENU(ID_EDIT, CantorelFrm::OnEdit)
    EVT_MENU(ID_OPTIONS, CantorelFrm::OnOptions)
    EVT_MENU(ID_GEN_SONGBOOK, CantorelFrm::OnGenSong)
    EVT_MENU(ID_OPEN_PDF, CantorelFrm::OnOpenPdf)
    EVT_MENU(ID_PROXY, CantorelFrm::OnProxy)
    EVT_MENU(ID_MANUAL, CantorelFrm::OnManual)
    EVT_MENU(ID_SHOW_PREVIEW, CantorelFrm::OnShowPreview)
    EVT_MENU(ID_ABOUT, CantorelFrm::OnAbout)
wxEND_EVENT_TABLE()

CantorelFrm::CantorelFrm(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& position, const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style, wxT("frame")),
      copy_(std::make_unique<session::Copy>()) {
    CreateGUIControls();
    initOptions();
    initProxy();
    copyTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { KeepNow(); });
    for (wxTextCtrl* field : {titleCtrl, authorCtrl, songCtrl})
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent& ev) {
            KeepSoon();
            ev.Skip();
        });
}

CantorelFrm::~CantorelFrm() {
    copyTimer_.Stop();
    CloseDownload();
    StopPreview();
    CloseBuild();
    delete recent_;
}

void CantorelFrm::CreateGUIControls() {
    menubar = new wxMenuBar();
    file = new wxMenu();
    edit = new wxMenu();
    songbook = new wxMenu();
    help = new wxMenu();
    FillMenus();
    menubar->Append(file, wxT("&File"));
    menubar->Append(edit, wxT("&Edit"));
    menubar->Append(songbook, wxT("&Songbook"));
    menubar->Append(help, wxT("&Help"));
    SetMenuBar(menubar);

    wxToolBar* toolbar = CreateToolBar(wxTB_DEFAULT_STYLE, wxID_ANY, wxT("toolbar"));
    const struct {
        int id;
        const char* label;
        bool separator;
    } tools[] = {
        {ID_OPEN, "Open", true},          {ID_SAVE, "Save", true},
        {ID_DOWNLOAD, "Download", false}, {ID_FILTER_TAGS, "Filter Tags", false},
        {ID_PROXY, "Proxy", true},        {ID_OPTIONS, "Options", false},
    };
    for (const auto& t : tools) {
        toolbar->AddControl(new wxButton(toolbar, t.id, wxGetTranslation(t.label),
                                         wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                         wxT("button")));
        if (t.separator) toolbar->AddSeparator();
    }
    toolbar->Realize();

    wxPanel* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxNO_BORDER, wxT("panel"));
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto label = [panel](const wxString& text) {
        return new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                                wxT("staticText"));
    };
    auto button = [panel](int id, const wxString& text) {
        return new wxButton(panel, id, text, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, wxT("button"));
    };

    wxFlexGridSizer* left = new wxFlexGridSizer(3, 2, 9, 25);
    titleText = label(wxT("Titolo"));
    titleCtrl = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, wxT("text"));
    authorText = label(wxT("Autore"));
    authorCtrl = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxT("text"));
    songText = label(wxT("Canzone"));
    songCtrl = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, 1),
                              wxTE_MULTILINE | wxTE_DONTWRAP, wxDefaultValidator, wxT("text"));
    // Ctrl+Z in a field undoes the typing there.
    titleUndo_ = std::make_unique<TextUndo>(titleCtrl);
    authorUndo_ = std::make_unique<TextUndo>(authorCtrl);
    songUndo_ = std::make_unique<TextUndo>(songCtrl);
    // Ctrl+Enter in the sheet adds the song, as the menu says, instead of
    // breaking the line.
    songCtrl->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& key) {
        const int code = key.GetKeyCode();
        if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER) &&
            key.GetModifiers() == wxMOD_CONTROL) {
            wxCommandEvent add(wxEVT_MENU, ID_ADD_SONG);
            wxAddSongClick(add);
        } else {
            key.Skip();
        }
    });
    LabelControl(titleText, titleCtrl);
    LabelControl(authorText, authorCtrl);
    LabelControl(songText, songCtrl);
    left->Add(titleText, 0, 0, 0);
    left->Add(titleCtrl, 1, wxEXPAND, 0);
    left->Add(authorText, 0, 0, 0);
    left->Add(authorCtrl, 1, wxEXPAND, 0);
    left->Add(songText, 1, wxEXPAND, 0);
    // Beside the song text, its page as it prints.
    wxBoxSizer* songAndPreview = new wxBoxSizer(wxHORIZONTAL);
    songAndPreview->Add(songCtrl, 3, wxEXPAND, 0);
    left->Add(songAndPreview, 1, wxEXPAND, 0);
    left->AddGrowableRow(2, 1);
    left->AddGrowableCol(1, 1);

    // Fixed pitch keeps chord lines over their lyric lines.
    wxFont font(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                wxFONTWEIGHT_NORMAL, false, wxEmptyString, wxFONTENCODING_DEFAULT);
    font.SetPointSize(10);
    songCtrl->SetFont(font);

    wxFlexGridSizer* right = new wxFlexGridSizer(3, 2, 10, 10);
    // Made in the order they stand on screen, which Tab follows.
    wxButton* addSong = button(ID_ADD_SONG, wxT("Add Song"));
    wxButton* updateSong = button(ID_UPDATE_SONG, wxT("Update Song"));
    // Above the list, the field that filters it; below, how many songs.
    searchCtrl = new wxTextCtrl(panel, ID_SEARCH, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, wxT("searchCtrl"));
    searchCtrl->SetHint(wxT("Find song"));
    NameControl(searchCtrl, wxT("Find song"));
    listBox = new wxListBox(panel, ID_LISTBOX, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                            wxDefaultValidator, wxT("listBox"));
    // The list keeps the width it has empty, whatever its entries: a long
    // one is cut and shown whole as the tooltip of its row.
    CutLongEntries(listBox);
    listBox->SetMinSize(wxSize(listBox->GetBestSize().x, -1));
    listBox->Bind(wxEVT_MOTION, [this](wxMouseEvent& ev) {
        ShowCutEntry(listBox, ev.GetPosition());
        ev.Skip();
    });
    countText = new wxStaticText(panel, ID_SONG_COUNT, wxT("No songs"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxT("countText"));
    btnPanel = new ListControlPanel(panel, listBox);
    wxBoxSizer* listColumn = new wxBoxSizer(wxVERTICAL);
    listColumn->Add(searchCtrl, 0, wxEXPAND | wxBOTTOM, 4);
    listColumn->Add(listBox, 1, wxEXPAND, 0);
    listColumn->Add(countText, 0, wxTOP, 4);
    right->Add(addSong, 1, wxEXPAND, 0);
    right->Add(updateSong, 0, wxEXPAND, 0);
    right->Add(listColumn, 1, wxEXPAND, 0);
    right->Add(btnPanel, 1, wxEXPAND, 0);
    right->Add(button(ID_GEN_SONGBOOK, wxT("Generate Songbook")), 1, wxEXPAND, 0);
    right->Add(button(ID_OPEN_PDF, wxT("Open PDF")), 0, wxEXPAND, 0);
    right->AddGrowableRow(1, 1);
    right->AddGrowableCol(0, 1);

    CreatePreview(panel, songAndPreview);

    // A horizontal row aligns nothing horizontally, so the right grid needs
    // no alignment flag of its own.
    sizer->Add(left, 2, wxEXPAND | wxALL, 15);
    sizer->Add(new ListSash(panel, listBox), 0, wxEXPAND | wxTOP | wxBOTTOM, 15);
    sizer->Add(right, 1, wxEXPAND | wxALL, 20);
    panel->SetSizer(sizer);

    // Keys: those of the menus (Ctrl+S saves to the project's file, Ctrl+O
    // opens, Ctrl+Q closes the window as its close box does, Ctrl+Z...),
    // and Ctrl+Y for Redo too; Delete on the song list deletes the selected
    // song and Alt+Up, Alt+Down move it (only there, so that the keys keep
    // working in the text fields).
    wxAcceleratorEntry keys[] = {
        wxAcceleratorEntry(wxACCEL_CTRL, 'Y', wxID_REDO),
    };
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
    ListKeysAndDragging();
    searchCtrl->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { FillList(SelectedIndex()); });
    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, &CantorelFrm::OnDropFiles, this);

    // Tab walks the toolbar's buttons too, left to right, then the form.
    WindowTabKeys(this);

    // What a change did, said without a box.
    CreateStatusBar(1);

    SetTitle(wxT("Cantorel"));
    SetIcon(wxNullIcon);
    SetSize(6, 7, 823, 518, wxSIZE_AUTO);
    // Smaller than at start, controls would hide or overlap.
    SetMinSize(wxSize(823, 518));
    Center(wxBOTH);
}

void CantorelFrm::initOptions() {
    book_ = Songbook();
    book_.settings = FreshBookSettings();
    loaded_ = -1;
    history_.Reset(book_);
    FillList();
    UpdateTitle();
}

void CantorelFrm::initProxy() {
    proxy_.setEnabled(false);
    // What was set in an earlier run (the user's configuration folder).
    web::LoadWebSettings(proxy_);
}

void CantorelFrm::OnClose(wxCloseEvent& event) {
    if (event.CanVeto()) {
        if (!SaveOrLetGo()) {
            event.Veto();
            return;
        }
        if (copy_) copy_->Remove();  // saved or let go
    } else {
        KeepNow();  // a session that ends without asking: kept for the next start
    }
    StopPreview();
    // A build still running stops (after its current song) and its progress
    // window goes with the program; so does a download.
    CloseDownload();
    CloseBuild();
    Destroy();
}

void CantorelFrm::OnQuit(wxCommandEvent&) { Close(); }

ListControlPanel::ListControlPanel(wxPanel* parent, wxListBox* list)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              wxT("panel")),
      lb(list) {
    auto button = [this](int id, const wxString& text) {
        return new wxButton(this, id, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxT("button"));
    };
    m_newb = button(ID_SAVE_TEX, wxT("Save Tex"));
    m_renameb = button(ID_EDIT, wxT("Edit"));
    m_deleteb = button(ID_DELETE, wxT("Delete"));
    m_clearb = button(ID_CLEAR, wxT("Clear"));
    m_upb = button(ID_MOVE_UP, wxT("Move Up"));
    m_downb = button(ID_MOVE_DOWN, wxT("Move Down"));
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(-1, 20, 0);
    sizer->Add(m_newb, 0, 0, 0);
    sizer->Add(m_renameb, 0, wxTOP, 5);
    sizer->Add(m_deleteb, 0, wxTOP, 5);
    sizer->Add(m_clearb, 0, wxTOP, 5);
    sizer->Add(m_upb, 0, wxTOP, 15);
    sizer->Add(m_downb, 0, wxTOP, 5);
    SetSizer(sizer);
}

// ---- the song list ----

Song* CantorelFrm::SelectedSong() {
    const int sel = SelectedIndex();
    return sel < 0 ? nullptr : &book_.songs[static_cast<size_t>(sel)];
}

void CantorelFrm::wxAddSongClick(wxCommandEvent&) { AddFields(); }

bool CantorelFrm::AddFields() {
    if (!FieldsMakeASong(wxT("added"))) return false;
    book_.songs.push_back(FieldsSong());
    // The song added is the one being edited, and the one selected.
    loaded_ = static_cast<int>(book_.songs.size()) - 1;
    loadedAs_ = book_.songs.back();
    fieldsLoaded_ = Fields();
    FillList(loaded_);
    Changed();
    return true;
}

void CantorelFrm::OnListBox(wxCommandEvent&) {
    if (SelectedIndex() < 0) return;
    if (FieldsUnsaved()) {
        wxMessageDialog question(this, _("Replace the song in the fields?"), _("Load Song"),
                                 wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        question.SetExtendedMessage(
            _("The title, author or song text were changed and not added or updated."));
        question.SetYesNoLabels(_("Replace"), _("Cancel"));
        if (question.ShowModal() != wxID_YES) return;
    }
    const int index = SelectedIndex();
    if (index >= 0) LoadSong(index);
}

void CantorelFrm::OnListSelect(wxCommandEvent&) {
    const int index = SelectedIndex();
    if (index >= 0 && index != loaded_ && !FieldsUnsaved()) LoadSong(index);
}

CantorelFrm::FieldsText CantorelFrm::Fields() const {
    return {titleCtrl->GetValue(), authorCtrl->GetValue(), songCtrl->GetValue()};
}

bool CantorelFrm::FieldsUnsaved() const {
    const FieldsText now = Fields();
    if (loaded_ >= 0) return !(now == fieldsLoaded_);
    return !now.title.empty() || !now.author.empty() || !now.sheet.empty();
}

void CantorelFrm::LoadSong(int index) {
    const Song song = book_.songs.at(static_cast<size_t>(index));
    titleCtrl->SetValue(wxString::FromUTF8(song.title));
    authorCtrl->SetValue(wxString::FromUTF8(song.author));
    songCtrl->SetValue(wxString::FromUTF8(song.sheet));
    for (TextUndo* undo : {titleUndo_.get(), authorUndo_.get(), songUndo_.get()}) undo->Reset();
    loaded_ = index;
    loadedAs_ = song;
    fieldsLoaded_ = Fields();
}

void CantorelFrm::OnDelete(wxCommandEvent&) {
    const int sel = SelectedIndex();
    if (sel < 0) return;
    book_.songs.erase(book_.songs.begin() + sel);
    if (loaded_ == sel)
        loaded_ = -1;  // the fields hold what no song holds now
    else if (loaded_ > sel)
        --loaded_;
    FillList();
    Changed();
}

void CantorelFrm::OnClear(wxCommandEvent&) {
    if (!SaveOrLetGo()) return;
    book_.songs.clear();
    loaded_ = -1;
    FillList();
    Changed();  // a step of Undo
}

// ---- settings dialogs ----

void CantorelFrm::OnEdit(wxCommandEvent&) {
    if (listBox->GetSelection() == wxNOT_FOUND) return;
    const int index = SelectedIndex();
    if (index < 0) return;
    // The dialog edits a copy; the song may move or leave the list while it
    // is open.
    const Song opened = book_.songs[static_cast<size_t>(index)];
    auto apply = [this, index, opened](const Song& edited) {
        return ApplySongSettings(static_cast<size_t>(index), opened, edited);
    };
    SongOptionsDlg* dlg = new SongOptionsDlg(nullptr, opened, apply, 1, wxT("Song settings"));
    dlg->Show();
}

bool CantorelFrm::ApplySongSettings(size_t index, const Song& opened, const Song& edited) {
    // The song the dialog was opened for: its list entry and its sheet (its
    // settings may have changed meanwhile through another dialog).
    auto same = [&opened](const Song& s) {
        return s.title == opened.title && s.author == opened.author && s.sheet == opened.sheet;
    };
    std::vector<Song>& songs = book_.songs;
    auto it = index < songs.size() && same(songs[index])
                  ? songs.begin() + static_cast<std::ptrdiff_t>(index)
                  : std::find_if(songs.begin(), songs.end(), same);
    if (it == songs.end()) return false;
    TakeSettings(*it, edited);
    Changed();
    return true;
}

void CantorelFrm::TakeSettings(Song& song, const Song& from) {
    song.header = from.header;
    song.textLines = from.textLines;
    song.chordLines = from.chordLines;
    song.figures = from.figures;
    song.transposition = from.transposition;
    song.capo = from.capo;
    song.notes = from.notes;
    song.printNotes = from.printNotes;
}

void CantorelFrm::OnOptions(wxCommandEvent&) {
    SongbookOptionsDlg* dlg = new SongbookOptionsDlg(
        nullptr, book_.settings, [this](const BookSettings& edited) { ApplyBookSettings(edited); },
        1, wxT("Songbook settings"));
    dlg->Show();
}

void CantorelFrm::ApplyBookSettings(const BookSettings& edited) {
    book_.settings = edited;
    Changed();
}

// ---- the project file ----

void CantorelFrm::OnSave(wxCommandEvent&) { SaveAs(); }

bool CantorelFrm::SaveAs() {
    if (book_.songs.empty()) {
        Tell(wxT("Nothing to save"));
        return false;
    }
    // The project's own file is proposed, to be kept or renamed.
    wxString path =
        ChooseFile(wxT("CTP files *.CTP"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, projectPath);
    if (path.empty()) return false;
    path = WithExtension(path, wxT("ctp"));
    if (path.empty()) return false;
    return SaveTo(path);
}

bool CantorelFrm::SaveTo(const wxString& path) {
    if (const Error e = SaveProject(NativePath(path), book_)) {
        Tell(FromUtf8(e.message));
        return false;
    }
    projectPath = path;
    history_.MarkSaved();
    KeepNow();
    if (recent_) recent_->AddFileToHistory(path);
    SaveRecent();
    UpdateTitle();
    SetStatusText(wxString::Format(_("Successfully saved on: %s"), path));
    return true;
}

void CantorelFrm::OnOpen(wxCommandEvent&) {
    wxString path = ChooseFile(wxT("CTP files (*.ctp)|*.ctp|All files (*.*)|*.*"), wxFD_OPEN);
    if (path.empty()) return;
    OpenProject(path);
}

void CantorelFrm::OpenProject(const wxString& path) {
    // Reading may empty the list before it turns out broken.
    if (!SaveOrLetGo()) return;
    const Error e = LoadProject(NativePath(path), book_);
    if (e && e.line == 0) {  // the file could not be read: nothing changed
        Tell(wxT("Could not open ") + path + wxT(": ") + FromUtf8(e.message));
        return;
    }
    projectPath = path;
    ClearFields();
    history_.Reset(book_);
    if (recent_ && !e) recent_->AddFileToHistory(path);
    SaveRecent();
    FillList();
    UpdateTitle();
    KeepNow();
    if (e) FileError(e);
}

void CantorelFrm::FileError(const Error& why) {
    // What is wrong at that line, when the reader says it.
    const std::string lead = "Format error: ";
    const std::string detail =
        why.message.compare(0, lead.size(), lead) == 0 ? why.message.substr(lead.size()) : "";
    Tell(wxT("Format error"), wxT("The project file does not follow its layout: ") +
                                  FromUtf8(why.Where()) + wxT(".") +
                                  (detail.empty() ? wxString() : wxT("\n") + FromUtf8(detail)));
}

// ---- song files ----

void CantorelFrm::OnSaveTex(wxCommandEvent&) {
    if (listBox->GetSelection() == wxNOT_FOUND) return;
    if (!SelectedSong()) return;
    if (RefusedWhileBuilding()) return;
    wxString path = ChooseFile(wxT("TEX files *.tex"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty()) return;
    path = WithExtension(path, wxT("tex"));
    if (path.empty()) return;
    FolderLock lock;
    if (!FolderLocked(lock)) return;
    std::string warning;
    std::vector<std::string> leftOut;
    // The song as it is now (the file dialog let the window's events run).
    const Song* song = SelectedSong();
    if (!song) return;
    const Error e = ProcessSong(*song, book_.settings, NativePath(path), &warning, &leftOut);
    if (!e && !warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
    for (const std::string& note : leftOut) std::fprintf(stderr, "%s\n", note.c_str());
    if (e) {
        Tell(wxT("Traduction failed"), FromUtf8(e.message));
        return;
    }
    // The lines the song file leaves out are said under the message.
    wxString said = wxT("Saved on:") + path;
    if (!leftOut.empty()) said += wxT("\n");
    for (const std::string& note : leftOut) said += wxT("\n") + wxString::FromUTF8(note.c_str());
    Tell(said);
}
