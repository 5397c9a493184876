/*
 * Implements the character tests behind the sheet scanner: whether bytes can be read as they are,
 * turning other bytes into NFC UTF-8, classing code points as word, blank or other, and giving the
 * LaTeX forms of lyric characters. Classes come from the Unicode category through utf8proc; ASCII
 * uses kAscii, and U+0080..U+00FF a table built on first use. T1_FORMS must stay sorted by code
 * point, since latex_special finds entries in it by binary search.
 */
#include "chords/charclass.h"
#include <utf8proc.h>
#include "Text/text.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace sheet {

namespace {

// The characters that only the T1 font encoding has, written in a T1 group.
struct T1Form {
    uint32_t cp;
    const char* form;
};
// Each form switches to T1 only inside its braces, so the encoding change ends with the group.
const T1Form T1_FORMS[] = {
    {0x00AB, "{\\fontencoding{T1}\\selectfont \u00AB}"},
    {0x00BB, "{\\fontencoding{T1}\\selectfont \u00BB}"},
    {0x00D0, "{\\fontencoding{T1}\\selectfont \u00D0}"},
    {0x00DE, "{\\fontencoding{T1}\\selectfont \u00DE}"},
    {0x00F0, "{\\fontencoding{T1}\\selectfont \u00F0}"},
    {0x00FE, "{\\fontencoding{T1}\\selectfont \u00FE}"},
    {0x0104, "{\\fontencoding{T1}\\selectfont \u0104}"},
    {0x0105, "{\\fontencoding{T1}\\selectfont \u0105}"},
    {0x0110, "{\\fontencoding{T1}\\selectfont \u0110}"},
    {0x0111, "{\\fontencoding{T1}\\selectfont \u0111}"},
    {0x0118, "{\\fontencoding{T1}\\selectfont \u0118}"},
    {0x0119, "{\\fontencoding{T1}\\selectfont \u0119}"},
    {0x012E, "{\\fontencoding{T1}\\selectfont \u012E}"},
    {0x012F, "{\\fontencoding{T1}\\selectfont \u012F}"},
    {0x014A, "{\\fontencoding{T1}\\selectfont \u014A}"},
    {0x014B, "{\\fontencoding{T1}\\selectfont \u014B}"},
    {0x0172, "{\\fontencoding{T1}\\selectfont \u0172}"},
    {0x0173, "{\\fontencoding{T1}\\selectfont \u0173}"},
    {0x201A, "{\\fontencoding{T1}\\selectfont \u201A}"},
    {0x201E, "{\\fontencoding{T1}\\selectfont \u201E}"},
    {0x2039, "{\\fontencoding{T1}\\selectfont \u2039}"},
    {0x203A, "{\\fontencoding{T1}\\selectfont \u203A}"},
};

}  // namespace

bool scan_ready(const unsigned char* p, size_t n) {
    const unsigned char* e = p + n;
    while (p < e) {
        // Eight ASCII bytes at a time.
        uint64_t eight;
        // memcpy avoids an unaligned read; the mask tests the high bit of all eight bytes, so only
        // a block of pure ASCII is skipped whole.
        if (e - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080ull) == 0)) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // Lead bytes from 0xCC on start U+0300 and above.
        if (*p >= 0xCC) return false;
        size_t len = Utf8SequenceLength(p, e);
        // A length of zero means an invalid sequence, which needs scan_form.
        if (!len) return false;
        p += len;
    }
    return true;
}

std::string scan_form(const unsigned char* p, size_t n) {
    std::string utf8;
    // Bytes from 0x80 on that start no valid sequence become sequences of two or more bytes, so
    // the text can grow.
    utf8.reserve(n + n / 2);
    const unsigned char* e = p + n;
    bool compose = false;
    while (p < e) {
        size_t len = Utf8SequenceLength(p, e);
        if (len) {
            // Only characters from U+0300 on make the NFC pass run; text below that is returned as
            // built.
            if (*p >= 0xCC) compose = true;
            utf8.append(reinterpret_cast<const char*>(p), len);
            p += len;
        } else {
            // Each byte that starts no valid sequence is taken alone as a Windows-1252 character.
            AppendUtf8(utf8, Windows1252CodePoint(*p));
            ++p;
        }
    }
    if (!compose) return utf8;
    utf8proc_uint8_t* nfc = nullptr;
    utf8proc_ssize_t m =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     static_cast<utf8proc_ssize_t>(utf8.size()), &nfc,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // Running out of memory becomes std::bad_alloc, as other allocations do.
    if (m == UTF8PROC_ERROR_NOMEM) throw std::bad_alloc();
    if (m < 0) return utf8;  // cannot happen for valid UTF-8; keep the text as it is
    // utf8proc_map allocates the result with malloc; it is copied into `out` and then freed.
    std::string out(reinterpret_cast<const char*>(nfc), static_cast<size_t>(m));
    std::free(nfc);
    return out;
}

