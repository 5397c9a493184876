// "Generate Songbook" in the real window: the progress window, the final
// message, and the files, which must be those of `cantorel-cli build`.
#include "GuiTest.h"
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include "Books.h"
#include "Dialogs/ProgressDialog.h"
#include "Utilities/engine.h"
#include "Utilities/folderlock.h"
#include "Utilities/project.h"

namespace {

using GenerateSongbook = FrameTest;

bool HasPdflatex() { return std::system("command -v pdflatex >/dev/null 2>&1") == 0; }

// The text of the one open progress window, or "" when there is none.
wxString ProgressText() {
    std::vector<ProgressDialog*> open = OpenWindows<ProgressDialog>();
    return open.size() == 1 ? open[0]->text->GetValue() : wxString();
}

ProgressDialog* Progress() {
    std::vector<ProgressDialog*> open = OpenWindows<ProgressDialog>();
    return open.size() == 1 ? open[0] : nullptr;
}

// The page count the progress window showed when the final box came.
wxString pagesSeen;

// Expects the final message box and keeps what the progress window showed
// while it was up, and the window it belongs to.
class ExpectFinalBox : public wxExpectModalBase<wxMessageDialog, ExpectFinalBox> {
public:
    ExpectFinalBox(Shown* seen, wxString* progress, bool* onProgress = nullptr)
        : seen_(seen), progress_(progress), onProgress_(onProgress) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        seen_->message = dlg->GetMessage();
        seen_->caption = dlg->GetTitle();
        seen_->style = dlg->GetMessageDialogStyle();
        *progress_ = ProgressText();
        if (ProgressDialog* p = Progress()) pagesSeen = p->pagesText->GetLabel();
        if (onProgress_) *onProgress_ = dynamic_cast<ProgressDialog*>(dlg->GetParent()) != nullptr;
        return wxID_OK;
    }

private:
    Shown* seen_;
    wxString* progress_;
    bool* onProgress_;
};

// Lets the window run until the build has ended and its end was shown;
// `meanwhile` runs on the window's thread between the events.
void WaitForBuild(CantorelFrm* frame, const std::function<void()>& meanwhile = nullptr) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (frame->BuildRunning() && std::chrono::steady_clock::now() < give_up) {
        Flush();
        if (meanwhile) meanwhile();
        wxMilliSleep(5);
    }
    ASSERT_FALSE(frame->BuildRunning()) << "the build did not end";
    Flush();
}

// "Generate Songbook", and the window runs until the build has ended.
void Build(CantorelFrm* frame) {
    Click(frame, ID_GEN_SONGBOOK);
    WaitForBuild(frame);
}

std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string out = real ? real : path;
    std::free(real);
    return out;
}

// The last line of a progress text (which ends with a line feed).
wxString LastLine(const wxString& text) {
    wxString body = text;
    if (body.EndsWith("\n")) body.RemoveLast();
    return body.AfterLast('\n');
}

// The .tex files of a folder with their contents.
std::map<std::string, std::string> TexFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tex") == 0)
                files[name] = ReadFile(folder + "/" + name);
        }
        closedir(d);
    }
    return files;
}

void CopyExample(const std::string& name, const std::string& folder) {
    WriteFile(folder + "/" + name, ReadFile(std::string(CANTOREL_EXAMPLES) + "/" + name));
}

}  // namespace

TEST_F(GenerateSongbook, EmptyListSaysInsertSongsAndWritesNothing) {
    Shown box;
    wxTEST_DIALOG(Click(frame, ID_GEN_SONGBOOK), ExpectMessage(&box));
    EXPECT_EQ(box.message, "Insert songs");
    EXPECT_EQ(box.caption, "Message");
    EXPECT_TRUE(OpenWindows<ProgressDialog>().empty());
    EXPECT_FALSE(FileExists("songbook.tex"));
}

