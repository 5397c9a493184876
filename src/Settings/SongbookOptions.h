#pragma once
#include <wx/string.h>
#include "Settings/Diagrams.h"

// The options of one song: the six header texts of its LaTeX song and four
// numbers, where -1 leaves the choice to the songbook.
class SongOptions {
public:
    SongOptions();
    SongOptions(wxString t, wxString k, wxString copy, wxString aut, wxString scr, wxString lic,
                int w, int c, int chv, int tr);
    virtual ~SongOptions();

    wxString getTitle() const { return title; }
    wxString getKey() const { return key; }
    wxString getCopyright() const { return copyright; }
    wxString getAuthors() const { return authors; }
    wxString getScriptures() const { return scriptures; }
    wxString getLicensing() const { return licensing; }
    int getOnlyW() const { return onlyW; }
    int getOnlyC() const { return onlyC; }
    int getCh() const { return ch; }
    int getTransposition() const { return transposition; }

    void setTitle(wxString t) { title = t; }
    void setKey(wxString k) { key = k; }
    void setCopyright(wxString copy) { copyright = copy; }
    void setAuthors(wxString aut) { authors = aut; }
    void setScriptures(wxString scr) { scriptures = scr; }
    void setLicensing(wxString lic) { licensing = lic; }
    void setOnlyW(int val) { onlyW = val; }
    void setOnlyC(int val) { onlyC = val; }
    void setCh(int val) { ch = val; }
    void setTransposition(int tr) { transposition = tr; }

private:
    wxString title, key, copyright, authors, scriptures, licensing;
    int onlyW = -1;
    int onlyC = -1;
    int ch = -1;
    int transposition = -1;
};

// Paper of the printed book; Letter is the package's own default.
enum class Paper { Letter, A4, A5 };

// The note names the chord sheets write: "C D E" (the letters), "Do Re Mi"
// (solfège), "C D E H" (German: "H" is B, "B" is B flat).
enum class NoteNames { Letters, Solfege, German };

// The options of the whole songbook; every song whose own value is -1
// follows them, and the name is the master document's file name.
// The extended chord names, the index and the paper apply to the whole
// book only; a fresh songbook has them off and on Letter.
// A default-constructed record is blank (numbers 0, no name), for readers
// that fill every value; a songbook that the user starts afresh begins with
// FreshSongbookOptions().
class SongbookOptions {
public:
    int getOnlyW() const { return onlyW; }
    int getOnlyC() const { return onlyC; }
    int getCh() const { return ch; }
    int getTransposition() const { return transposition; }
    wxString getName() const { return name; }
    bool getExtendedChords() const { return extendedChords; }
    bool getIndex() const { return index; }
    Paper getPaper() const { return paper; }
    NoteNames getNoteNames() const { return noteNames; }
    bool getLayout() const { return layout; }
    Diagrams getDiagrams() const { return diagrams; }

    void setOnlyW(int val) { onlyW = val; }
    void setOnlyC(int val) { onlyC = val; }
    void setCh(int val) { ch = val; }
    void setName(wxString val) { name = val; }
    void setTransposition(int tr) { transposition = tr; }
    void setExtendedChords(bool on) { extendedChords = on; }
    void setIndex(bool on) { index = on; }
    void setPaper(Paper p) { paper = p; }
    void setNoteNames(NoteNames n) { noteNames = n; }
    void setLayout(bool on) { layout = on; }
    void setDiagrams(Diagrams d) { diagrams = d; }

private:
    int onlyW = 0;
    int onlyC = 0;
    int ch = 0;
    int transposition = 0;
    wxString name;
    bool extendedChords = false;
    bool index = false;
    Paper paper = Paper::Letter;
    NoteNames noteNames = NoteNames::Letters;
    // Layout as written: columns as an editor shows them, chords inside
    // words, verses, labels, marks and tablature.
    bool layout = false;
    Diagrams diagrams = Diagrams::Specified;
};

// The values of a songbook started afresh (the window at start, a project
// that `cantorel-cli import` creates): chord figures off, lone chord lines
// on, lone text lines off, no transposition, the master document
// "songbook.tex", extended chord names and the index off, Letter paper,
// the letters "C D E".
SongbookOptions FreshSongbookOptions();
