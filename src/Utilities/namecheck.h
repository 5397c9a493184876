#pragma once
// What a build may write: the master document and the song files never
// replace a file that the build did not make.
#include <cstddef>
#include <functional>
#include <string>
#include "Settings/Songbook.h"
#include "Utilities/filenames.h"

// Checks, before anything is written, that the master document does not
// replace a file that the build did not make: the project file being built,
// the chord dictionary "chords.txt", a scratch or trace file, or a song file
// of the same build; and that no song file would replace the project file.
// Feed it every song, in build order.
class MasterNameCheck {
public:
    // `master` as MasterDocumentName gives it; `project` the project file's
    // path, or empty when there is none.
    MasterNameCheck(const std::string& master, const std::string& project);
    void AddSong(const Song& song);
    // Why the build may not write the master document, or empty.
    std::string Refusal() const;

private:
    std::string master_, project_;
    SongFileNames names_;
    size_t songs_ = 0, clash_ = 0;  // clash_: the song (from 1) whose file it is
    // The project file, and the first song (from 1) whose song file it is.
    bool projectExists_ = false;
    unsigned long long projectDev_ = 0, projectIno_ = 0;
    size_t projectSong_ = 0;
    std::string projectSongFile_;
};

// Why a single song file may not be written at `out` (a path of the
// working folder or elsewhere): it is the chord sheet `sheet` itself (also
// through a link), the chord dictionary "chords.txt", a scratch or trace
// file, or the folder's lock file ".cantorel.lock". Empty when it may.
std::string SongOutputRefusal(const std::string& out, const std::string& sheet);

// The songs of a build, one at a time and in order: a source calls the
// visitor for each song until it returns false. It may be gone through more
// than once, so that a build of a project file holds one song at a time.
using SongVisitor = std::function<bool(const Song&)>;
using SongSource = std::function<void(const SongVisitor&)>;
// The songs of a book as a source.
SongSource SongsOf(const Songbook& book);

// MasterNameCheck over every song.
std::string SongsRefusal(const BookSettings& book, const SongSource& songs,
                         const std::string& project);
std::string MasterNameRefusal(const Songbook& book, const std::string& project);
