#pragma once
// Between the toolkit's strings and the text unit's bytes.
#include <string>
#include <wx/string.h>
#include "Text/text.h"

// The UTF-8 bytes of s (a lone surrogate becomes U+FFFD).
std::string ToUtf8(const wxString& s);

// A path as the file system takes it.
std::string NativePath(const wxString& path);
