// What an installed Cantorel relies on: its own data folder, the installed
// chord dictionary when a folder has none, the songbook folder of a start
// from the desktop menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <string>
#include "EnvVar.h"
#include "TempDir.h"
#include "Text/datafiles.h"
#include "Utilities/songbookfolder.h"

namespace {

std::string Cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(Install, DataFolderBesideTheProgram) {
    const struct {
        const char* exe;
        const char* folder;
    } cases[] = {
        {"/usr/bin/cantorel-cli", "/usr/share/cantorel"},
        {"/opt/x/bin/cantorel", "/opt/x/share/cantorel"},
        {"/home/u/.local/bin/cantorel", "/home/u/.local/share/cantorel"},
        {"cantorel", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DataFolderOf(c.exe), c.folder) << c.exe;
}

TEST(Install, InstalledDictionaryOnlyWhenTheFolderHasNone) {
    TempDir dir;
    ASSERT_EQ(mkdir("share", 0755), 0);
    ASSERT_EQ(mkdir("work", 0755), 0);
    const std::string data = dir.path() + "/share";
    ASSERT_EQ(chdir("work"), 0);

    // Nothing installed: the folder's name, which the warning then names.
    EXPECT_EQ(ChordDictionaryPath(data), "chords.txt");
    EXPECT_EQ(ChordDictionaryPath(""), "chords.txt");
    WriteFile(data + "/chords.txt", "m | 1 3b 5\n");
    EXPECT_EQ(ChordDictionaryPath(data), data + "/chords.txt");
    // A dictionary of the folder wins, also an empty or unreadable one (the
    // warning says what is wrong with it).
    WriteFile("chords.txt", "");
    EXPECT_EQ(ChordDictionaryPath(data), "chords.txt");
    ASSERT_EQ(unlink("chords.txt"), 0);
    ASSERT_EQ(mkdir("chords.txt", 0755), 0);
    EXPECT_EQ(ChordDictionaryPath(data), "chords.txt");
    ASSERT_EQ(rmdir("chords.txt"), 0);
    // An installed entry that is no readable file is not used.
    ASSERT_EQ(unlink((data + "/chords.txt").c_str()), 0);
    ASSERT_EQ(mkdir((data + "/chords.txt").c_str(), 0755), 0);
    EXPECT_EQ(ChordDictionaryPath(data), "chords.txt");
}

TEST(Install, SongbookFolderFollowsTheDocumentsFolder) {
    TempDir dir;
    const std::string home = dir.path() + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((home + "/.config").c_str(), 0755), 0);
    ASSERT_EQ(mkdir("conf", 0755), 0);
    EnvVar h("HOME", home.c_str());
    const std::string userDirs = home + "/.config/user-dirs.dirs";

    const struct {
        const char* userDirs;  // nullptr: no file
        const char* env;       // XDG_DOCUMENTS_DIR
        std::string expected;
    } cases[] = {
        {nullptr, nullptr, home + "/Cantorel"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", nullptr, home + "/Documents/Cantorel"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "  XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n",
         nullptr, home + "/Dokumente/Cantorel"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/elsewhere", "/srv/docs/Cantorel"},
        // The documents folder switched off (the home folder itself).
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", nullptr, home + "/Cantorel"},
        // Neither form: as if the line were not there.
        {"XDG_DOCUMENTS_DIR=\"Documents\"\n", nullptr, home + "/Cantorel"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n", "/from/env", "/from/env/Cantorel"},
        {nullptr, "/from/env/", "/from/env/Cantorel"},
        {nullptr, "relative", home + "/Cantorel"},
    };
    for (const auto& c : cases) {
        unlink(userDirs.c_str());
        if (c.userDirs) WriteFile(userDirs, c.userDirs);
        EnvVar env("XDG_DOCUMENTS_DIR", c.env);
        EXPECT_EQ(DefaultSongbookFolder(), c.expected)
            << (c.userDirs ? c.userDirs : "(no file)") << " / " << (c.env ? c.env : "(unset)");
    }

    // user-dirs.dirs is read from XDG_CONFIG_HOME when that is absolute.
    WriteFile("conf/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    {
        EnvVar config("XDG_CONFIG_HOME", (dir.path() + "/conf").c_str());
        EXPECT_EQ(DefaultSongbookFolder(), home + "/Docs/Cantorel");
    }
    {
        EnvVar config("XDG_CONFIG_HOME", "conf");
        unlink(userDirs.c_str());
        EXPECT_EQ(DefaultSongbookFolder(), home + "/Cantorel");
    }
}

TEST(Install, EnteringTheSongbookFolder) {
    TempDir dir;
    const std::string installed = dir.path() + "/installed-chords.txt";
    WriteFile(installed, "\"\" M maj | 1 3 5\n");

    // Made with the folders above it, given the dictionary, entered.
    const std::string folder = dir.path() + "/Documents/Cantorel";
    ASSERT_FALSE(EnterSongbookFolder(folder, installed));
    EXPECT_EQ(Cwd(), folder);
    EXPECT_EQ(ReadFile("chords.txt"), "\"\" M maj | 1 3 5\n");

    // A dictionary of the user's stays as it is, on every later start.
    WriteFile("chords.txt", "m | 1 3b 5\n");
    WriteFile("book.ctp", "kept");
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_FALSE(EnterSongbookFolder(folder, installed));
    EXPECT_EQ(ReadFile("chords.txt"), "m | 1 3b 5\n");
    EXPECT_EQ(ReadFile("book.ctp"), "kept");

    // Nothing installed (or unreadable): the folder simply gets no dictionary.
    ASSERT_FALSE(EnterSongbookFolder(dir.path() + "/bare", dir.path() + "/none.txt"));
    EXPECT_FALSE(FileExists("chords.txt"));
    ASSERT_FALSE(EnterSongbookFolder(dir.path() + "/bare2", ""));
    EXPECT_EQ(Cwd(), dir.path() + "/bare2");

    // A file in the way: said, and the current folder stays.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    WriteFile("plain", "x");
    for (const std::string& bad :
         {dir.path() + "/plain", dir.path() + "/plain/Cantorel", std::string()}) {
        const Error e = EnterSongbookFolder(bad, installed);
        ASSERT_TRUE(e) << bad;
        EXPECT_NE(e.message.find("songbook folder"), std::string::npos) << e.message;
        EXPECT_EQ(Cwd(), dir.path());
    }
    EXPECT_TRUE(IsFolder(folder));
}

}  // namespace
