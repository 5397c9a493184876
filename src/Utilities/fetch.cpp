#include "Utilities/fetch.h"
#include <algorithm>
#include "Utilities/websettings.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include "Text/text.h"
#include "Utilities/htmlentities.h"
#include "Utilities/process.h"
#include "Utilities/utils.h"

namespace web {

const char* const kPageFile = "search.html";

wxString ProxyAddress(const ProxySettings& ps) { return ps.getProxy() + ":" + ps.getPort(); }

std::vector<std::string> WgetArguments(const wxString& url, bool proxyEnabled) {
    std::vector<std::string> argv = {"wget", ToUtf8(url), "-O", kPageFile};
    if (proxyEnabled) {
        argv.push_back("-Y");
        argv.push_back("on");
    }
    return argv;
}

std::vector<std::pair<std::string, std::string>> WgetEnvironment(const ProxySettings& ps) {
    if (!ps.getEnabled()) return {};
    const std::string value = ToUtf8(ProxyAddress(ps));
    return {{"http_proxy", value}, {"https_proxy", value}, {"HTTP_PROXY", value}};
}

wxString PageText(const std::string& bytes) { return FromFileBytes(LfLines(bytes)); }

Error FetchBytes(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& env, std::string* bytes,
                 const StopFlag* stop, bool* stopped) {
    bytes->clear();
    if (stopped) *stopped = false;
    // An old page must never pass for the new one.
    if (std::remove(kPageFile) != 0 && errno != ENOENT)
        return Error(std::string("Download stopped: the page of an earlier fetch cannot be "
                                 "removed (") +
                         SystemError(errno) + ").",
                     kPageFile);
    ProcessResult run = RunProgram(argv, env, stop);
    if (run.error)
        return Error("Could not start wget (" + run.error.message +
                     "). Install wget and make sure it is on the PATH.");
    if (run.stopped) {
        if (stopped) *stopped = true;
        std::remove(kPageFile);  // what wget had of the page is no page
        return Error("Download stopped.");
    }
    if (run.exitStatus != 0) {
        // With "-O" the page goes to the file, so all wget says is its log.
        return Error(ToUtf8(FailureText(run.exitStatus, LastLines(run.output, 1))));
    }
    ReadWholeFile(kPageFile, bytes);
    return Error();
}

Error FetchPage(const wxString& url, const ProxySettings& ps, wxString* page) {
    page->clear();
    std::string bytes;
    if (Error e = FetchBytes(WgetArguments(url, ps.getEnabled()), WgetEnvironment(ps), &bytes))
        return e;
    *page = PageText(bytes);
    return Error();
}

wxString FailureText(int status, const std::string& lastLine) {
    wxString text = wxString::Format(wxT("Download stopped: the tab site could not be reached.\n")
                                         wxT("wget ended with status %d"),
                                     status);
    const wxString last = FromFileBytes(lastLine).Strip(wxString::both);
    return text + (last.empty() ? wxString(wxT(".")) : wxT(": ") + last);
}

wxArrayString Parse(wxString page) {
    wxArrayString links;
    page.Replace("\n", "");
    while (!page.empty()) {
        int href = page.Find("href");
        if (href == wxNOT_FOUND) break;
        page = page.Mid(href);
        size_t open = page.find('"');
        if (open == wxString::npos) break;
        size_t close = page.find('"', open + 1);
        if (close == wxString::npos) break;
        links.Add(page.substr(open + 1, close - open - 1));
        page = page.Mid(close + 1);
    }
    return links;
}

wxString GetLongestPRE(const wxString& page, bool* found) {
    const size_t beg = page.find("<pre>");
    if (found) *found = beg != wxString::npos;
    if (beg == wxString::npos) {
        WriteWholeFile("pre.txt", "no occurrences of <pre>\n");
        return wxString();
    }
    size_t end = page.find("</pre>");
    char line[80];
    std::snprintf(line, sizeof line, "beg: %d,end: %d\n", static_cast<int>(beg),
                  end == wxString::npos ? -1 : static_cast<int>(end));
    // A stray "</pre>" before the block does not close it.
    if (end != wxString::npos && end < beg + 5) end = page.find("</pre>", beg + 5);
    wxString block;
    if (end == wxString::npos) {
        if (beg + 6 < page.length()) block = page.substr(beg + 6);
    } else {
        block = page.substr(beg + 5, end - beg - 5);
    }
    WriteWholeFile("tab.txt", ToUtf8(page));
    WriteWholeFile("pre.txt", line + ToUtf8(block));
    return block;
}

wxString FilterTags(wxString text) {
    text.Replace("<span>", "");
    text.Replace("</span>", "");
    text.Replace("<br>", "");
    return text;
}

namespace {

// The characters of the reference that starts at text[at] ('&') and ends
// at text[end] (';'), written to `chars`; returns how many (0: none).
int Referenced(const std::wstring& text, size_t at, size_t end, char32_t* chars) {
    const std::wstring name = text.substr(at + 1, end - at - 1);
    if (name.size() < 2 || name[0] != L'#') {
        std::string ascii;
        for (wchar_t c : name) {
            if (c <= 0 || c >= 0x80) return 0;
            ascii += static_cast<char>(c);
        }
        return NamedReference(ascii, chars);
    }
    const bool hex = name[1] == L'x' || name[1] == L'X';
    const size_t first = hex ? 2 : 1;
    if (first >= name.size() || name.size() - first > 8) return 0;
    char32_t cp = 0;
    for (size_t i = first; i < name.size(); ++i) {
        const wchar_t c = name[i];
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (hex && c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (hex && c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return 0;
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp >= 0x80 && cp <= 0x9F) cp = Windows1252CodePoint(static_cast<unsigned char>(cp));
    chars[0] = cp;
    return 1;
}

}  // namespace

wxString DecodeReferences(const wxString& text) {
    const std::wstring in = text.ToStdWstring();
    std::wstring out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const size_t amp = in.find(L'&', i);
        if (amp == std::wstring::npos) break;
        out.append(in, i, amp - i);
        // Names and numbers are short; a ";" far away ends no reference.
        size_t semi = amp + 1;
        const size_t limit = std::min(in.size(), amp + kLongestEntityName + 2);
        while (semi < limit && in[semi] != L';' && in[semi] != L'&') ++semi;
        char32_t chars[2] = {};
        const int n = semi < limit && in[semi] == L';' ? Referenced(in, amp, semi, chars) : 0;
        if (n != 0) {
            for (int k = 0; k < n; ++k) out += static_cast<wchar_t>(chars[k]);
            i = semi + 1;
        } else {
            out += L'&';
            i = amp + 1;
        }
    }
    if (i < in.size()) out.append(in, i, std::wstring::npos);
    return wxString(out);
}

wxString TabSiteAddress() {
    const char* value = std::getenv("CANTOREL_TAB_SITE");
    // The environment wins; else the address set in the window.
    wxString base = value && *value ? wxString::FromUTF8(value) : ConfiguredTabSite();
    while (base.EndsWith("/")) base.RemoveLast();
    return base;
}

namespace {

wxString QueryValue(const wxString& text) {
    static const char hex[] = "0123456789ABCDEF";
    wxString out;
    for (unsigned char c : ToUtf8(text)) {
        if (c == ' ') {
            out += '+';
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

wxString SearchQuery(const wxString& author, const wxString& title) {
    return "value=" + QueryValue(author) + "+" + QueryValue(title);
}

wxString SearchURL(const wxString& base, const wxString& author, const wxString& title) {
    return base + "/search.php?" + SearchQuery(author, title) + "&search_type=title";
}

wxArrayString FilterLinks(const wxArrayString& links, wxString author, wxString title) {
    author.Replace(" ", "_");
    title.Replace(" ", "_");
    wxArrayString kept;
    for (const wxString& link : links) {
        if (link.Contains("search.php") || !link.StartsWith("/tabs") ||
            link.Contains("guitar_pro") || !link.Contains("crd") || !link.Contains(author) ||
            !link.Contains(title))
            continue;
        kept.Add(link);
    }
    return kept;
}

size_t ChooseLink(size_t count) { return static_cast<size_t>(std::rand()) % count; }

}  // namespace web
