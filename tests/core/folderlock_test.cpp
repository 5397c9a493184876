// One run at a time per working folder: the lock against a second holder in
// this process and in another one, the CLI commands refused while another
// process holds it, and no stale lock after that process is killed.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Books.h"
#include "TempDir.h"
#include "Utilities/folderlock.h"
#include "Utilities/project.h"

namespace {

// A child process that holds the lock of the current folder until killed.
class LockHolder {
public:
    LockHolder() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            FolderLock lock;
            const char c = lock.held() ? 'y' : 'n';
            if (write(ready[1], &c, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        char c = 0;
        held_ = read(ready[0], &c, 1) == 1 && c == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Kill(); }
    bool held() const { return held_; }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// The folder without the files that RunCli writes.
std::map<std::string, std::string> Folder() {
    auto all = FolderContents();
    all.erase("cli.out");
    all.erase("cli.err");
    return all;
}

}  // namespace

TEST(FolderLock, OneHolderAtATimeAndTheLockFileGoesWithIt) {
    TempDir tmp;
    {
        FolderLock first;
        ASSERT_TRUE(first.held()) << first.error().message;
        FolderLock second;
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.busy());
        EXPECT_EQ(second.error().message, "Another Cantorel run is using this folder");
        EXPECT_TRUE(FileExists(".cantorel.lock"));
    }
    EXPECT_FALSE(FileExists(".cantorel.lock"));
    FolderLock again;
    EXPECT_TRUE(again.held());
}

// While another process holds the folder, every command that writes in it
// stops at once and leaves it as it was; once that process is killed, the
// folder is free without any clean-up.
TEST(FolderLock, AnotherProcessHoldsTheFolderUntilItDies) {
    TempDir tmp;
    WriteFile("book.ctp", ProjectBytes(BookOf(Book(), {MakeSong("A", "T", "C\nla")})));
    WriteFile("sheet.txt", "C\nla\n");
    LockHolder holder;
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(FolderLock().busy());

    const auto before = Folder();
    for (const char* args : {"build book.ctp", "build book.ctp --no-pdf", "song sheet.txt s.tex"}) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, "cantorel-cli: Another Cantorel run is using this folder\n") << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_TRUE(Folder() == before) << args << " changed the folder";
    }

    holder.Kill();
    EXPECT_TRUE(FolderLock().held());
    const CliRun r = RunCli("build book.ctp --no-pdf");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(FileExists("A - T.tex"));
}

// Two builds started together in one folder: each either builds or is
// refused, and the song files all hold the lyrics of one book.
TEST(FolderLock, TwoBuildsAtOnceNeverMixTheirSongs) {
    TempDir tmp;
    for (const char* book : {"alpha", "beta"}) {
        std::vector<Song> songs;
        for (int k = 1; k <= 150; ++k) songs.push_back(MakeSong("A", "T", Fmt("C\n%s%d", book, k)));
        WriteFile(std::string(book) + ".ctp", ProjectBytes(BookOf(Book(), songs)));
    }
    for (int round = 0; round < 3; ++round) {
        const std::string cli = "'" + std::string(CANTOREL_CLI) + "' build ";
        const std::string both = "(" + cli +
                                 "alpha.ctp --no-pdf >a.out 2>a.err; echo $? >a.rc) & (" + cli +
                                 "beta.ctp --no-pdf >b.out 2>b.err; echo $? >b.rc) & wait";
        ASSERT_EQ(std::system(both.c_str()), 0);
        int built = 0;
        for (const char* run : {"a", "b"}) {
            const std::string rc = ReadFile(std::string(run) + ".rc");
            const std::string err = ReadFile(std::string(run) + ".err");
            if (rc == "0\n")
                ++built;
            else
                EXPECT_EQ(err, "cantorel-cli: Another Cantorel run is using this folder\n") << rc;
        }
        EXPECT_GE(built, 1);
        const std::string first = ReadFile("A - T.tex");
        const std::string book = first.find("alpha1}") != std::string::npos ? "alpha" : "beta";
        for (int k = 2; k <= 150; ++k) {
            const std::string song = ReadFile("A - T (" + std::to_string(k) + ").tex");
            if (song.find(book + std::to_string(k) + "}") == std::string::npos) {
                ADD_FAILURE() << "round " << round << ", song " << k << " of " << book << ": "
                              << song;
                break;
            }
        }
        EXPECT_FALSE(FileExists(".cantorel.lock"));
    }
}
