/*
 * Places controls at fixed pixel positions, growing each to at least its natural size. Controls
 * are grouped into rows by their given tops, and every row below a row that grew is moved down by
 * the total growth so far. SizeFixedDialog then enlarges the dialog until every child fits with a
 * margin. The remaining functions build controls with the style and sizes that PlaceFixed expects.
 */
#include "Dialogs/FixedLayout.h"
#include <algorithm>
#include <wx/toplevel.h>
#include "Text/text.h"

namespace {
const int kRowTolerance = 8;  // tops closer than this share a row
const int kMargin = 10;       // room kept right and below the last control
}  // namespace

int PlaceFixed(const std::vector<FixedSlot>& slots) {
    std::vector<FixedSlot> order(slots);
    // The stable sort keeps controls with equal tops in the order they were given.
    std::stable_sort(order.begin(), order.end(),
                     [](const FixedSlot& a, const FixedSlot& b) { return a.y < b.y; });
    int shift = 0;
    size_t i = 0;
    while (i < order.size()) {
        int rowTop = order[i].y;
        int givenBottom = 0, bottom = 0;
        // Row membership is measured from the row's first top on the given, unshifted positions.
        // Tops 0, 6 and 12 give one row of 0 and 6, and 12 starts the next row.
        for (; i < order.size() && order[i].y < rowTop + kRowTolerance; ++i) {
            const FixedSlot& s = order[i];
            wxSize best = s.window->GetBestSize();
            int w = s.width < 0 ? best.x : std::max(s.width, best.x);
            int h = s.height < 0 ? best.y : std::max(s.height, best.y);
            int top = s.y;
            // With a given height of 30 and a natural height of 20, the top moves down 5 and the
            // height becomes 20.
            if (s.centre && best.y < h) {
                top += (h - best.y) / 2;
                h = best.y;
            }
            s.window->SetSize(s.x, top + shift, w, h);
            givenBottom = std::max(givenBottom, s.y + (s.height < 0 ? best.y : s.height));
            bottom = std::max(bottom, top + h);
        }
        // The given height 20 at y 10 ends at 30; a natural height of 28 ends at 38, so every
        // later row moves down 8 more.
        shift += std::max(0, bottom - givenBottom);
    }
    return shift;
}

void SizeFixedDialog(wxWindow* dialog, int x, int y, int width, int height, int extraHeight) {
    dialog->SetSize(x, y, width, height + extraHeight);
    wxSize need(0, 0);
    for (wxWindow* child : dialog->GetChildren()) {
        wxRect r = child->GetRect();
        // GetRight is the last pixel, so adding 1 gives the width the child covers.
        need.x = std::max(need.x, r.GetRight() + 1 + kMargin);
        need.y = std::max(need.y, r.GetBottom() + 1 + kMargin);
    }
    wxSize client = dialog->GetClientSize();
    // The dialog only grows, and only when a child would stick out of it.
    if (need.x > client.x || need.y > client.y)
        dialog->SetClientSize(std::max(need.x, client.x), std::max(need.y, client.y));
    dialog->Centre(wxBOTH);
}

int AtoiLike(const wxString& text) {
    return ParseInt(std::wstring_view(text.wc_str(), text.length()));
}

wxArrayString TranspositionChoices() {
    wxArrayString items;
    for (int i = 0; i < 12; ++i) items.Add(wxString::Format("%i", i));
    return items;
}

wxStaticText* NewLabel(wxWindow* parent, int id, const wxString& text, const char* name) {
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, name);
}

wxCheckBox* NewCheck(wxWindow* parent, int id, const wxString& text, int width, const char* name,
                     long style) {
    return new wxCheckBox(parent, id, text, wxDefaultPosition, wxSize(width, -1), style,
                          wxDefaultValidator, name);
}

wxTextCtrl* NewField(wxWindow* parent, int id, int width, const char* name) {
    return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0,
                          wxDefaultValidator, name);
}

wxButton* NewButton(wxWindow* parent, int id, const wxString& text, int width, const char* name) {
    return new wxButton(parent, id, text, wxDefaultPosition, wxSize(width, -1), 0,
                        wxDefaultValidator, name);
}
