#include "Utilities/utils.h"
#include <cstdlib>
#include <cstring>
#include <wx/strconv.h>

std::string ToUtf8(const wxString& s) {
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

char* ToCharArray(wxString s) {
    if (s.empty()) return nullptr;
    const std::string bytes = ToUtf8(s);
    char* out = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return out;
}

wxString FromFileBytes(const std::string& bytes) {
    if (bytes.empty()) return wxString();
    wxString s = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!s.empty()) return s;
    wxCSConv cp1252(wxFONTENCODING_CP1252);
    s = wxString(bytes.data(), cp1252, bytes.size());
    if (!s.empty()) return s;
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}
