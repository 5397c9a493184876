#pragma once
#include <memory>
#include <wx/string.h>
#include "Settings/SongbookOptions.h"

// One song of the list: title, author, chord sheet and its options record.
// The record is shared: a song settings dialog keeps it alive while it edits
// it, even after the song has left the list.
class Song {
public:
    Song(wxString inTitle, wxString inAuthor, wxString inText,
         std::shared_ptr<SongOptions> inOptions);
    virtual ~Song();

    wxString getTitle() const { return title; }
    wxString getAuthor() const { return author; }
    wxString getText() const { return text; }
    SongOptions* getOptions() const { return options.get(); }
    std::shared_ptr<SongOptions> getOptionsRef() const { return options; }

    void setTitle(wxString t) { title = t; }
    void setAuthor(wxString a) { author = a; }
    void setText(wxString t) { text = t; }
    // Takes ownership of a plain pointer (shared with later holders).
    void setOptions(SongOptions* o) { options.reset(o); }
    void setOptions(std::shared_ptr<SongOptions> o) { options = std::move(o); }

private:
    wxString title, author, text;
    std::shared_ptr<SongOptions> options;
};

#include <list>
// The songs of a project, in the order of the main window's list box.
using SongList = std::list<std::shared_ptr<Song>>;
