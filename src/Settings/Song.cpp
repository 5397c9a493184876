/*
 * Builds a song, taking its shared options record by moving the pointer in.
 */
#include "Settings/Song.h"

Song::Song(wxString inTitle, wxString inAuthor, wxString inText,
           std::shared_ptr<SongOptions> inOptions)
    : title(inTitle), author(inAuthor), text(inText), options(std::move(inOptions)) {}

Song::~Song() = default;
