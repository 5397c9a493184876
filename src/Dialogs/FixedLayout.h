#pragma once
// Fixed-pixel placement of a dialog's controls that still keeps every
// control readable: a control that needs more room than its given size
// (GTK widgets are often taller than the classic sizes) gets its natural
// size, and the rows below it move down so that nothing overlaps.
#include <wx/wx.h>
#include <vector>

struct FixedSlot {
    wxWindow* window;
    int x, y, width, height;  // -1 width or height: the natural size
    // Check boxes: the natural height, centred in the given one, so that
    // boxes whose given heights overlap do not overlap on screen.
    bool centre = false;
};

// Places the controls and returns how many pixels the rows grew in total.
// Controls whose tops lie within a few pixels of each other form one row.
int PlaceFixed(const std::vector<FixedSlot>& slots);

// Sets the dialog's position and size, grown by `extraHeight` and widened
// if a control would stick out, then centres it on the screen.
void SizeFixedDialog(wxWindow* dialog, int x, int y, int width, int height, int extraHeight);

// atoi: leading blanks, an optional sign and the digits up to the first other
// character; 0 without digits. Values beyond int are clamped.
int AtoiLike(const wxString& text);

// The list items of a transposition box: "0" to "11".
wxArrayString TranspositionChoices();

// Controls of the fixed-layout dialogs: style 0, default validator, the
// given width and their natural height; PlaceFixed places them.
wxStaticText* NewLabel(wxWindow* parent, int id, const wxString& text, const char* name);
wxCheckBox* NewCheck(wxWindow* parent, int id, const wxString& text, int width, const char* name,
                     long style = 0);
wxButton* NewButton(wxWindow* parent, int id, const wxString& text, int width, const char* name);
// A one-line text field: a long value stays on its line and scrolls.
wxTextCtrl* NewField(wxWindow* parent, int id, int width, const char* name);
