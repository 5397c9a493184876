#pragma once
// The records of the chord-sheet translation and of the chord figures.
// All of them are singly linked lists; new elements always go to the tail.

// One chord ('c') or word ('w') of a scanned line. Its text points into the
// scanned sheet, which lives as long as the token, and is not NUL-terminated.
struct token {
    const char* name;  // the matched text in its line
    token* next;
    int col;         // 1-based column (in characters) of the token's first character
    unsigned len;    // bytes of name
    unsigned chars;  // characters of name
    char type;
};

// One scanned input line.
struct line {
    token* tokens;  // null when the line has no token
    struct line* next;
    // The line's characters as scanned (between two line feeds in memory).
    // A translation keeps only these and scans the line again where it needs
    // its tokens, which are then not kept (tokens is null).
    const char* text;
    unsigned textlen;
    int line;                // the line's number
    int noWords;             // 1 when the line holds no word
    int noChords;            // 1 when the line holds no chord
    bool extended;           // scanned with extended chord names
    unsigned char notation;  // the note names it was scanned with (chordname::Notation)
};

// One transposition cache entry.
struct chordtr {
    char* source;
    char* dest;
    chordtr* next;
};

// One degree name of a dictionary entry ("1", "3b", "7").
struct interval {
    char* note_alt;
    interval* next;
};

// One chord dictionary entry: a chord-type name and its degrees.
struct chord {
    char* name;
    interval* int_list;
    chord* next;
};

// One distinct chord of a song and its fingering text.
struct chordint {
    char* name;
    char* fingerpos;
    chordint* next;
    // Playable diagrams: the drawing without its name ("\chord{t}{...}",
    // "\chord{7}{...}"), or null: "\chord{t}" and the fingering.
    char* diagram = nullptr;
    // Why the chord has no diagram (a ChordMissing), 0 when it has one.
    int missing = 0;
};

// Why a chord gets no diagram.
enum ChordMissing { HasDiagram = 0, UnknownType = 1, NoVoicing = 2, UnknownRoot = 3 };

// One spelled note of a chord.
struct note {
    char* note;
    struct note* next;
    int pitch;  // pitch class 0..11 of the note; -1 when it is no note
};