// The example songbook, opened and built through the window, gives the files
// and the progress lines of the headless build.
TEST_F(GenerateSongbook, ExampleBookWritesTheSameFilesAsTheHeadlessBuild) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    const std::string here = dir->path();
    CopyExample("demo.ctp", here);
    CopyExample("chords.txt", here);
    ASSERT_TRUE(FileExists("demo.ctp"));
    FileDialogSeen seen;
    wxTEST_DIALOG(Click(frame, ID_OPEN), ExpectFile(here + "/demo.ctp", &seen));
    ASSERT_TRUE(seen.shown);
    ASSERT_EQ(frame->book().songs.size(), 6u);

    Shown box;
    wxString progress;
    bool onProgress = false;
    wxTEST_DIALOG(Build(frame), ExpectFinalBox(&box, &progress, &onProgress));
    EXPECT_EQ(box.message, "fine trad");
    EXPECT_EQ(box.caption, "Informazioni songList");
    EXPECT_TRUE(box.style & wxICON_INFORMATION);
    // The box shows over the middle of the main window; the progress window
    // stands clear of it and stays open, its last lines (the PDF's path) in
    // view, with its Cancel button whole inside it.
    EXPECT_FALSE(onProgress) << "the box belongs to the main window";
    Flush();
    ProgressDialog* stays = Progress();
    ASSERT_NE(stays, nullptr) << "the progress window stays open";
    const wxRect main = frame->GetScreenRect();
    const wxRect middle(main.x + main.width / 2 - 200, main.y + main.height / 2 - 75, 400, 150);
    EXPECT_FALSE(stays->GetScreenRect().Intersects(middle))
        << "the progress window " << stays->GetScreenRect().x << "," << stays->GetScreenRect().y
        << " lies under the box over the main window at " << main.x << "," << main.y;
    const wxRect cancel = stays->cancelButton->GetRect();
    EXPECT_TRUE(wxRect(stays->GetClientSize()).Contains(cancel))
        << cancel.x << "," << cancel.y << " " << cancel.width << "x" << cancel.height << " in "
        << stays->GetClientSize().x << "x" << stays->GetClientSize().y;
    EXPECT_TRUE(FileExists("demo-songbook.pdf"));
    // pdflatex's pages were counted while it ran.
    const std::string info = "pdfinfo demo-songbook.pdf > pdfinfo.txt 2>&1";
    if (std::system(info.c_str()) == 0) {
        const std::string text = ReadFile("pdfinfo.txt");
        const size_t at = text.find("Pages:");
        ASSERT_NE(at, std::string::npos) << text;
        const int pages = std::atoi(text.c_str() + at + 6);
        EXPECT_EQ(pagesSeen, wxString::Format("pdflatex: %d pages", pages));
    }
    // The last line names the PDF.
    const wxString pdfLine = "PDF: " + wxString::FromUTF8(RealPath(here) + "/demo-songbook.pdf");
    EXPECT_EQ(LastLine(progress), pdfLine);
    EXPECT_EQ(LastLine(stays->text->GetValue()), pdfLine);
    ASSERT_TRUE(progress.EndsWith(pdfLine + "\n"));
    progress.RemoveLast(pdfLine.length() + 1);

    ASSERT_EQ(mkdir("cli", 0755), 0);
    CopyExample("demo.ctp", here + "/cli");
    CopyExample("chords.txt", here + "/cli");
    const std::string cmd =
        "cd cli && '" + std::string(CANTOREL_CLI) + "' build demo.ctp >stdout.txt 2>stderr.txt";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile("cli/stderr.txt");

    EXPECT_EQ(progress.ToStdString(wxConvUTF8), ReadFile("cli/stdout.txt"));
    const auto gui = TexFiles(here), cli = TexFiles(here + "/cli");
    EXPECT_EQ(gui.size(), 7u);
    EXPECT_TRUE(gui == cli) << "the window and the headless build wrote different files";
}

TEST_F(GenerateSongbook, ProgressWindowStaysWhenPdflatexCannotRun) {
    AddSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"));
    ASSERT_EQ(frame->book().songs.size(), 1u);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir->path().c_str(), 1);
    Shown box;
    wxString progress;
    wxTEST_DIALOG(Build(frame), ExpectFinalBox(&box, &progress));
    setenv("PATH", oldPath.c_str(), 1);

    EXPECT_NE(box.message.Find("not made cleanly"), wxNOT_FOUND) << box.message;
    EXPECT_EQ(LastLine(progress), "No PDF was made.");
    EXPECT_NE(box.message, "fine trad");
    Flush();
    std::vector<ProgressDialog*> open = OpenWindows<ProgressDialog>();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->GetTitle(), "Work in progress");
    EXPECT_TRUE(open[0]->text->IsMultiLine());
    EXPECT_TRUE(progress.StartsWith(
        "started generation of songbook: songbook.tex...\n"
        "[1/1] generating song: \"Anon - Hymn.tex\"...\nDone\n"
        "executing pdflatex on songbook.tex...\n"
        "pdflatex -interaction=nonstopmode -output-directory=songbook.run songbook.tex\n"))
        << progress;
    EXPECT_NE(progress.Find("Cannot run"), wxNOT_FOUND) << progress;
}

