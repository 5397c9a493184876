/*
 * Builds per-song option records, whose four numbers default to -1 so each follows the songbook,
 * and the record a fresh songbook starts with.
 */
#include "Settings/SongbookOptions.h"

SongOptions::SongOptions() = default;

SongOptions::SongOptions(wxString t, wxString k, wxString copy, wxString aut, wxString scr,
                         wxString lic, int w, int c, int chv, int tr)
    : title(t),
      key(k),
      copyright(copy),
      authors(aut),
      scriptures(scr),
      licensing(lic),
      onlyW(w),
      onlyC(c),
      ch(chv),
      transposition(tr) {}

SongOptions::~SongOptions() = default;

// Lone chord lines are on (1) and the other numbers are 0; layout is left at its class default.
SongbookOptions FreshSongbookOptions() {
    SongbookOptions book;
    book.setCh(0);
    book.setOnlyC(1);
    book.setOnlyW(0);
    book.setName(wxT("songbook.tex"));
    book.setTransposition(0);
    book.setExtendedChords(false);
    book.setIndex(false);
    book.setPaper(Paper::Letter);
    book.setNoteNames(NoteNames::Letters);
    return book;
}
