#pragma once
// A project file read one song at a time, for builds of projects too large to
// hold whole: the same songs, options and error as LoadProjectBytes, but
// only one song is in memory at a time.
#include <functional>
#include <string>
#include "Utilities/project.h"

// Calls `song` for each song of the project file `bytes`, in order, and sets
// `settings` from its header. `song` returns false to stop reading early
// (without an error). A song whose record turns out to be broken is not
// passed on; the format error comes back with its line.
Error ForEachProjectSong(const std::string& bytes, BookSettings& settings,
                         const std::function<bool(Song&)>& song);
