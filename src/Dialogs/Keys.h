#pragma once
// The keyboard of the program's windows: Tab and Shift+Tab walk the controls
// in the order they stand on screen, and a dialog takes Escape and Enter as
// every dialog does.
#include <vector>
#include <wx/wx.h>

// Orders the keyboard traversal of `parent`'s children as they stand on
// screen: row by row from top to bottom, left to right within a row. Two
// controls share a row when the middle of one lies within the height of the
// other (a label beside its field, buttons side by side).
void TabInScreenOrder(wxWindow* parent);

// The controls that Tab reaches in `top`, in traversal order: the children
// in their order, panels and toolbars entered, only controls that are shown,
// enabled and take the keyboard focus. Windows of their own are left out.
std::vector<wxWindow*> TabChain(wxWindow* top);

// Moves the keyboard focus from `from` (or the control that holds it) to the
// next control of `top`'s chain, or the previous one, going round at the
// ends. False when `from` is not in the chain: nothing moved.
bool MoveTabFocus(wxWindow* top, wxWindow* from, bool forward);

// The keys of a dialog: Escape does what the close box does; Enter does
// what `ok` does (null: the dialog has no such button), except on another
// button, which Enter presses itself; Tab and Shift+Tab walk the controls in
// screen order. The order is taken again whenever the dialog is shown, so
// controls added after this call fall into place too.
void DialogKeys(wxTopLevelWindow* dialog, wxButton* ok);

// Tab and Shift+Tab across the whole of a main window, toolbar included,
// in the order of TabChain.
void WindowTabKeys(wxTopLevelWindow* window);
