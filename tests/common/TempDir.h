#pragma once
// A fresh temporary folder that the test works in; the previous working
// directory comes back and the folder is removed when the object goes.
#include <string>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <unistd.h>
#include <climits>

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
        if (!old_.empty() && chdir(old_.c_str()) != 0) { /* nothing to do */ }
        if (!path_.empty()) {
            std::string cmd = "rm -rf '" + path_ + "'";
            if (std::system(cmd.c_str()) != 0) { /* best effort */ }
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

inline bool FileExists(const std::string& name) {
    return access(name.c_str(), F_OK) == 0;
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}