// A song that cannot be written ends the build there, without a message:
// the progress window stays with that song's line last.
TEST_F(GenerateSongbook, FailedSongLeavesTheProgressWindowOnItsLine) {
    AddSong(wxT("One"), wxT("A"), wxT("C\nla"));
    AddSong(wxT("Two"), wxT("A"), wxT("D\nla"));
    AddSong(wxT("Three"), wxT("A"), wxT("E\nla"));
    ASSERT_EQ(mkdir("A - Two.tex", 0755), 0);
    EXPECT_NO_DIALOG(Build(frame));
    EXPECT_EQ(ProgressText(),
              "started generation of songbook: songbook.tex...\n"
              "[1/3] generating song: \"A - One.tex\"...\nDone\n"
              "[2/3] generating song: \"A - Two.tex\"...\n");
    EXPECT_FALSE(FileExists("A - Three.tex"));
    EXPECT_FALSE(FileExists("songbook.pdf"));
}

// A songbook name that would replace the opened project or the dictionary is
// refused with a message naming the file, before any window or file.
TEST_F(GenerateSongbook, NameOfTheProjectOrTheDictionaryIsRefused) {
    const std::string here = dir->path();
    AddSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"));
    wxTEST_DIALOG(Click(frame, ID_SAVE), ExpectFile(here + "/book.ctp"));
    ASSERT_TRUE(FileExists("book.ctp"));
    WriteFile("chords.txt", "m | 1 3b 5\n");
    const auto before = FolderContents();
    for (const char* name : {"book.ctp", "chords.txt", "input.txt"}) {
        frame->book().settings.name = name;
        Shown box;
        wxTEST_DIALOG(Click(frame, ID_GEN_SONGBOOK), ExpectMessage(&box));
        EXPECT_NE(box.message.Find(wxString("\"") + name + "\""), wxNOT_FOUND) << box.message;
        EXPECT_TRUE(OpenWindows<ProgressDialog>().empty());
        EXPECT_TRUE(FolderContents() == before) << name << " changed the folder";
    }
}

// While another run holds the folder, "Generate Songbook" and "Save Tex"
// say so and write nothing.
TEST_F(GenerateSongbook, FolderInUseByAnotherRunIsSaid) {
    AddSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"));
    Select(0);
    FolderLock other;
    ASSERT_TRUE(other.held());
    const auto before = FolderContents();
    Shown built, saved;
    wxTEST_DIALOG(Click(frame, ID_GEN_SONGBOOK), ExpectMessage(&built));
    wxTEST_DIALOG(Click(frame, ID_SAVE_TEX), ExpectFile(dir->path() + "/hymn.tex"),
                  ExpectMessage(&saved));
    for (const Shown* box : {&built, &saved})
        EXPECT_EQ(box->message, "Another Cantorel run is using this folder");
    EXPECT_TRUE(OpenWindows<ProgressDialog>().empty());
    EXPECT_TRUE(FolderContents() == before);
}

// Figure mode without "chords.txt": a warning line in the progress window,
// and the song is still written.
TEST_F(GenerateSongbook, MissingDictionaryIsAWarningLineInTheProgress) {
    AddSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"));
    frame->book().settings.figures = true;
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir->path().c_str(), 1);  // no pdflatex: the build ends at once
    Shown box;
    wxString progress;
    wxTEST_DIALOG(Build(frame), ExpectFinalBox(&box, &progress));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(progress.StartsWith(
        "started generation of songbook: songbook.tex...\n"
        "[1/1] generating song: \"Anon - Hymn.tex\"...\n"
        "Warning: the chord dictionary \"chords.txt\" is missing; the chord diagrams are left "
        "empty.\nDone\n"))
        << progress;
    EXPECT_TRUE(FileExists("Anon - Hymn.tex"));
}

