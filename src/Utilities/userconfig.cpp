/*
 * Builds the path of the user's configuration folder from XDG_CONFIG_HOME or the home folder,
 * names files inside it, and creates it with owner-only permissions.
 */
#include "Utilities/userconfig.h"
#include <cstdlib>
#include "Text/text.h"

namespace userconfig {

std::string Folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME fails the leading "/" test and is ignored.
    const std::string base =
        config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
    return base + "/cantorel";
}

std::string File(const std::string& name) { return Folder() + "/" + name; }

Error MakeFolder() {
    const std::string folder = Folder();
    if (const int err = MakeFolders(folder, 0700))
        return Error(folder + ": cannot make the folder: " + SystemError(err));
    return Error();
}

}  // namespace userconfig
