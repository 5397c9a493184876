#pragma once
// Between the toolkit's strings and the text unit's bytes.
#include <string>
#include <wx/string.h>
#include "Text/text.h"

// A newly malloc'd NUL-terminated copy of the UTF-8 bytes of s, or a null
// pointer for an empty s. The caller frees it.
char* ToCharArray(wxString s);

// The UTF-8 bytes of s (a lone surrogate becomes U+FFFD).
std::string ToUtf8(const wxString& s);

// Text read from a file: UTF-8 when the bytes are valid UTF-8, otherwise
// Windows-1252 (see DecodeText).
wxString FromFileBytes(std::string_view bytes);

// A path as the file system takes it.
std::string NativePath(const wxString& path);
