#include "Utilities/projectsongs.h"
#include <vector>
#include "Utilities/utils.h"

namespace {

// One line of the file: its text [begin, end) and where the next one starts.
// Lines end at CR LF, LF or a lone CR; a last line without terminator counts
// when it is not empty.
struct LineSpan {
    size_t begin = 0, end = 0, next = 0;
};

bool NextLine(const std::string& bytes, size_t pos, LineSpan* line) {
    const size_t n = bytes.size();
    if (pos >= n) return false;
    size_t i = pos;
    while (i < n && bytes[i] != '\n' && bytes[i] != '\r') ++i;
    line->begin = pos;
    line->end = i;
    line->next = i == n ? n : (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? i + 2 : i + 1;
    return true;
}

bool LineIs(const std::string& bytes, const LineSpan& line, const char* text) {
    return bytes.compare(line.begin, line.end - line.begin, text) == 0;
}

// Whether a slice that holds whole lines is valid UTF-8: decoded as UTF-8 a
// slice with bytes above 0x7F gives fewer characters than bytes; decoded as
// Windows-1252 (the fallback for invalid UTF-8) exactly as many.
bool SliceIsUtf8(const std::string& slice) {
    for (unsigned char c : slice)
        if (c >= 0x80) return DecodeFileBytes(slice).size() < slice.size();
    return true;
}

// Whether the whole file is UTF-8, checked slice by slice: a UTF-8 sequence
// never spans a line end.
bool FileIsUtf8(const std::string& bytes) {
    const size_t chunk = 1 << 16;
    size_t start = 0;
    LineSpan line;
    for (size_t pos = 0; NextLine(bytes, pos, &line); pos = line.next) {
        if (line.next - start >= chunk || line.next == bytes.size()) {
            if (!SliceIsUtf8(bytes.substr(start, line.next - start))) return false;
            start = line.next;
        }
    }
    return true;
}

// A slice of a Windows-1252 file as UTF-8, so that it decodes to the same
// characters as the whole file does.
std::string Windows1252ToUtf8(const std::string& slice) {
    static const std::vector<std::string> high = [] {
        std::vector<std::string> table;
        for (int c = 0x80; c < 0x100; ++c)  // a lone high byte is not UTF-8
            table.push_back(ToUtf8(wxString(DecodeFileBytes(std::string(1, static_cast<char>(c))))));
        return table;
    }();
    std::string out;
    out.reserve(slice.size() + slice.size() / 8);
    for (unsigned char c : slice) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += high[c - 0x80];
    }
    return out;
}

}  // namespace

// Each song record is read by ReadProjectBytes itself, from a small project
// made of the file's header, the record and, when the file goes on after it,
// "PROJECT_END"; its error line is moved back to the place in the file.
ProjectRead ForEachProjectSong(const std::string& bytes, SongbookOptions& opts,
                               const std::function<bool(const std::shared_ptr<Song>&)>& song,
                               int* errorLine) {
    if (errorLine) *errorLine = 0;
    const bool utf8 = FileIsUtf8(bytes);
    auto asRead = [utf8](const std::string& slice) {
        return utf8 ? slice : Windows1252ToUtf8(slice);
    };

    LineSpan line;
    size_t pos = 0, index = 0;
    for (; index < 8 && NextLine(bytes, pos, &line); ++index) pos = line.next;
    const std::string header = asRead(bytes.substr(0, pos));
    SongList songs;
    ProjectRead result = ReadProjectBytes(header, opts, songs, errorLine);
    if (result != ProjectRead::Ok) return result;

    while (NextLine(bytes, pos, &line)) {
        if (LineIs(bytes, line, "PROJECT_END")) return ProjectRead::Ok;
        if (!LineIs(bytes, line, "SONG_BEGIN")) {
            if (errorLine) *errorLine = static_cast<int>(index + 1);
            return ProjectRead::FormatError;
        }
        // The record: "SONG_BEGIN", 15 more lines, then the text up to the
        // first line that is exactly "SONG_END", or to the end of the file.
        const size_t begin = pos, first = index;
        bool ended = false;
        for (size_t k = 0; NextLine(bytes, pos, &line); ++k) {
            pos = line.next;
            ++index;
            if (k >= 16 && LineIs(bytes, line, "SONG_END")) {
                ended = true;
                break;
            }
        }
        std::string record = header + asRead(bytes.substr(begin, pos - begin));
        if (ended && pos < bytes.size()) record += "PROJECT_END\n";
        int line8 = 0;
        songs.clear();
        result = ReadProjectBytes(record, opts, songs, &line8);
        if (result != ProjectRead::Ok) {
            if (errorLine) *errorLine = static_cast<int>(first) + line8 - 8;
            return result;
        }
        for (const auto& s : songs)
            if (!song(s)) return ProjectRead::Ok;
        if (!ended) return ProjectRead::Ok;
    }
    return ProjectRead::Ok;
}
