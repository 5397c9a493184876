#include "Utilities/projectsongs.h"

ProjectRead ForEachProjectSong(const std::string& bytes, SongbookOptions& opts,
                               const std::function<bool(const std::shared_ptr<Song>&)>& song,
                               int* errorLine) {
    ProjectReader reader(bytes);
    if (reader.ReadOptions(opts))
        while (auto next = reader.NextSong())
            if (!song(next)) break;
    const Error& e = reader.error();
    if (errorLine) *errorLine = e.line;
    return e ? ProjectRead::FormatError : ProjectRead::Ok;
}
