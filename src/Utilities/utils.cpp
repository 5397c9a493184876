/*
 * Turns toolkit strings into bytes.
 */
#include "Utilities/utils.h"
#include <cstdlib>
#include <cstring>

std::string ToUtf8(const wxString& s) {
    return EncodeText(std::wstring_view(s.wc_str(), s.length()));
}

std::string NativePath(const wxString& path) {
    const wxCharBuffer fn = path.fn_str();
    // An empty native result for a non-empty path counts as a failed conversion, and UTF-8 is used
    // then.
    if (fn.data() && (fn.length() > 0 || path.empty())) return std::string(fn.data(), fn.length());
    return ToUtf8(path);
}
