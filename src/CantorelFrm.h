#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>
#include <wx/wx.h>
#include <wx/listbox.h>
#include <wx/weakref.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <memory>
#include "Settings/ProxySettings.h"
#include "Settings/Songbook.h"
#include "Text/error.h"
#include "Utilities/history.h"

class FolderLock;
class wxFileHistory;
class ListControlPanel;
struct BuildRun;
struct DownloadRun;
struct PreviewRun;
class wxStaticBitmap;
class TextUndo;
namespace session {
class Copy;
struct Work;
}  // namespace session

// Control ids of the main window.
enum {
    ID_ADD_SONG = 1,
    ID_GEN_SONGBOOK = 2,
    ID_LISTBOX = 3,
    ID_SAVE_TEX = 4,
    ID_EDIT = 5,
    ID_DELETE = 6,
    ID_CLEAR = 7,
    ID_OPEN = 8,
    ID_FILTER_TAGS = 9,
    ID_DOWNLOAD = 10,
    ID_OPTIONS = 12,
    ID_SAVE = 13,
    ID_PROXY = 14,
    // Beside the controls above: editing in place, order, the end of a
    // build, and the items of the menus.
    ID_UPDATE_SONG = 15,
    ID_MOVE_UP = 16,
    ID_MOVE_DOWN = 17,
    ID_OPEN_PDF = 18,
    ID_NEW = 19,
    ID_SAVE_AGAIN = 20,  // "Save" of the menu and Ctrl+S
    ID_IMPORT = 21,
    ID_EXPORT = 22,
    ID_FIND = 23,
    ID_MANUAL = 24,
    ID_ABOUT = 25,
    ID_SEARCH = 26,
    ID_SONG_COUNT = 27,
    ID_RECENT = 28,
    ID_SHOW_PREVIEW = 29,
};

// Whether `lock` holds the working folder; when not, tells the user why
// (another run uses the folder) and returns false.
bool FolderLocked(const FolderLock& lock);

class CantorelFrm : public wxFrame {
public:
    CantorelFrm(wxWindow* parent, wxWindowID id = 1, const wxString& title = wxT("Cantorel"),
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX |
                             wxMAXIMIZE_BOX | wxCLOSE_BOX);
    virtual ~CantorelFrm();

