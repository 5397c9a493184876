/*
 * Keeps the songbook's undo history as whole states. Reset starts it; Record captures the book
 * and, when SameState finds a change, pushes the old current state onto the undo deque; Undo and
 * Redo move the current state between the two deques and write it back with RestoreState. Each
 * recorded state gets a fresh id from next_, and Undo and Redo keep the ids, so going back to the
 * saved state makes Modified false again.
 */
#include "Utilities/history.h"
#include <utility>

SongbookState CaptureState(const Songbook& book, const SongbookState* previous) {
    SongbookState state;
    state.settings = book.settings;
    state.songs.reserve(book.songs.size());
    for (size_t i = 0; i < book.songs.size(); ++i) {
        const Song& song = book.songs[i];
        std::shared_ptr<const Song> kept;
        // A song that stayed as it was is found at its place, or one place
        // off when a song was added, removed or moved before it.
        if (previous) {
            const auto& before = previous->songs;
            // When i is 0, i - 1 wraps to the largest size_t and fails the bound test below, so
            // the first song checks only places 0 and 1.
            for (size_t at : {i, i - 1, i + 1})
                if (at < before.size() && *before[at] == song) {
                    kept = before[at];
                    break;
                }
        }
        state.songs.push_back(kept ? std::move(kept) : std::make_shared<const Song>(song));
    }
    return state;
}

void RestoreState(const SongbookState& state, Songbook& book) {
    book.settings = state.settings;
    book.songs.clear();
    book.songs.reserve(state.songs.size());
    for (const auto& song : state.songs) book.songs.push_back(*song);
}

bool SameState(const SongbookState& a, const SongbookState& b) {
    if (a.settings != b.settings || a.songs.size() != b.songs.size()) return false;
    for (size_t i = 0; i < a.songs.size(); ++i)
        if (a.songs[i] != b.songs[i] && *a.songs[i] != *b.songs[i]) return false;
    return true;
}

void History::Reset(const Songbook& book) {
    undo_.clear();
    redo_.clear();
    now_ = CaptureState(book);
    now_.id = next_++;
    saved_ = now_.id;
}

bool History::Record(const Songbook& book) {
    SongbookState state = CaptureState(book, &now_);
    if (SameState(state, now_)) return false;
    state.id = next_++;
    undo_.push_back(std::move(now_));
    // Beyond kDepth steps the oldest is dropped, so Undo cannot reach past it.
    if (undo_.size() > kDepth) undo_.pop_front();
    redo_.clear();
    now_ = std::move(state);
    return true;
}

bool History::Undo(Songbook& book) {
    if (undo_.empty()) return false;
    redo_.push_back(std::move(now_));
    now_ = std::move(undo_.back());
    undo_.pop_back();
    RestoreState(now_, book);
    return true;
}

bool History::Redo(Songbook& book) {
    if (redo_.empty()) return false;
    undo_.push_back(std::move(now_));
    now_ = std::move(redo_.back());
    redo_.pop_back();
    RestoreState(now_, book);
    return true;
}
