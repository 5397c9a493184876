/*
 * Reads the settings, then hands each song in turn to the callback through one reused Song until
 * it returns false.
 */
#include "Utilities/projectsongs.h"

Error ForEachProjectSong(const std::string& bytes, BookSettings& settings,
                         const std::function<bool(Song&)>& song) {
    ProjectReader reader(bytes);
    if (reader.ReadSettings(settings)) {
        Song next;
        while (reader.NextSong(next))
            if (!song(next)) break;
    }
    return reader.error();
}
