#pragma once
// Sets (or, with a null value, removes) a variable of the test's own
// environment for the life of the object; the old state comes back after.
#include <cstdlib>
#include <string>

class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// No proxy variable of the user's environment in the way while it lives.
struct NoProxyEnvironment {
    EnvVar http{"http_proxy", nullptr}, https{"https_proxy", nullptr}, upper{"HTTP_PROXY", nullptr},
        noProxy{"no_proxy", nullptr}, noProxyUpper{"NO_PROXY", nullptr};
};
