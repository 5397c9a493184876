/*
 * Compares songbook values field by field, and resolves a song's options against its book: the
 * song's own switches win, and the book fills the rest.
 */
#include "Settings/Songbook.h"

#include <tuple>

// Every setting goes through std::tie except toKey, so two values that differ only in toKey
// compare equal.
bool BookSettings::operator==(const BookSettings& o) const {
    return std::tie(textLines, chordLines, figures, transposition, name, extended, index, paper,
                    notes, layout, diagrams, spelling, printNotes, capoSounding) ==
           std::tie(o.textLines, o.chordLines, o.figures, o.transposition, o.name, o.extended,
                    o.index, o.paper, o.notes, o.layout, o.diagrams, o.spelling, o.printNotes,
                    o.capoSounding);
}

// Starts from the blank defaults and turns on only what a fresh book changes; figures, index,
// paper, diagrams, printed names and capo chords keep those defaults.
BookSettings FreshBookSettings() {
    BookSettings book;
    book.textLines = true;
    book.chordLines = true;
    book.name = "songbook.tex";
    book.extended = true;
    book.layout = true;
    book.spelling = Spelling::Key;
    book.notes = NoteNames::Auto;
    return book;
}

bool SongHeader::operator==(const SongHeader& o) const {
    return std::tie(title, key, copyright, authors, scriptures, licensing) ==
           std::tie(o.title, o.key, o.copyright, o.authors, o.scriptures, o.licensing);
}

bool Song::operator==(const Song& o) const {
    return std::tie(title, author, sheet, header, textLines, chordLines, figures, transposition,
                    capo, notes, printNotes) ==
           std::tie(o.title, o.author, o.sheet, o.header, o.textLines, o.chordLines, o.figures,
                    o.transposition, o.capo, o.notes, o.printNotes);
}

// An unset song switch takes the book's value: with no transposition of its own, a song in a book
// transposed by 2 gets 2, while one set to 0 stays 0. Layout, diagrams, spelling and capo chords
// come from the book alone.
EffectiveOptions ResolveOptions(const Song& song, const BookSettings& book) {
    EffectiveOptions e;
    e.textLines = song.textLines.value_or(book.textLines);
    e.chordLines = song.chordLines.value_or(book.chordLines);
    e.figures = song.figures.value_or(book.figures);
    e.transposition = song.transposition.value_or(book.transposition);
    e.extended = book.extended;
    e.notes = song.notes.value_or(book.notes);
    e.layout = book.layout;
    e.diagrams = book.diagrams;
    e.spelling = book.spelling;
    e.printNotes = song.printNotes.value_or(book.printNotes);
    e.capoSounding = book.capoSounding;
    e.capo = song.capo.value_or(0);
    e.key = song.header.key;
    return e;
}
