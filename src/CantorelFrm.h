#pragma once
#include <chrono>
#include <string>
#include <vector>
#include <wx/wx.h>
#include <wx/listbox.h>
#include <wx/weakref.h>
#include <memory>
#include "Settings/ProxySettings.h"
#include "Settings/Song.h"
#include "Settings/SongbookOptions.h"
#include "Text/error.h"

class FolderLock;
class ListControlPanel;
struct BuildRun;
struct DownloadRun;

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
};

// Whether `lock` holds the working folder; when not, tells the user why
// (another run uses the folder) and returns false.
bool FolderLocked(const FolderLock& lock);

// Process-wide state shared by the window, its dialogs and its handlers.
extern wxTextCtrl* songCtrl;
extern SongList songList;
extern SongbookOptions songbookOpt;
extern ProxySettings ps;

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

    // Song list editing (CantorelFrm.cpp)
    SongList::iterator GetSelectedSong();
    void wxAddSongClick(wxCommandEvent& event);
    void OnListBox(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);

    // Project file (CantorelFrm.cpp)
    void OnSave(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void FileError();
    // "Format errror", then where the file breaks its layout.
    void FileError(const Error& why);

    // Song files (CantorelFrm.cpp)
    // *leftOut (when given) gets what the song file leaves out of the sheet.
    int ProcessSong(SongList::iterator it1, wxString auttitle,
                    std::vector<std::string>* leftOut = nullptr);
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
    void OnProxy(wxCommandEvent& event);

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
    wxListBox* listBox = nullptr;
    ListControlPanel* btnPanel = nullptr;
    // The project file last opened or saved; a build never writes over it.
    wxString projectPath;

private:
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
};
