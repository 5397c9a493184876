#pragma once
// A fresh temporary folder that the test works in; the previous working
// directory comes back and the folder is removed when the object goes.
#include <string>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <unistd.h>
#include <climits>
#include <dirent.h>
#include <map>

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/cantorel-test-XXXXXX";
        char* d = mkdtemp(tmpl);
        if (d) path_ = d;
        char buf[PATH_MAX];
        if (getcwd(buf, sizeof buf)) old_ = buf;
        if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
    }
    ~TempDir() {
        if (!old_.empty() && chdir(old_.c_str()) != 0) { /* nothing to do */
        }
        if (!path_.empty()) {
            std::string cmd = "rm -rf '" + path_ + "'";
            if (std::system(cmd.c_str()) != 0) { /* best effort */
            }
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_, old_;
};

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool FileExists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

inline void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every entry of a folder (dot files included) with its contents; a folder
// or other entry that is not a readable file shows as "<not a file>".
inline std::map<std::string, std::string> FolderContents(const std::string& folder = ".") {
    std::map<std::string, std::string> all;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::ifstream in(folder + "/" + name, std::ios::binary);
            std::ostringstream ss;
            if (in) ss << in.rdbuf();
            all[name] = in ? ss.str() : std::string("<not a file>");
        }
        closedir(d);
    }
    return all;
}
