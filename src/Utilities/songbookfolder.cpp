/*
 * Finds the user's documents folder the way `xdg-user-dir DOCUMENTS` does and prepares the
 * songbook folder inside it. DefaultSongbookFolder tries $XDG_CONFIG_HOME/user-dirs.dirs through
 * DocumentsFromUserDirs, then the XDG_DOCUMENTS_DIR variable, then the home folder.
 * EnterSongbookFolder creates the folder, copies in a chords.txt when there is none, and changes
 * into it only as its last step, so an earlier failure leaves the current folder where it was.
 */
#include "Utilities/songbookfolder.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include "Text/datafiles.h"
#include "Text/text.h"

namespace {

// A lone "/" is kept so the root does not become empty; "/home/u//" becomes "/home/u".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a line
// XDG_DOCUMENTS_DIR="$HOME/Documents" or ="/absolute/path". Empty when the
// file has no such line or its value is of neither form.
std::string DocumentsFromUserDirs(const std::string& file, const std::string& home) {
    std::string text;
    if (ReadWholeFile(file, &text)) return std::string();
    std::string value;
    std::string_view view = text, line;
    // Each matching line overwrites `value`, so when a key appears several times the last line
    // wins, even if its value is unusable.
    for (size_t pos = 0; NextLine(view, &pos, &line);) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) continue;
        line.remove_prefix(start);
        const std::string_view key = "XDG_DOCUMENTS_DIR=";
        if (line.substr(0, key.size()) != key) continue;
        std::string_view v = line.substr(key.size());
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // "$HOME" must end the value or be followed by "/", so "$HOMEX" is rejected; with home
        // "/home/u", "$HOME/Docs" gives "/home/u/Docs".
        if (v.substr(0, 5) == "$HOME" && (v.size() == 5 || v[5] == '/'))
            value = home + std::string(v.substr(5));
        else if (!v.empty() && v.front() == '/')
            value = std::string(v);
        else
            value.clear();  // a later line may set it again; the last one counts
    }
    return value;
}

}  // namespace

std::string DefaultSongbookFolder() {
    const std::string home = WithoutTrailingSlashes(HomeFolder());
    if (home.empty()) return std::string();
    // An unset, empty or relative XDG_CONFIG_HOME falls back to ~/.config.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configDir =
        config && config[0] == '/' ? std::string(config) : home + "/.config";
    std::string documents = DocumentsFromUserDirs(configDir + "/user-dirs.dirs", home);
    if (documents.empty()) {
        const char* env = std::getenv("XDG_DOCUMENTS_DIR");
        if (env && env[0] == '/') documents = env;
    }
    documents = WithoutTrailingSlashes(documents);
    // No documents folder, or one that is the home folder itself, both put the songbook folder
    // directly under home.
    if (documents.empty() || documents == home) documents = home;
    // Avoids "//Cantorel" when the folder is the root; "/" gives "/Cantorel".
    return (documents == "/" ? std::string() : documents) + "/Cantorel";
}

Error EnterSongbookFolder(const std::string& folder, const std::string& installedDictionary) {
    const auto failed = [&](const std::string& why) {
        return Error("Cannot use the songbook folder \"" + folder + "\": " + why);
    };
    if (folder.empty()) return failed("no folder is given");
    // MakeFolders returns an errno-style code, 0 on success.
    if (const int err = MakeFolders(folder, 0777)) return failed(SystemError(err));
    const std::string dictionary = folder + "/chords.txt";
    struct stat st {};
    // The copy happens only when stat reports that chords.txt does not exist; any other stat
    // failure leaves the folder as it is.
    if (!installedDictionary.empty() && stat(dictionary.c_str(), &st) != 0 && errno == ENOENT) {
        std::string bytes;
        // Without a readable installed dictionary the folder simply has none.
        if (!ReadWholeFile(installedDictionary, &bytes))
            if (const Error e = ReplaceFile(dictionary, bytes)) return failed(e.message);
    }
    // Changing folder comes after every other step, so none of the earlier failures moves the
    // process.
    if (chdir(folder.c_str()) != 0) return failed(SystemError(errno));
    return Error();
}

Error EnterSongbookFolder(const std::string& folder) {
    const std::string data = InstalledDataFolder();
    // Without an installed data folder the path is empty, and the copy is skipped.
    return EnterSongbookFolder(folder, data.empty() ? std::string() : data + "/chords.txt");
}
