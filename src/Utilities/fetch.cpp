/*
 * Runs wget as a child program to fetch tab-site pages and takes chord-sheet text out of them.
 * FetchPage builds wget's arguments and environment from the proxy settings, FetchBytes runs wget
 * with the page written to kPageFile in the working directory, and PageText unifies line ends and
 * encoding. On a search page, Parse collects href values, FilterLinks keeps the chord-sheet links
 * of one song and ChooseLink picks one of them. On a song page, GetLongestPRE cuts out the first
 * "<pre>" block, and FilterTags and DecodeReferences clean its text. Fetches that overlapped would
 * share kPageFile.
 */
#include "Utilities/fetch.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include "Text/text.h"
#include "Utilities/htmlentities.h"
#include "Utilities/process.h"

namespace web {

namespace {

// Bytes from outside as UTF-8 text: as they are when they are UTF-8, else
// read as Windows-1252.
std::string Utf8Text(std::string_view bytes) {
    // Valid UTF-8 passes unchanged; otherwise every byte is read as a Windows-1252 character and
    // written back as UTF-8.
    return IsUtf8(bytes) ? std::string(bytes) : EncodeText(DecodeText(bytes));
}

// Bytes of 127 and above are never blank, so iswspace sees only ASCII, and no byte of a multi-byte
// UTF-8 character is ever trimmed.
bool Blank(unsigned char c) { return c < 127 && std::iswspace(c); }

// Replaces every `from` by nothing, left to right, in one pass.
void Remove(std::string& text, std::string_view from) {
    // Text without `from` is left as it is, with no copy.
    size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out(text, 0, at);
    while (at != std::string::npos) {
        // The search resumes in the original text after each match, so pieces joined by a removal
        // form no new match: removing "<span>" from "<sp<span>an>" leaves "<span>".
        const size_t next = text.find(from, at + from.size());
        out.append(text, at + from.size(),
                   (next == std::string::npos ? text.size() : next) - at - from.size());
        at = next;
    }
    text = std::move(out);
}

// The number of characters in the first `bytes` bytes of UTF-8 text.
size_t Characters(std::string_view text, size_t bytes) {
    // Counts lead bytes and skips continuation bytes (10xxxxxx): the first 3 bytes of "aé" give 2.
    size_t n = 0;
    for (size_t i = 0; i < bytes && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::string Trimmed(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && Blank(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && Blank(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string ProxyAddress(const ProxySettings& ps) { return ps.getProxy() + ":" + ps.getPort(); }

std::vector<std::string> WgetArguments(const std::string& url, bool proxyEnabled) {
    // The URL is one element, so its "?" and "&" reach wget whole; "-Y on" asks wget to use a
    // proxy, whose address comes from WgetEnvironment.
    std::vector<std::string> argv = {"wget", url, "-O", kPageFile};
    if (proxyEnabled) {
        argv.push_back("-Y");
        argv.push_back("on");
    }
    return argv;
}

std::vector<std::pair<std::string, std::string>> WgetEnvironment(const ProxySettings& ps) {
    // A disabled proxy adds no variable at all.
    if (!ps.getEnabled()) return {};
    const std::string value = ProxyAddress(ps);
    return {{"http_proxy", value}, {"https_proxy", value}, {"HTTP_PROXY", value}};
}

// Line ends are unified on the raw bytes; CR and LF are the same single bytes in UTF-8 and
// Windows-1252, so this works before the encoding is decided.
std::string PageText(const std::string& bytes) { return Utf8Text(LfLines(bytes)); }

Error FetchBytes(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& env, std::string* bytes,
                 const StopFlag* stop, bool* stopped) {
    // Reset first, so each early return leaves *bytes empty and *stopped false unless the stop
    // path sets it.
    bytes->clear();
    if (stopped) *stopped = false;
    // An old page must never pass for the new one.
    if (std::remove(kPageFile) != 0 && errno != ENOENT)
        return Error(std::string("Download stopped: the page of an earlier fetch cannot be "
                                 "removed (") +
                         SystemError(errno) + ").",
                     kPageFile);
    ProcessResult run = RunProgram(argv, env, stop);
    // run.error means wget could not be started; a wget that ran and failed shows only in
    // exitStatus.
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
        return Error(FailureText(run.exitStatus, LastLines(run.output, 1)));
    }
    // Read only after a clean exit, from the file removed at the start, so any page here is this
    // run's.
    ReadWholeFile(kPageFile, bytes);
    return Error();
}

Error FetchPage(const std::string& url, const ProxySettings& ps, std::string* page) {
    // Cleared first, so *page is empty on every error.
    page->clear();
    std::string bytes;
    if (Error e = FetchBytes(WgetArguments(url, ps.getEnabled()), WgetEnvironment(ps), &bytes))
        return e;
    *page = PageText(bytes);
    return Error();
}

std::string FailureText(int status, const std::string& lastLine) {
    // wget's message may not be UTF-8; it is converted before trimming. Status 4 with a blank last
    // line gives "...wget ended with status 4.".
    const std::string last = Trimmed(Utf8Text(lastLine));
    return "Download stopped: the tab site could not be reached.\nwget ended with status " +
           std::to_string(status) + (last.empty() ? "." : ": " + last);
}

std::vector<std::string> Parse(std::string_view page) {
    // Line feeds are dropped so an attribute split over lines reads as one. After each "href" the
    // text between the next two double quotes is taken and the search resumes after the closing
    // quote: `<a href="/tabs/x">` gives "/tabs/x". The word "href" anywhere, page text included,
    // starts a match.
    std::string text(page);
    Remove(text, "\n");
    std::vector<std::string> links;
    size_t at = 0;
    for (;;) {
        const size_t href = text.find("href", at);
        if (href == std::string::npos) break;
        const size_t open = text.find('"', href);
        if (open == std::string::npos) break;
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos) break;
        links.push_back(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return links;
}

std::string GetLongestPRE(std::string_view page, bool* found) {
    const size_t beg = page.find("<pre>");
    // Set before the early return, so a caller can tell a page without "<pre>" from an empty
    // block.
    if (found) *found = beg != std::string_view::npos;
    if (beg == std::string_view::npos) {
        WriteWholeFile("pre.txt", "no occurrences of <pre>\n");
        return std::string();
    }
    size_t end = page.find("</pre>");
    char line[80];
    // The trace shows the first "</pre>" of the page, before a stray one is passed over below, or
    // -1 when there is none; both positions count characters, as in "beg: 12,end: 340".
    std::snprintf(line, sizeof line, "beg: %d,end: %d\n", static_cast<int>(Characters(page, beg)),
                  end == std::string_view::npos ? -1 : static_cast<int>(Characters(page, end)));
    // A stray "</pre>" before the block does not close it.
    if (end != std::string_view::npos && end < beg + 5) end = page.find("</pre>", beg + 5);
    std::string block;
    if (end == std::string_view::npos) {
        // Unclosed: from the second character after "<pre>" on.
        size_t from = beg + 5;
        if (from < page.size()) {
            // The step past the first character uses its UTF-8 length, so a multi-byte character
            // is skipped whole; a length of 0 moves one byte.
            const size_t n = Utf8SequenceLength(
                reinterpret_cast<const unsigned char*>(page.data()) + from,
                reinterpret_cast<const unsigned char*>(page.data()) + page.size());
            from += n == 0 ? 1 : n;
            if (from < page.size()) block = page.substr(from);
        }
    } else {
        // 5 is the length of "<pre>": the block is the text between the tags, neither tag
        // included.
        block = page.substr(beg + 5, end - beg - 5);
    }
    // Both traces land in the working directory on every call that found "<pre>".
    WriteWholeFile("tab.txt", page);
    WriteWholeFile("pre.txt", line + block);
    return block;
}

std::string FilterTags(std::string text) {
    // Each tag gets its own one-pass Remove, in this order; "<br/>" or a tag with attributes
    // stays.
    Remove(text, "<span>");
    Remove(text, "</span>");
    Remove(text, "<br>");
    return text;
}

namespace {

// The characters of the reference whose name (between "&" and ";") is
// `name`, written to `chars`; returns how many (0: none).
int Referenced(std::string_view name, char32_t* chars) {
    // A name that is not "#" plus more is looked up as a named reference, and only when all its
    // bytes are ASCII and none is NUL; "#" alone goes this way too.
    if (name.size() < 2 || name[0] != '#') {
        for (char c : name)
            if (c == 0 || static_cast<unsigned char>(c) >= 0x80) return 0;
        return NamedReference(name, chars);
    }
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const size_t first = hex ? 2 : 1;
    // At most 8 digits keep cp within 32 bits (eight hex digits reach at most 0xFFFFFFFF); "#x"
    // with no digits gives 0.
    if (first >= name.size() || name.size() - first > 8) return 0;
    char32_t cp = 0;
    for (size_t i = first; i < name.size(); ++i) {
        const char c = name[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // Zero, surrogates and values beyond U+10FFFF stand for no character, so the reference stays
    // as written.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    // 128 to 159 are read as Windows-1252 bytes: "&#150;" gives U+2013, the en dash.
    if (cp >= 0x80 && cp <= 0x9F) cp = Windows1252CodePoint(static_cast<unsigned char>(cp));
    chars[0] = cp;
    return 1;
}

}  // namespace

std::string DecodeReferences(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const size_t amp = in.find('&', i);
        if (amp == std::string_view::npos) break;
        out.append(in, i, amp - i);
        // Names and numbers are short and ASCII; a ";" far away ends no
        // reference.
        size_t semi = amp + 1;
        // The ";" must come at most kLongestEntityName + 1 bytes after the "&", so a name longer
        // than the longest known one ends no reference.
        const size_t limit = std::min(in.size(), amp + kLongestEntityName + 2);
        while (semi < limit && in[semi] != ';' && in[semi] != '&') ++semi;
        // Two slots, because a named reference can stand for two characters.
        char32_t chars[2] = {};
        const int n = semi < limit && in[semi] == ';'
                          ? Referenced(in.substr(amp + 1, semi - amp - 1), chars)
                          : 0;
        if (n != 0) {
            for (int k = 0; k < n; ++k) AppendUtf8(out, chars[k]);
            i = semi + 1;
        } else {
            // A failed reference keeps only its "&" and scanning resumes right after it, so the
            // following text is copied by the next turns.
            out += '&';
            i = amp + 1;
        }
    }
    // The text after the last "&" is copied as it is; text with no "&" at all is copied whole
    // here.
    if (i < in.size()) out.append(in, i, std::string_view::npos);
    return out;
}

std::string TabSiteAddress(const std::string& configured) {
    const char* value = std::getenv("CANTOREL_TAB_SITE");
    // The environment wins (when it is UTF-8 text); else the address set in
    // the window.
    std::string base = value && *value ? (IsUtf8(value) ? value : "") : configured;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

namespace {

std::string QueryValue(std::string_view text) {
    // Blanks become "+", ASCII letters, digits and -._~ stay, and every other byte becomes "%"
    // with two uppercase hex digits: "AC/DC" gives "AC%2FDC", and "é" (bytes C3 A9) gives
    // "%C3%A9".
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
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

std::string SearchQuery(std::string_view author, std::string_view title) {
    // The "+" between author and title is an encoded blank, so both are sent as one search text.
    return "value=" + QueryValue(author) + "+" + QueryValue(title);
}

std::string SearchURL(const std::string& base, std::string_view author, std::string_view title) {
    return base + "/search.php?" + SearchQuery(author, title) + "&search_type=title";
}

std::vector<std::string> FilterLinks(const std::vector<std::string>& links, std::string author,
                                     std::string title) {
    // Blanks in author and title become underscores before matching.
    std::replace(author.begin(), author.end(), ' ', '_');
    std::replace(title.begin(), title.end(), ' ', '_');
    auto contains = [](const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    };
    // Compared as written: case counts.
    std::vector<std::string> kept;
    for (const std::string& link : links) {
        // A link is kept only when it starts with "/tabs", holds "crd", the author and the title,
        // and holds neither "search.php" nor "guitar_pro"; an empty author or title matches every
        // link.
        if (contains(link, "search.php") || link.compare(0, 5, "/tabs") != 0 ||
            contains(link, "guitar_pro") || !contains(link, "crd") || !contains(link, author) ||
            !contains(link, title))
            continue;
        kept.push_back(link);
    }
    return kept;
}

// count must be at least 1; 0 would make the modulo divide by zero.
size_t ChooseLink(size_t count) { return static_cast<size_t>(std::rand()) % count; }

}  // namespace web