namespace {

// Puts a book like the build benchmark's into the list.
void LoadBenchBook(CantorelFrm* frame, int count) {
    frame->book().songs = BenchSongs(count);
    frame->FillList();
}

std::string ExampleDictionary() { return ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"); }

// The song files of a complete headless build of the same book, in `folder`.
std::map<std::string, std::string> HeadlessSongFiles(const BookSettings& settings,
                                                     const std::string& folder, int count) {
    mkdir(folder.c_str(), 0755);
    WriteFile(folder + "/book.ctp", ProjectBytes(Songbook{settings, BenchSongs(count)}));
    WriteFile(folder + "/chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    const std::string cmd = "cd '" + folder + "' && '" + std::string(CANTOREL_CLI) +
                            "' build book.ctp --no-pdf >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return TexFiles(folder);
}

}  // namespace

// A book like the benchmark's, with its PDF: while it builds, the window's
// own events keep coming (a timer, a posted call), the window moves, the
// progress grows line by line, and the list can be edited without changing
// what is built.
TEST_F(GenerateSongbook, WindowAnswersWhileALargeBookBuilds) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    const int count = 40;  // a few seconds, most of them pdflatex's
    LoadBenchBook(frame, count);
    WriteFile("chords.txt", ExampleDictionary());
    frame->book().settings.name = "bench.tex";
    frame->listBox->SetFocus();
    Flush();
    wxWindow* focused = wxWindow::FindFocus();
    ASSERT_EQ(focused, frame->listBox);

    wxTimer timer;
    int ticksWhileBuilding = 0, postedWhileBuilding = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (frame->BuildRunning()) ++ticksWhileBuilding;
    });
    timer.Start(20);
    bool moved = false, greyed = false, shownWhileRunning = false;
    Shown box;
    wxString progress;
    auto run = [&] {
        Click(frame, ID_GEN_SONGBOOK);
        ASSERT_TRUE(frame->BuildRunning());
        greyed = !FindButton(frame, ID_GEN_SONGBOOK)->IsEnabled() &&
                 !FindButton(frame, ID_SAVE_TEX)->IsEnabled() &&
                 !FindButton(frame, ID_DOWNLOAD)->IsEnabled();
        // Deleting a song while the build runs changes the list, not the book.
        Select(0);
        Click(frame, ID_DELETE);
        WaitForBuild(frame, [&] {
            if (!frame->BuildRunning()) return;
            frame->CallAfter([&] {
                if (frame->BuildRunning()) ++postedWhileBuilding;
            });
            if (!moved) {
                frame->Move(frame->GetPosition() + wxPoint(5, 5));
                moved = true;
            }
            // The lines show while the work goes on (pdflatex takes most of it).
            if (ProgressText().Contains("executing pdflatex on bench.tex..."))
                shownWhileRunning = true;
        });
    };
    wxTEST_DIALOG(run(), ExpectFinalBox(&box, &progress));
    timer.Stop();

    EXPECT_TRUE(greyed) << "the buttons that translate are greyed while the build runs";
    EXPECT_GT(ticksWhileBuilding, 3);
    EXPECT_GT(postedWhileBuilding, 3);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(shownWhileRunning) << "the progress window shows the lines as they come";
    EXPECT_EQ(box.message, "fine trad");
    EXPECT_NE(progress.Find(wxString::Format(
                  "[%d/%d] generating song: \"Bench Band - Song %d.tex\"", count, count, count)),
              wxNOT_FOUND);
    EXPECT_TRUE(FileExists("bench.pdf"));
    EXPECT_TRUE(FileExists("Bench Band - Song 1.tex")) << "the deleted song was still built";
    EXPECT_EQ(frame->book().songs.size(), static_cast<size_t>(count - 1));
    for (int id : {ID_GEN_SONGBOOK, ID_SAVE_TEX, ID_DOWNLOAD})
        EXPECT_TRUE(FindButton(frame, id)->IsEnabled()) << id;
    // The keyboard focus is back where it was, so Ctrl+S works at once.
    EXPECT_EQ(wxWindow::FindFocus(), focused);
    EXPECT_TRUE(frame->IsActive() || wxWindow::FindFocus() == focused);
}

