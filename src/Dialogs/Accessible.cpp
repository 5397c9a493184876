/*
 * Under GTK, sets the ATK name of a control, and the labelled-by and label-for relations, on the
 * widget that takes input and also on its outer widget, so both are announced by the label's text.
 * AccessibleName reads the name back from the inner widget. On other ports the three functions do
 * nothing and the name is empty.
 */
#include "Dialogs/Accessible.h"
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#ifdef __WXGTK__
namespace {

// The widget that takes the input: for a multi-line field the text view
// inside its scrolled window.
AtkObject* Accessible(wxWindow* w) {
    // The connect widget is the one that receives input, such as the text view inside a scrolled
    // window; the handle is used when there is none.
    GtkWidget* widget = w->GetConnectWidget();
    if (!widget) widget = static_cast<GtkWidget*>(w->GetHandle());
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

}  // namespace

void LabelControl(wxStaticText* label, wxWindow* control) {
    const wxString name = label->GetLabelText();
    const wxScopedCharBuffer utf8 = name.utf8_str();
    AtkObject* labelled = Accessible(control);
    if (!labelled) return;
    atk_object_set_name(labelled, utf8.data());
    // The outer widget of a multi-line field is named as well.
    if (auto* outer = static_cast<GtkWidget*>(control->GetHandle()))
        if (AtkObject* acc = gtk_widget_get_accessible(outer))
            if (acc != labelled) atk_object_set_name(acc, utf8.data());
    if (AtkObject* by = Accessible(label)) {
        // The relation is set in both directions, so assistive technology can go from the field to
        // its label and from the label back to the field.
        atk_object_add_relationship(labelled, ATK_RELATION_LABELLED_BY, by);
        atk_object_add_relationship(by, ATK_RELATION_LABEL_FOR, labelled);
    }
}

void NameControl(wxWindow* control, const wxString& name) {
    const wxScopedCharBuffer utf8 = name.utf8_str();
    if (AtkObject* acc = Accessible(control)) atk_object_set_name(acc, utf8.data());
    if (auto* outer = static_cast<GtkWidget*>(control->GetHandle()))
        if (AtkObject* acc = gtk_widget_get_accessible(outer))
            atk_object_set_name(acc, utf8.data());
}

wxString AccessibleName(wxWindow* control) {
    AtkObject* acc = Accessible(control);
    const char* name = acc ? atk_object_get_name(acc) : nullptr;
    // A control with no accessible object or no name gives an empty string.
    return name ? wxString::FromUTF8(name) : wxString();
}
#else
void LabelControl(wxStaticText*, wxWindow*) {}
void NameControl(wxWindow*, const wxString&) {}
wxString AccessibleName(wxWindow*) { return wxString(); }
#endif
