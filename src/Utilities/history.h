#pragma once
// Undo and Redo of the songbook: the song list (which songs, in which order,
// each with its title, author, text and settings) and the songbook options,
// as whole states. A state keeps the song records themselves, so that what
// refers to a song (a settings dialog open on it) finds it again after an
// Undo; the values of a song are shared between states while they stay the
// same, so a long history of a large book costs little. GUI-free.
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>
#include "Settings/Song.h"
#include "Settings/SongbookOptions.h"

struct SongbookState {
    struct Values {
        wxString title, author, text;
        SongOptions settings;
    };
    struct Entry {
        std::shared_ptr<Song> song;
        std::shared_ptr<const Values> values;
    };
    SongbookOptions options;
    std::vector<Entry> songs;
    unsigned long id = 0;  // which state this is (see History)
};

// The state of `opts` and `songs`; values equal to those of the same song in
// `previous` are shared with it.
SongbookState CaptureState(const SongbookOptions& opts, const SongList& songs,
                           const SongbookState* previous = nullptr);
// Puts a state back: the list holds its songs in its order, each song record
// and its settings record get their values back.
void RestoreState(const SongbookState& state, SongbookOptions& opts, SongList& songs);
// Whether two states hold the same songs, values and options.
bool SameState(const SongbookState& a, const SongbookState& b);

class History {
public:
    // How many steps Undo can go back.
    static constexpr std::size_t kDepth = 200;

    // Forgets every step: `now` is the state, and it is the saved one.
    void Reset(const SongbookOptions& opts, const SongList& songs);
    // A change: the state before it becomes a step of Undo, Redo is
    // forgotten. False (nothing recorded) when nothing changed.
    bool Record(const SongbookOptions& opts, const SongList& songs);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Goes one step back (or forward) and puts that state into `opts` and
    // `songs`; false when there is none.
    bool Undo(SongbookOptions& opts, SongList& songs);
    bool Redo(SongbookOptions& opts, SongList& songs);
    // The state now is the one in the project file.
    void MarkSaved() { saved_ = now_.id; }
    // Whether the state now differs from the saved one (by its steps).
    bool Modified() const { return now_.id != saved_; }
    const SongbookState& Now() const { return now_; }

private:
    SongbookState now_;
    std::deque<SongbookState> undo_, redo_;
    unsigned long next_ = 1;
    unsigned long saved_ = 0;
};