// "Cancel" stops the build after the song being written: "Stopped" is the
// last line, the songs written so far are whole (as a complete build writes
// them), no later song is begun, pdflatex does not run, and the window can
// build again. Song 4 is the first with chord figures; the chord dictionary
// is a pipe that the test fills only once "Cancel" was pressed, so the build
// is inside song 4 when it is asked to stop.
TEST_F(GenerateSongbook, CancelStopsAfterTheCurrentSong) {
    const int count = 12;
    LoadBenchBook(frame, count);
    frame->book().settings.name = "bench.tex";
    const auto whole = HeadlessSongFiles(frame->book().settings, dir->path() + "/whole", count);
    ASSERT_EQ(whole.size(), static_cast<size_t>(count) + 1);
    ASSERT_EQ(mkfifo("chords.txt", 0644), 0);
    std::atomic<bool> pressed{false}, ended{false};
    std::thread feeder([&, dict = ExampleDictionary()] {
        while (!ended) {
            const int fd = pressed ? open("chords.txt", O_WRONLY | O_NONBLOCK) : -1;
            if (fd < 0) {  // no reader yet
                wxMilliSleep(5);
                continue;
            }
            fcntl(fd, F_SETFL, 0);
            EXPECT_EQ(write(fd, dict.data(), dict.size()), static_cast<ssize_t>(dict.size()));
            close(fd);
            wxMilliSleep(100);  // the reader has taken it all before the next copy
        }
    });

    EXPECT_NO_DIALOG({
        Click(frame, ID_GEN_SONGBOOK);
        WaitForBuild(frame, [&] {
            ProgressDialog* p = Progress();
            if (pressed || !p || p->text->GetValue().Find("[4/12]") == wxNOT_FOUND) return;
            wxCommandEvent click(wxEVT_BUTTON, p->cancelButton->GetId());
            click.SetEventObject(p->cancelButton);
            p->cancelButton->GetEventHandler()->ProcessEvent(click);
            pressed = true;
        });
    });
    ended = true;
    feeder.join();
    ASSERT_TRUE(pressed);
    ProgressDialog* p = Progress();
    ASSERT_NE(p, nullptr) << "the progress window stays to show how the build ended";
    wxString text = p->text->GetValue();
    EXPECT_TRUE(
        text.EndsWith("[4/12] generating song: \"Bench Band - Song 4.tex\"...\n"
                      "Done\nStopped\n"))
        << text;
    EXPECT_FALSE(p->cancelButton->IsEnabled());
    EXPECT_FALSE(FileExists("bench.pdf"));
    for (int k = 1; k <= 4; ++k) {
        const std::string name = "Bench Band - Song " + std::to_string(k) + ".tex";
        EXPECT_EQ(ReadFile(name), whole.at(name)) << name << " is not whole";
    }
    EXPECT_FALSE(FileExists("Bench Band - Song 5.tex"));

    // Nothing holds the folder or the buttons any more.
    EXPECT_TRUE(FindButton(frame, ID_GEN_SONGBOOK)->IsEnabled());
    FolderLock lock;
    EXPECT_TRUE(lock.held());
}

