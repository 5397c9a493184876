#include "Utilities/projectsongs.h"

Error ForEachProjectSong(const std::string& bytes, SongbookOptions& opts,
                         const std::function<bool(const std::shared_ptr<Song>&)>& song) {
    ProjectReader reader(bytes);
    if (reader.ReadOptions(opts))
        while (auto next = reader.NextSong())
            if (!song(next)) break;
    return reader.error();
}
