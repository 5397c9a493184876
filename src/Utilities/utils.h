#pragma once
#include <string>
#include <wx/string.h>

// The whole content of a file; false (with errno in *err) when it cannot be
// opened or read.
bool ReadFileBytes(const std::string& path, std::string* out, int* err = nullptr);
// Creates or truncates a file and writes `bytes`; false when any step fails.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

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
