#pragma once
// Names for assistive technology (screen readers, UI automation): a text
// field or box next to a label is announced by the label's text.
#include <wx/stattext.h>
#include <wx/window.h>

// Tells assistive technology that `label` names `control`: the control's
// accessible name becomes the label's text, and it is labelled by it.
void LabelControl(wxStaticText* label, wxWindow* control);

// Names a control that has no label beside it (a search field, a picture).
void NameControl(wxWindow* control, const wxString& name);

// The accessible name of a control, as assistive technology reads it.
wxString AccessibleName(wxWindow* control);
