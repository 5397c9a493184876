#pragma once
#include <string>
#include <wx/string.h>

// A newly malloc'd NUL-terminated copy of the UTF-8 bytes of s, or a null
// pointer for an empty s. The caller frees it.
char* ToCharArray(wxString s);

// The UTF-8 bytes of s.
std::string ToUtf8(const wxString& s);

// Text read from a file: UTF-8 when the bytes are valid UTF-8 (shortest
// forms, no surrogates, at most U+10FFFF), otherwise Windows-1252 (files of
// the old 8-bit program; its five undefined bytes stand for themselves).
std::wstring DecodeFileBytes(const std::string& bytes);
wxString FromFileBytes(const std::string& bytes);
