#pragma once
#include <wx/string.h>

// The options of one song: the six header texts of its LaTeX song and four
// numbers, where -1 leaves the choice to the songbook.
class SongOptions {
public:
    SongOptions();
    SongOptions(wxString t, wxString k, wxString copy, wxString aut, wxString scr,
                wxString lic, int w, int c, int chv, int tr);
    virtual ~SongOptions();

    wxString getTitle() { return title; }
    wxString getKey() { return key; }
    wxString getCopyright() { return copyright; }
    wxString getAuthors() { return authors; }
    wxString getScriptures() { return scriptures; }
    wxString getLicensing() { return licensing; }
    int getOnlyW() { return onlyW; }
    int getOnlyC() { return onlyC; }
    int getCh() { return ch; }
    int getTransposition() { return transposition; }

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

// The options of the whole songbook; every song whose own value is -1
// follows them, and the name is the master document's file name.
class SongbookOptions {
public:
    int getOnlyW() const { return onlyW; }
    int getOnlyC() const { return onlyC; }
    int getCh() const { return ch; }
    int getTransposition() const { return transposition; }
    wxString getName() const { return name; }

    void setOnlyW(int val) { onlyW = val; }
    void setOnlyC(int val) { onlyC = val; }
    void setCh(int val) { ch = val; }
    void setName(wxString val) { name = val; }
    void setTransposition(int tr) { transposition = tr; }

private:
    int onlyW = 0;
    int onlyC = 0;
    int ch = 0;
    int transposition = 0;
    wxString name;
};
