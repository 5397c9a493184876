/*
 * Finds installed data files from the running executable's own path, which is resolved once per
 * process.
 */
#include "Text/datafiles.h"
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

std::string DataFolderOf(const std::string& exePath) {
    // For example, "/usr/local/bin/cantorel" gives "/usr/local/share/cantorel", while
    // "bin/cantorel" has no second slash and gives "./share/cantorel".
    const size_t slash = exePath.rfind('/');
    if (slash == std::string::npos) return std::string();
    std::string bin = exePath.substr(0, slash);  // PREFIX/bin
    const size_t up = bin.rfind('/');
    const std::string prefix = up == std::string::npos ? std::string(".") : bin.substr(0, up);
    return prefix + "/share/cantorel";
}

std::string InstalledDataFolder() {
    static const std::string folder = [] {
        char buf[PATH_MAX];
        // readlink does not end the buffer with a null, so the length n bounds the string; a
        // failure leaves the folder empty.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? DataFolderOf(std::string(buf, static_cast<size_t>(n))) : std::string();
    }();
    return folder;
}

std::string ChordDictionaryPath(const std::string& dataFolder) {
    const std::string local = "chords.txt";
    struct stat st {};
    // The local name wins unless stat reports it absent (ENOENT); any other stat error keeps it
    // too.
    if (dataFolder.empty() || stat(local.c_str(), &st) == 0 || errno != ENOENT) return local;
    const std::string installed = dataFolder + "/chords.txt";
    if (stat(installed.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        access(installed.c_str(), R_OK) != 0)
        return local;
    return installed;
}

std::string ChordDictionaryPath() { return ChordDictionaryPath(InstalledDataFolder()); }