    // Start-up (CantorelFrm.cpp)
    void CreateGUIControls();
    void initOptions();
    void initProxy();
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);  // Ctrl+Q: closes as the close box does

    // The songbook being edited: its settings and its songs, in the order
    // of the list (tests reach it here).
    Songbook& book() { return book_; }
    const Songbook& book() const { return book_; }

    // Song list editing (CantorelFrm.cpp)
    // The selected song, or null.
    Song* SelectedSong();
    void wxAddSongClick(wxCommandEvent& event);
    void OnListBox(wxCommandEvent& event);
    // A click on the list: loads the song when the fields hold nothing
    // unsaved.
    void OnListSelect(wxCommandEvent& event);
    // The song being edited in the fields (loaded, or just added), as an
    // index of the book's songs, or -1.
    int LoadedIndex() const { return loaded_; }
    // Whether the fields hold what no song holds: they differ from the
    // loaded song, or hold text with no song loaded.
    bool FieldsUnsaved() const;
    void OnDelete(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    // "Ok" of a song settings dialog opened for `opened`, then song `index`
    // of the list: its header and own switches into that song, when it is
    // still there, or else wherever the list holds it now. False when the
    // song has left the list (nothing changes).
    bool ApplySongSettings(size_t index, const Song& opened, const Song& edited);
    // "Ok" of the songbook settings dialog.
    void ApplyBookSettings(const BookSettings& edited);

    // Whether anything would be lost now: the songbook changed since it was
    // saved or opened, or the fields hold what no song holds.
    bool Unsaved() const;
    // Before closing, "Open", "New" or "Clear": when anything is unsaved,
    // asks "Save changes to NAME?" (Save, Don't Save, Cancel). True to go
    // on: saved, or let go.
    bool SaveOrLetGo();

    // Copies of unsaved work (CantorelFrm.cpp). A moment after each change
    // (at most kCopyPause ms), while anything is unsaved, the whole state
    // (the songbook, its project file, the fields) is written to this
    // window's copy in the recovery folder; once nothing is unsaved the copy
    // goes. A window that dies leaves it for the next start.
    static constexpr int kCopyPause = 1000;
    void KeepSoon();
    // At once: the copy written, or removed when nothing is unsaved.
    void KeepNow();
    // At start: offers each copy that a window which no longer runs left
    // ("Restore", "Discard", "Later").
    void OfferLeftCopies();
    // Puts a copy's state into the window, unsaved.
    void Restore(const session::Work& work);

    // Editing in place, order, Undo (CantorelFrmEdit.cpp)
    // "Update Song": the fields into the loaded song, its settings kept,
    // whatever the list's selection.
    void OnUpdateSong(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);
    // Moves song `from` of the list to place `to` (indexes of the book's songs).
    void MoveSong(size_t from, size_t to);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    // Cut, Copy and Paste act on the text field that has the focus.
    void OnClipboard(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    // Ctrl+S: to the project's file once it has one, else as "Save".
    void OnSaveAgain(wxCommandEvent& event);
    void OnRecent(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnOpenPdf(wxCommandEvent& event);
    void OnManual(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // After every change of the list or the settings: a step of Undo, the
    // title bar and the list's count.
    void Changed();
    // The title bar: the project's name, "*" while it has unsaved changes.
    void UpdateTitle();
    // The list box again from the book's songs (through the search field),
    // with song `select` (an index of the songs, or -1) selected.
    void FillList(int select = -1);
    // The song index of the selected entry, or -1.
    int SelectedIndex() const;
    // Opens a project file (Open, Open Recent, a dropped file).
    void OpenProject(const wxString& path);
    // Adds the songs of chord sheet or ChordPro files (Import, dropped files).
    void ImportFiles(const wxArrayString& paths);
    History& history() { return history_; }
    // The menus' items (CantorelFrmEdit.cpp).
    void FillMenus();
    // The keys of the song list (Delete, Alt+Up, Alt+Down) and dragging.
    void ListKeysAndDragging();
    void OnDropFiles(wxDropFilesEvent& event);
    // The recent projects, kept in the user's configuration folder.
    void SaveRecent();

    // The "Preview" panel (CantorelFrmPreview.cpp): made beside the song
    // text (into `beside`), shown or hidden, and made again a moment after
    // the song being edited (or the selected one) changes.
    void CreatePreview(wxWindow* parent, wxSizer* beside);
    void ShowPreview(bool show);
    void OnShowPreview(wxCommandEvent& event);
    void PreviewSoon();
    // How long typing must pause before the page is made again (ms).
    static constexpr int kPreviewPause = 300;
    // How many page images the panel has shown so far (for tests).
    unsigned long PreviewsShown() const { return previewShown_; }
    wxPanel* previewPanel = nullptr;
    wxStaticBitmap* previewImage = nullptr;
    wxStaticText* previewStatus = nullptr;
    wxTextCtrl* leftOutText = nullptr;

    // Project file (CantorelFrm.cpp)
    void OnSave(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    // "Format error", then where the file breaks its layout.
    void FileError(const Error& why);

    // Song files (CantorelFrm.cpp)
    void OnSaveTex(wxCommandEvent& event);

    // Songbook build (CantorelFrmBuild.cpp). The build runs on a worker
    // thread; its progress lines and its end come back as events.
    void OnGenSong(wxCommandEvent& event);
    // Whether a build runs (from the click until its end comes back); while
    // it does, nothing else may translate ("Generate Songbook", "Save Tex"
    // and "Download" are greyed).
    bool BuildRunning() const;
    // Asks a running build to stop after its current song (or ends
    // pdflatex) and waits until it has.
    void StopBuild();

    // Web import (CantorelFrmWeb.cpp). "Download" runs wget on a worker
    // thread, one page after the other, with a progress window whose
    // "Cancel" ends it; a page that takes longer than downloadTimeLimit is
    // given up. GetURLPage fetches at once, on this thread.
    wxString GetURLPage(wxString URL);
    void OnDownload(wxCommandEvent& event);
    // From the click until its end has been told.
    bool DownloadRunning() const;
    std::chrono::milliseconds downloadTimeLimit{std::chrono::seconds(60)};
    wxArrayString Parse(wxString page);
    wxString GetLongestPRE(wxString page);
    wxString FilterTags(wxString text);
    void OnFilter(wxCommandEvent& event);
    // The proxy dialog edits a copy of the window's tab site and proxy, and
    // hands it back on "OK".
    void OnProxy(wxCommandEvent& event);
    const ProxySettings& proxySettings() const { return proxy_; }
    void setProxySettings(const ProxySettings& settings) { proxy_ = settings; }

    // The controls, for the handlers and for tests.
    wxMenuBar* menubar = nullptr;
    wxMenu* file = nullptr;
    wxMenu* edit = nullptr;
    wxMenu* help = nullptr;
    wxStaticText* titleText = nullptr;
    wxTextCtrl* titleCtrl = nullptr;
    wxStaticText* authorText = nullptr;
    wxTextCtrl* authorCtrl = nullptr;
    wxStaticText* songText = nullptr;
    wxTextCtrl* songCtrl = nullptr;
    wxListBox* listBox = nullptr;
    ListControlPanel* btnPanel = nullptr;
    wxMenu* songbook = nullptr;
    wxTextCtrl* searchCtrl = nullptr;
    wxStaticText* countText = nullptr;
    // The project file last opened or saved; a build never writes over it.
    wxString projectPath;

private:
    // "Save" of the question: the fields into the songbook (as Update Song
    // or Add Song), then the songbook into its project file (or one the
    // user names). False when something of it was not done.
    bool SaveEverything();
    // The file dialog, then SaveTo; false when nothing was saved.
    bool SaveAs();
    bool SaveTo(const wxString& path);
    // "Add Song" and "Update Song"; false when they changed nothing.
    bool AddFields();
    bool UpdateLoaded();
    // Empties the fields and their Undo; no song is loaded.
    void ClearFields();
    // The song that the title, author and song text fields make: its header
    // takes the title and the author, its switches follow the songbook.
    Song FieldsSong() const;
    // The header and own switches of `from` into `song`.
    static void TakeSettings(Song& song, const Song& from);
    // Whether the fields make a song that a project can keep; when not, says
    // why (`what`: "added", "updated").
    bool FieldsMakeASong(const wxString& what);
    // Song `index` into the fields, as the song being edited.
    void LoadSong(int index);
    // The loaded song again after Undo or Redo put back another list: the
    // same song where it stands now, or none.
    void FindLoadedAgain();
    // The fields' text, and the book's song, as loaded, added or updated.
    struct FieldsText {
        wxString title, author, sheet;
        bool operator==(const FieldsText& o) const {
            return title == o.title && author == o.author && sheet == o.sheet;
        }
    };
    FieldsText Fields() const;
    int loaded_ = -1;
    FieldsText fieldsLoaded_;
    Song loadedAs_;
    std::unique_ptr<TextUndo> titleUndo_, authorUndo_, songUndo_;
    Songbook book_;
    History history_;
    std::unique_ptr<session::Copy> copy_;
    wxTimer copyTimer_;
    bool copyFailed_ = false;    // said once on standard error
    std::vector<size_t> shown_;  // the song index of each entry
    int dragFrom_ = -1;
    wxFileHistory* recent_ = nullptr;

    std::optional<Song> SongToPreview() const;
    void StartPreview();
    void PollPreview();
    void ShowPreviewImage();
    void StopPreview();
    struct PreviewRunDelete {
        void operator()(PreviewRun* run) const;
    };
    std::unique_ptr<PreviewRun, PreviewRunDelete> preview_;
    wxTimer previewTimer_, pollTimer_;
    unsigned long previewWanted_ = 0, previewShown_ = 0;
    wxImage previewPage_;

    // Shows what the build handed over since the last look and, once it
    // has ended, its end (FinishBuild).
    void PollBuild();
    void FinishBuild();
    // With the window: stops the build and closes its progress window.
    void CloseBuild();
    // Tells the user, when a build is running, that this must wait.
    bool RefusedWhileBuilding();

    struct BuildRunDelete {
        void operator()(BuildRun* run) const;
    };
    std::unique_ptr<BuildRun, BuildRunDelete> build_;
    // The progress window of the last build, open until the user closes
    // it or the next build starts.
    wxWeakRef<wxDialog> lastProgress_;

    // The download's steps: a page fetched beside the window, what came
    // back, the end told to the user (the song field as it was when
    // `restore`).
    void StartFetch(const wxString& url);
    void PollDownload();
    void FinishDownload(const wxString& message, long icon, bool restore);
    // With the window: ends wget and closes the progress window.
    void CloseDownload();
    struct DownloadRunDelete {
        void operator()(DownloadRun* run) const;
    };
    std::unique_ptr<DownloadRun, DownloadRunDelete> download_;
    ProxySettings proxy_;  // the tab site and the proxy of the page fetcher

    wxDECLARE_EVENT_TABLE();
};

// The panel with the song list's four buttons; their clicks travel up to
// the main window.
class ListControlPanel : public wxPanel {
public:
    ListControlPanel(wxPanel* parent, wxListBox* list);

    wxListBox* lb = nullptr;
    wxButton* m_newb = nullptr;
    wxButton* m_renameb = nullptr;
    wxButton* m_clearb = nullptr;
    wxButton* m_deleteb = nullptr;
    wxButton* m_upb = nullptr;
    wxButton* m_downb = nullptr;
};