namespace {

// The class that the character's Unicode category gives.
CharClass category_class(uint32_t cp) {
    // Letters and all three kinds of marks make words, so combining accents stay within their
    // word; controls and the space, line and paragraph separators are blanks; all else, non-ASCII
    // digits included, is other.
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
            return WORD;
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return BLANK;
        default:
            return OTHER;
    }
}

// Classes of U+0080..U+00FF, looked up once: the acute accent sign joins
// words like a letter.
struct Latin1Classes {
    CharClass cls[128];
    Latin1Classes() {
        for (uint32_t cp = 0x80; cp < 0x100; ++cp) cls[cp - 0x80] = category_class(cp);
        // U+00B4 is a modifier symbol by category and would be other, so it is forced to a word
        // character.
        cls[0xB4 - 0x80] = WORD;
    }
};

}  // namespace

CharClass char_class(uint32_t cp) {
    // The ASCII table also makes digits and the apostrophe word characters, which their categories
    // would not.
    if (cp < 0x80) return kAscii.cls[cp];
    if (cp < 0x100) {
        // A function-local static is built once, on first use, and its initialization is
        // thread-safe.
        static const Latin1Classes latin1;
        return latin1.cls[cp - 0x80];
    }
    // Zero width space, word joiner and U+FEFF are format characters by category and would be
    // other; they are forced to blanks.
    if (cp == 0x200B || cp == 0x2060 || cp == 0xFEFF) return BLANK;
    return category_class(cp);
}

bool is_sign(uint32_t cp) {
    // Other numbers and all four symbol categories count; decimal digits, letter numbers and
    // punctuation do not.
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
        case UTF8PROC_CATEGORY_NO:
        case UTF8PROC_CATEGORY_SM:
        case UTF8PROC_CATEGORY_SC:
        case UTF8PROC_CATEGORY_SK:
        case UTF8PROC_CATEGORY_SO:
            return true;
        default:
            return false;
    }
}

const char* latex_special(uint32_t cp, bool figure) {
    switch (cp) {
        case '\\':
            // The empty group ends the command name, so a space after it is kept.
            return "\\textbackslash{}";
        case '{':
            return "\\{";
        case '}':
            return "\\}";
        case '$':
            return "\\$";
        case '&':
            return "\\&";
        case '%':
            return "\\%";
        // The default font encoding draws "\_" as a rule and "\^{}",
        // "\~{}" as accents; T1 has the characters themselves.
        case '_':
            return "{\\fontencoding{T1}\\selectfont \\_}";
        case '^':
            return "{\\fontencoding{T1}\\selectfont \\textasciicircum}";
        case '~':
            return "{\\fontencoding{T1}\\selectfont \\textasciitilde}";
        case '#':
            // In figure mode "#" stays bare here, so that the "#" rewrite of the whole text
            // escapes it once.
            return figure ? nullptr : "\\#";
        case '<':
            return "\\textless{}";
        case '>':
            return "\\textgreater{}";
        case '|':
            return "\\textbar{}";
        default:
            break;
    }
    // The table is in code point order.
    const T1Form* f = std::lower_bound(std::begin(T1_FORMS), std::end(T1_FORMS), cp,
                                       [](const T1Form& a, uint32_t c) { return a.cp < c; });
    // A character found in neither the switch nor the table gets null and is written as typed.
    return f != std::end(T1_FORMS) && f->cp == cp ? f->form : nullptr;
}

}  // namespace sheet
