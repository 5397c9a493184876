// "Generate Songbook" in the real window: the progress window, the final
// message, and the files, which must be those of `cantorel-cli build`.
#include "GuiTest.h"
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include "Dialogs/ProgressDialog.h"
#include "Utilities/folderlock.h"

namespace {

using GenerateSongbook = FrameTest;

bool HasPdflatex() { return std::system("command -v pdflatex >/dev/null 2>&1") == 0; }

// The text of the one open progress window, or "" when there is none.
wxString ProgressText() {
    std::vector<ProgressDialog*> open = OpenWindows<ProgressDialog>();
    return open.size() == 1 ? open[0]->text->GetValue() : wxString();
}

// Expects the final message box and keeps what the progress window showed
// while it was up.
class ExpectFinalBox : public wxExpectModalBase<wxMessageDialog, ExpectFinalBox> {
public:
    ExpectFinalBox(Shown* seen, wxString* progress) : seen_(seen), progress_(progress) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        seen_->message = dlg->GetMessage();
        seen_->caption = dlg->GetTitle();
        seen_->style = dlg->GetMessageDialogStyle();
        *progress_ = ProgressText();
        return wxID_OK;
    }

private:
    Shown* seen_;
    wxString* progress_;
};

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
    ASSERT_EQ(songList.size(), 6u);

    Shown box;
    wxString progress;
    wxTEST_DIALOG(Click(frame, ID_GEN_SONGBOOK), ExpectFinalBox(&box, &progress));
    EXPECT_EQ(box.message, "fine trad");
    EXPECT_EQ(box.caption, "Informazioni songList");
    EXPECT_TRUE(box.style & wxICON_INFORMATION);
    Flush();
    EXPECT_TRUE(OpenWindows<ProgressDialog>().empty()) << "the progress window is destroyed";
    EXPECT_TRUE(FileExists("demo-songbook.pdf"));

    ASSERT_EQ(mkdir("cli", 0755), 0);
    CopyExample("demo.ctp", here + "/cli");
    CopyExample("chords.txt", here + "/cli");
    const std::string cmd = "cd cli && '" + std::string(CANTOREL_CLI) +
                            "' build demo.ctp >stdout.txt 2>stderr.txt";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile("cli/stderr.txt");

    EXPECT_EQ(progress.ToStdString(wxConvUTF8), ReadFile("cli/stdout.txt"));
    const auto gui = TexFiles(here), cli = TexFiles(here + "/cli");
    EXPECT_EQ(gui.size(), 7u);
    EXPECT_TRUE(gui == cli) << "the window and the headless build wrote different files";
}

TEST_F(GenerateSongbook, ProgressWindowStaysWhenPdflatexCannotRun) {
    AddSong(wxT("Hymn"), wxT("Anon"), wxT("C G\nla la"));
    ASSERT_EQ(songList.size(), 1u);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir->path().c_str(), 1);
    Shown box;
    wxString progress;
    wxTEST_DIALOG(Click(frame, ID_GEN_SONGBOOK), ExpectFinalBox(&box, &progress));
    setenv("PATH", oldPath.c_str(), 1);

    EXPECT_NE(box.message.Find("not made cleanly"), wxNOT_FOUND) << box.message;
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
        "pdflatex -interaction=nonstopmode songbook.tex\n"))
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
    EXPECT_NO_DIALOG(Click(frame, ID_GEN_SONGBOOK));
    Flush();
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
    Shown saved;
    wxTEST_DIALOG(Click(frame, ID_SAVE), ExpectFile(here + "/book.ctp"), ExpectMessage(&saved));
    ASSERT_TRUE(FileExists("book.ctp")) << saved.message;
    WriteFile("chords.txt", "m | 1 3b 5\n");
    const auto before = FolderContents();
    for (const char* name : {"book.ctp", "chords.txt", "input.txt"}) {
        songbookOpt.setName(name);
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
    songbookOpt.setCh(1);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir->path().c_str(), 1);  // no pdflatex: the build ends at once
    Shown box;
    wxString progress;
    wxTEST_DIALOG(Click(frame, ID_GEN_SONGBOOK), ExpectFinalBox(&box, &progress));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(progress.StartsWith(
        "started generation of songbook: songbook.tex...\n"
        "[1/1] generating song: \"Anon - Hymn.tex\"...\n"
        "Warning: the chord dictionary \"chords.txt\" is missing; the chord diagrams are left "
        "empty.\nDone\n"))
        << progress;
    EXPECT_TRUE(FileExists("Anon - Hymn.tex"));
}
