#pragma once
// Undo and Redo of the songbook: its songs (which songs, in which order,
// each with all its values) and its settings, as whole states. A song that
// stays the same from one state to the next is shared between them, so a
// long history of a large book costs little. GUI-free.
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>
#include "Settings/Songbook.h"

struct SongbookState {
    BookSettings settings;
    std::vector<std::shared_ptr<const Song>> songs;
    unsigned long id = 0;  // which state this is (see History)
};

// The state of `book`; songs equal to those of `previous` at the same place
// (or one place off) are shared with it.
SongbookState CaptureState(const Songbook& book, const SongbookState* previous = nullptr);
// Puts a state back into `book`.
void RestoreState(const SongbookState& state, Songbook& book);
// Whether two states hold the same songs and settings.
bool SameState(const SongbookState& a, const SongbookState& b);

class History {
public:
    // How many steps Undo can go back.
    static constexpr std::size_t kDepth = 200;

    // Forgets every step: `now` is the state, and it is the saved one.
    void Reset(const Songbook& book);
    // A change: the state before it becomes a step of Undo, Redo is
    // forgotten. False (nothing recorded) when nothing changed.
    bool Record(const Songbook& book);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Goes one step back (or forward) and puts that state into `book`;
    // false when there is none.
    bool Undo(Songbook& book);
    bool Redo(Songbook& book);
    // The state now is the one in the project file.
    void MarkSaved() { saved_ = now_.id; }
    // No state is the one in the project file (a songbook brought back from
    // a copy of unsaved work).
    void MarkUnsaved() { saved_ = 0; }
    // Whether the state now differs from the saved one (by its steps).
    bool Modified() const { return now_.id != saved_; }
    const SongbookState& Now() const { return now_; }

private:
    SongbookState now_;
    std::deque<SongbookState> undo_, redo_;
    unsigned long next_ = 1;
    unsigned long saved_ = 0;
};
