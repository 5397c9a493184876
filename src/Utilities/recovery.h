#pragma once
// Recovery copies of the songbook. Before the window throws away a song list
// or songbook options that changed since they were last saved or opened
// (closing, "Open", "Clear"), it writes them with the project writer into the
// user's state folder, where "Open" can bring them back. GUI-free.
#include <cstddef>
#include <ctime>
#include <string>
#include "Settings/Songbook.h"
#include "Text/error.h"

namespace recovery {

// How many recovery files are kept: the newest.
constexpr std::size_t kKept = 20;

// $XDG_STATE_HOME/cantorel/recovered, or ~/.local/state/cantorel/recovered
// when XDG_STATE_HOME is unset, empty or not an absolute path.
std::string Folder();

// Writes the songbook into `folder` (made when missing) as
// "YYYY-MM-DD_HH-MM-SS.ctp" of the local time `when`; when that name is taken
// the next free second is used, so names stay unique and in time order. Values
// that the project writer refuses are written as MakeWritable leaves them.
// Then only the kKept newest recovery files stay (the new one among them, and
// no file of another name is touched). The new file's path goes to *path;
// on failure the error says why, about the folder or the file.
Error Save(const Songbook& book, const std::string& folder, std::time_t when,
           std::string* path = nullptr);

// Save into Folder() at the current time. A failure is also written to
// standard error.
Error SaveNow(const Songbook& book);

// Makes a songbook writable by the project writer, changing as little as
// possible: every line break (CR LF, CR or LF) of a one-line value becomes a
// blank, and a song text line that is exactly "SONG_END" gets a blank after
// it.
void MakeWritable(Songbook& book);

}  // namespace recovery
