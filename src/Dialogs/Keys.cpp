/*
 * Handles keyboard traversal of windows and dialogs. TabInScreenOrder rebuilds the native tab
 * order from the children's positions, grouping them into rows and then sorting left to right. Tab
 * and Shift+Tab are caught in a char hook and sent to MoveTabFocus, which steps through the chain
 * that Collect builds. DialogKeys adds Escape to close and Enter to press the given OK button, and
 * it reorders the controls again each time the dialog is shown.
 */
#include "Dialogs/Keys.h"
#include <algorithm>
#include <wx/toolbar.h>

namespace {

bool SameRow(const wxRect& a, const wxRect& b) {
    // Either middle lying within the other's height is enough: a label at y 5, height 15, has its
    // middle at 12, inside a field spanning 0 to 24.
    const int middleA = a.y + a.height / 2, middleB = b.y + b.height / 2;
    return (middleA >= b.y && middleA <= b.GetBottom()) ||
           (middleB >= a.y && middleB <= a.GetBottom());
}

bool Container(wxWindow* w) { return dynamic_cast<wxPanel*>(w) || dynamic_cast<wxToolBar*>(w); }

void Collect(wxWindow* parent, std::vector<wxWindow*>* chain) {
    for (wxWindow* w : parent->GetChildren()) {
        // Windows of their own, menu bars, and hidden or disabled controls are never reached by
        // Tab.
        if (w->IsTopLevel() || dynamic_cast<wxMenuBar*>(w) || !w->IsShown() || !w->IsEnabled())
            continue;
        // An empty panel or toolbar is treated as a control and joins the chain only if it takes
        // focus.
        if (Container(w) && !w->GetChildren().empty())
            Collect(w, chain);
        else if (w->AcceptsFocusFromKeyboard())
            chain->push_back(w);
    }
}

bool PlainKey(const wxKeyEvent& key) {
    return !key.ControlDown() && !key.AltDown() && !key.MetaDown();
}

// Tab and Shift+Tab of `top`; false when the key is not one of them or the
// focus is elsewhere.
bool HandleTab(wxTopLevelWindow* top, const wxKeyEvent& key) {
    if (key.GetKeyCode() != WXK_TAB || !PlainKey(key)) return false;
    return MoveTabFocus(top, wxWindow::FindFocus(), !key.ShiftDown());
}

}  // namespace

void TabInScreenOrder(wxWindow* parent) {
    std::vector<wxWindow*> kids;
    for (wxWindow* w : parent->GetChildren())
        if (!w->IsTopLevel()) kids.push_back(w);
    if (kids.size() < 2) return;
    // Rows first, by their topmost control, then left to right.
    std::stable_sort(kids.begin(), kids.end(),
                     [](wxWindow* a, wxWindow* b) { return a->GetRect().y < b->GetRect().y; });
    std::vector<std::vector<wxWindow*>> rows;
    for (wxWindow* w : kids) {
        // Each control is compared with the row's first control, not its last, so a run of
        // overlapping controls cannot drift down into one long row.
        if (!rows.empty() && SameRow(rows.back().front()->GetRect(), w->GetRect()))
            rows.back().push_back(w);
        else
            rows.push_back({w});
    }
    std::vector<wxWindow*> order;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](wxWindow* a, wxWindow* b) { return a->GetRect().x < b->GetRect().x; });
        order.insert(order.end(), row.begin(), row.end());
    }
    // Moving each control after its predecessor builds the whole chain in the sorted order.
    for (size_t i = 1; i < order.size(); ++i) order[i]->MoveAfterInTabOrder(order[i - 1]);
}

std::vector<wxWindow*> TabChain(wxWindow* top) {
    std::vector<wxWindow*> chain;
    Collect(top, &chain);
    return chain;
}

bool MoveTabFocus(wxWindow* top, wxWindow* from, bool forward) {
    const std::vector<wxWindow*> chain = TabChain(top);
    // The focus may sit in a part of a control (the entry of a combo box).
    for (wxWindow* w = from; w && w != top; w = w->GetParent()) {
        auto at = std::find(chain.begin(), chain.end(), w);
        if (at == chain.end()) continue;
        const size_t n = chain.size(), i = static_cast<size_t>(at - chain.begin());
        // The index wraps at both ends: with five controls, backward from 0 gives (0 + 4) % 5 = 4.
        chain[forward ? (i + 1) % n : (i + n - 1) % n]->SetFocus();
        return true;
    }
    return false;
}

void DialogKeys(wxTopLevelWindow* dialog, wxButton* ok) {
    TabInScreenOrder(dialog);
    if (ok) ok->SetDefault();
    // The order is rebuilt on showing, so it covers controls added or moved after this call.
    dialog->Bind(wxEVT_SHOW, [dialog](wxShowEvent& show) {
        if (show.IsShown()) TabInScreenOrder(dialog);
        show.Skip();
    });
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog, ok](wxKeyEvent& key) {
        const int code = key.GetKeyCode();
        // Shift+Escape is not taken and is passed on like any other key.
        if (code == WXK_ESCAPE && PlainKey(key) && !key.ShiftDown()) {
            dialog->Close();
            return;
        }
        if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && PlainKey(key) && ok) {
            wxWindow* focus = wxWindow::FindFocus();
            auto* button = dynamic_cast<wxButton*>(focus);
            auto* text = dynamic_cast<wxTextCtrl*>(focus);
            // A focused button other than OK, or a multi-line text field, keeps its own Enter.
            const bool ownEnter = (button && button != ok) || (text && text->IsMultiLine());
            if (!ownEnter) {
                // When OK is disabled, Enter is still consumed and does nothing.
                if (ok->IsEnabled()) {
                    wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
                    click.SetEventObject(ok);
                    // The click is processed at once through OK's handler, just as a mouse press
                    // would be.
                    ok->GetEventHandler()->ProcessEvent(click);
                }
                return;
            }
        }
        // Keys that are not taken here are skipped on to the normal handling.
        if (HandleTab(dialog, key)) return;
        key.Skip();
    });
}

void WindowTabKeys(wxTopLevelWindow* window) {
    window->Bind(wxEVT_CHAR_HOOK, [window](wxKeyEvent& key) {
        if (HandleTab(window, key)) return;
        key.Skip();
    });
}
