#include "Utilities/utils.h"
#include <cstdlib>
#include <cstring>

std::string ToUtf8(const wxString& s) {
    return EncodeText(std::wstring_view(s.wc_str(), s.length()));
}

char* ToCharArray(wxString s) {
    if (s.empty()) return nullptr;
    const std::string bytes = ToUtf8(s);
    char* out = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return out;
}

wxString FromFileBytes(std::string_view bytes) {
    const std::wstring text = DecodeText(bytes);
    return wxString(text.data(), text.size());
}

std::string NativePath(const wxString& path) {
    const wxCharBuffer fn = path.fn_str();
    if (fn.data() && (fn.length() > 0 || path.empty())) return std::string(fn.data(), fn.length());
    return ToUtf8(path);
}
