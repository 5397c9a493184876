#pragma once
// The user's configuration folder of the window: $XDG_CONFIG_HOME/cantorel,
// or ~/.config/cantorel when XDG_CONFIG_HOME is unset, empty or not an
// absolute path. It keeps the recent projects and the tab site and proxy
// settings between runs. GUI-free.
#include <string>
#include "Text/error.h"

namespace userconfig {

std::string Folder();
// A file of the folder.
std::string File(const std::string& name);
// Makes the folder (and those above it) when missing, readable by the user
// only.
Error MakeFolder();

}  // namespace userconfig