// The benchmark book of 500 songs with its PDF, pdflatex's part taking a
// minute and more: the main window keeps repainting and moving while the
// songs are written and while pdflatex runs, and "Cancel" in the progress
// window ends pdflatex, with every song file whole and no half-written PDF.
TEST_F(GenerateSongbook, FiveHundredSongBookKeepsTheWindowPaintingAndCancelEndsIt) {
    if (!HasPdflatex()) GTEST_SKIP() << "pdflatex is not installed";
    const int count = 500;
    LoadBenchBook(frame, count);
    frame->book().settings.name = "bench.tex";
    const auto whole = HeadlessSongFiles(frame->book().settings, dir->path() + "/whole", count);
    ASSERT_EQ(whole.size(), static_cast<size_t>(count) + 1);
    WriteFile("chords.txt", ExampleDictionary());

    wxWindow* panel = frame->FindWindow("panel");
    ASSERT_NE(panel, nullptr);
    int paints = 0;
    panel->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    int paintsWhileSongs = 0, paintsWhilePdflatex = 0, moves = 0, movesWhilePdflatex = 0;
    bool cancelled = false;
    wxString beforeCancel;
    EXPECT_NO_DIALOG({
        Click(frame, ID_GEN_SONGBOOK);
        ASSERT_TRUE(frame->BuildRunning());
        WaitForBuild(frame, [&] {
            ProgressDialog* p = Progress();
            if (!frame->BuildRunning() || !p || cancelled) return;
            const bool pdflatex = p->text->GetValue().Find("pdflatex -interaction") != wxNOT_FOUND;
            // Asks for a repaint and counts the ones that come.
            const int before = paints;
            panel->Refresh();
            panel->Update();
            Flush();
            (pdflatex ? paintsWhilePdflatex : paintsWhileSongs) += paints - before;
            const wxPoint at = frame->GetPosition();
            frame->Move(at + wxPoint(moves % 2 ? -3 : 3, 0));
            ++moves;
            if (!pdflatex) return;
            ++movesWhilePdflatex;
            // Once pdflatex has begun its log and the window has painted and
            // moved meanwhile, "Cancel".
            if (!FileExists("bench.run/bench.log") || paintsWhilePdflatex < 3 ||
                movesWhilePdflatex < 3)
                return;
            beforeCancel = p->text->GetValue();
            wxCommandEvent click(wxEVT_BUTTON, p->cancelButton->GetId());
            click.SetEventObject(p->cancelButton);
            p->cancelButton->GetEventHandler()->ProcessEvent(click);
            cancelled = true;
        });
    });
    // pdflatex takes many seconds over this book: only a window that
    // answers gets to paint and move three times, and cancel, before it ends.
    ASSERT_TRUE(cancelled) << "the build ended first: " << paintsWhilePdflatex << " repaints and "
                           << movesWhilePdflatex << " moves while pdflatex ran, "
                           << paintsWhileSongs << " repaints while the songs were written";
    const wxString lastSong = wxString::Format(
        "[%d/%d] generating song: \"Bench Band - Song %d.tex\"", count, count, count);
    EXPECT_NE(beforeCancel.Find(lastSong), wxNOT_FOUND);
    ProgressDialog* p = Progress();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LastLine(p->text->GetValue()), "Stopped");
    // What pdflatex had begun is gone with its folder; no PDF was there
    // before, and none is now.
    EXPECT_FALSE(FileExists("bench.pdf"));
    EXPECT_FALSE(FileExists("bench.run"));
    size_t same = 0;
    for (const auto& [name, text] : TexFiles("."))
        same += whole.count(name) && whole.at(name) == text;
    EXPECT_EQ(same, whole.size()) << "a song file or the master document is not whole";
    EXPECT_TRUE(FindButton(frame, ID_GEN_SONGBOOK)->IsEnabled());
}

namespace {

// A pdflatex on the PATH that would take a minute, then leave the file
// "finished"; for as long as the object lives.
class SlowPdflatex {
public:
    explicit SlowPdflatex(const std::string& folder) {
        const std::string bin = folder + "/bin";
        mkdir(bin.c_str(), 0755);
        WriteFile(bin + "/pdflatex", "#!/bin/sh\nsleep 60\ntouch '" + folder + "/finished'\n");
        chmod((bin + "/pdflatex").c_str(), 0755);
        const std::string searched = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
        path_ = std::make_unique<EnvVar>("PATH", searched.c_str());
    }

private:
    std::unique_ptr<EnvVar> path_;
};

// Runs `then` once the progress window shows the pdflatex command line.
std::function<void()> OncePdflatexRuns(bool* done, std::function<void(ProgressDialog*)> then) {
    return [done, then] {
        ProgressDialog* p = Progress();
        if (*done || !p || p->text->GetValue().Find("pdflatex -interaction") == wxNOT_FOUND) return;
        wxMilliSleep(200);  // pdflatex is running
        then(p);
        *done = true;
    };
}

}  // namespace

// Closing the progress window while pdflatex runs ends pdflatex (and what
// it started) at once; the window stays with "Stopped".
TEST_F(GenerateSongbook, ClosingTheProgressWindowEndsPdflatex) {
    AddSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"));
    SlowPdflatex slow(dir->path());
    bool closed = false;
    EXPECT_NO_DIALOG({
        Click(frame, ID_GEN_SONGBOOK);
        WaitForBuild(frame, OncePdflatexRuns(&closed, [](ProgressDialog* p) { p->Close(); }));
    });
    ASSERT_TRUE(closed);
    ProgressDialog* p = Progress();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(LastLine(p->text->GetValue()), "Stopped");
    EXPECT_FALSE(FileExists("finished")) << "pdflatex ran to its end";
    // Once the build has ended, the close box closes the window.
    p->Close();
    Flush();
    EXPECT_EQ(Progress(), nullptr);
}

