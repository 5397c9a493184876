#include "Utilities/history.h"
#include <unordered_map>
#include <utility>
#include "Utilities/project.h"

namespace {

bool SameSettings(const SongOptions& a, const SongOptions& b) {
    return a.getTitle() == b.getTitle() && a.getKey() == b.getKey() &&
           a.getCopyright() == b.getCopyright() && a.getAuthors() == b.getAuthors() &&
           a.getScriptures() == b.getScriptures() && a.getLicensing() == b.getLicensing() &&
           a.getOnlyW() == b.getOnlyW() && a.getOnlyC() == b.getOnlyC() && a.getCh() == b.getCh() &&
           a.getTransposition() == b.getTransposition();
}

// Every option, as the project file holds it.
bool SameOptions(const SongbookOptions& a, const SongbookOptions& b) {
    return a.getName() == b.getName() && ProjectBytes(a, SongList()) == ProjectBytes(b, SongList());
}

// A copy that shares no buffer with the original.
wxString Own(const wxString& s) { return wxString(s.wc_str(), s.length()); }

}  // namespace

SongbookState CaptureState(const SongbookOptions& opts, const SongList& songs,
                           const SongbookState* previous) {
    std::unordered_map<const Song*, const SongbookState::Values*> before;
    std::unordered_map<const SongbookState::Values*, std::shared_ptr<const SongbookState::Values>>
        owned;
    if (previous)
        for (const auto& entry : previous->songs) {
            before[entry.song.get()] = entry.values.get();
            owned[entry.values.get()] = entry.values;
        }
    SongbookState state;
    state.options = opts;
    state.options.setName(Own(opts.getName()));
    state.songs.reserve(songs.size());
    for (const auto& song : songs) {
        const SongOptions blank;
        const SongOptions& settings = song->getOptions() ? *song->getOptions() : blank;
        std::shared_ptr<const SongbookState::Values> values;
        auto it = before.find(song.get());
        if (it != before.end()) {
            const SongbookState::Values& v = *it->second;
            if (v.title == song->getTitle() && v.author == song->getAuthor() &&
                v.text == song->getText() && SameSettings(v.settings, settings))
                values = owned[it->second];
        }
        if (!values) {
            auto fresh = std::make_shared<SongbookState::Values>();
            fresh->title = Own(song->getTitle());
            fresh->author = Own(song->getAuthor());
            fresh->text = Own(song->getText());
            fresh->settings = SongOptions(
                Own(settings.getTitle()), Own(settings.getKey()), Own(settings.getCopyright()),
                Own(settings.getAuthors()), Own(settings.getScriptures()),
                Own(settings.getLicensing()), settings.getOnlyW(), settings.getOnlyC(),
                settings.getCh(), settings.getTransposition());
            values = std::move(fresh);
        }
        state.songs.push_back({song, std::move(values)});
    }
    return state;
}

void RestoreState(const SongbookState& state, SongbookOptions& opts, SongList& songs) {
    opts = state.options;
    songs.clear();
    for (const auto& entry : state.songs) {
        Song& song = *entry.song;
        song.setTitle(entry.values->title);
        song.setAuthor(entry.values->author);
        song.setText(entry.values->text);
        if (song.getOptions())
            *song.getOptions() = entry.values->settings;
        else
            song.setOptions(std::make_shared<SongOptions>(entry.values->settings));
        songs.push_back(entry.song);
    }
}

bool SameState(const SongbookState& a, const SongbookState& b) {
    if (!SameOptions(a.options, b.options) || a.songs.size() != b.songs.size()) return false;
    for (size_t i = 0; i < a.songs.size(); ++i) {
        const auto &x = a.songs[i], &y = b.songs[i];
        if (x.song != y.song) return false;
        if (x.values == y.values) continue;
        if (x.values->title != y.values->title || x.values->author != y.values->author ||
            x.values->text != y.values->text ||
            !SameSettings(x.values->settings, y.values->settings))
            return false;
    }
    return true;
}

void History::Reset(const SongbookOptions& opts, const SongList& songs) {
    undo_.clear();
    redo_.clear();
    now_ = CaptureState(opts, songs);
    now_.id = next_++;
    saved_ = now_.id;
}

bool History::Record(const SongbookOptions& opts, const SongList& songs) {
    SongbookState state = CaptureState(opts, songs, &now_);
    if (SameState(state, now_)) return false;
    state.id = next_++;
    undo_.push_back(std::move(now_));
    if (undo_.size() > kDepth) undo_.pop_front();
    redo_.clear();
    now_ = std::move(state);
    return true;
}

bool History::Undo(SongbookOptions& opts, SongList& songs) {
    if (undo_.empty()) return false;
    redo_.push_back(std::move(now_));
    now_ = std::move(undo_.back());
    undo_.pop_back();
    RestoreState(now_, opts, songs);
    return true;
}

bool History::Redo(SongbookOptions& opts, SongList& songs) {
    if (redo_.empty()) return false;
    undo_.push_back(std::move(now_));
    now_ = std::move(redo_.back());
    redo_.pop_back();
    RestoreState(now_, opts, songs);
    return true;
}