// A book in Armenian on a computer where lualatex never ran (a font cache
// of its own, empty): the progress window says that lualatex builds its
// font cache while it does, and "Cancel" then ends it; the previous PDF
// stays.
TEST_F(GenerateSongbook, FontCacheOfTheFirstLualatexRunIsSaidAndCancelEndsIt) {
    if (std::system("command -v lualatex >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "lualatex is not installed";
    const std::string cache = dir->path() + "/cache";
    ASSERT_EQ(mkdir(cache.c_str(), 0700), 0);
    EnvVar texmfcache("TEXMFCACHE", cache.c_str());
    EnvVar texmfvar("TEXMFVAR", cache.c_str());
    AddSong(wxT("Arev"), wxT("Folk"), wxString::FromUTF8("Am\nԱրևը ծագեց"));
    WriteFile("songbook.pdf", "the previous PDF");
    bool cancelled = false;
    EXPECT_NO_DIALOG({
        Click(frame, ID_GEN_SONGBOOK);
        WaitForBuild(frame, [&] {
            ProgressDialog* p = Progress();
            if (cancelled || !p || p->text->GetValue().Find(kFontCacheLine) == wxNOT_FOUND) return;
            wxCommandEvent click(wxEVT_BUTTON, p->cancelButton->GetId());
            click.SetEventObject(p->cancelButton);
            p->cancelButton->GetEventHandler()->ProcessEvent(click);
            cancelled = true;
        });
    });
    ASSERT_TRUE(cancelled) << ProgressText();
    ProgressDialog* p = Progress();
    ASSERT_NE(p, nullptr);
    const wxString text = p->text->GetValue();
    EXPECT_NE(text.Find("executing lualatex on songbook.tex..."), wxNOT_FOUND) << text;
    EXPECT_EQ(LastLine(text), "Stopped");
    EXPECT_EQ(ReadFile("songbook.pdf"), "the previous PDF");
    EXPECT_FALSE(FileExists("songbook.run"));
}

// Closing the main window while a build runs ends the build and its
// progress window with it.
TEST_F(GenerateSongbook, ClosingTheMainWindowEndsTheBuild) {
    AddSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"));
    SlowPdflatex slow(dir->path());
    bool closed = false;
    // The song is not saved: closing asks first.
    DONT_SAVE({
        Click(frame, ID_GEN_SONGBOOK);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!closed && std::chrono::steady_clock::now() < give_up) {
            Flush();
            OncePdflatexRuns(&closed, [this](ProgressDialog*) { frame->Close(); })();
            wxMilliSleep(5);
        }
        Flush();
    });
    ASSERT_TRUE(closed);
    EXPECT_TRUE(OpenWindows<CantorelFrm>().empty());
    EXPECT_TRUE(OpenWindows<ProgressDialog>().empty());
    EXPECT_FALSE(FileExists("finished")) << "pdflatex ran to its end";
    FolderLock lock;
    EXPECT_TRUE(lock.held());
}

// Built with a real click on "Generate Songbook": after the final box the
// keys of the main window work at once (Ctrl+S opens the save dialog), and
// the focus is on the button that started the build.
TEST_F(GenerateSongbook, KeysOfTheWindowWorkRightAfterTheFinalBox) {
    AddSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"));
    // A pdflatex that writes the PDF at once.
    const std::string bin = dir->path() + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    WriteFile(
        bin + "/pdflatex",
        "#!/bin/sh\nfor a; do\n  case $a in -output-directory=*) d=${a#-output-directory=};; esac\n"
        "  n=$a\ndone\necho PDF >\"$d/${n%.tex}.pdf\"\n");
    ASSERT_EQ(chmod((bin + "/pdflatex").c_str(), 0755), 0);
    const std::string searched = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    EnvVar path("PATH", searched.c_str());

    wxUIActionSimulator sim;
    auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            Flush();
            wxMilliSleep(10);
        }
    };
    frame->Raise();
    settle();
    wxButton* generate = FindButton(frame, ID_GEN_SONGBOOK);
    Shown box;
    wxString progress;
    auto run = [&] {
        sim.MouseMove(generate->ClientToScreen(
            wxPoint(generate->GetClientSize().x / 2, generate->GetClientSize().y / 2)));
        settle();
        sim.MouseClick();
        settle();
        WaitForBuild(frame);
    };
    wxTEST_DIALOG(run(), ExpectFinalBox(&box, &progress));
    ASSERT_EQ(box.message, "fine trad");
    settle();
    EXPECT_EQ(wxWindow::FindFocus(), generate);
    FileDialogSeen save;
    wxTEST_DIALOG(
        {
            sim.Char('s', wxMOD_CONTROL);
            settle();
        },
        ExpectFile("", &save));
    EXPECT_TRUE(save.shown);
    EXPECT_TRUE(save.style & wxFD_SAVE);
}
