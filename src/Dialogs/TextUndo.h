#pragma once
// Undo and Redo of typing in a text field. The toolkit's multi-line fields
// keep no history of their own, so each field gets one: Ctrl+Z undoes the
// last step typed there, Ctrl+Shift+Z and Ctrl+Y do it again. Characters
// typed one after the other make one step up to the end of a word; a
// deletion, a paste or a value set by the program is a step of its own.
#include <cstddef>
#include <vector>
#include <wx/textctrl.h>

class TextUndo {
public:
    // How many steps a field keeps.
    static constexpr std::size_t kDepth = 100;

    // Follows `field` from now on, and takes its keys. Must go before the
    // field does.
    explicit TextUndo(wxTextCtrl* field);
    ~TextUndo();
    TextUndo(const TextUndo&) = delete;
    TextUndo& operator=(const TextUndo&) = delete;

    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Forgets every step: the field's value now is where Undo stops.
    void Reset();

private:
    enum class Kind { None, Insert, Delete, Other };
    void OnText(wxCommandEvent& event);
    void OnKey(wxKeyEvent& event);
    // Puts `value` into the field, the caret after what it changed.
    void Put(const wxString& value);

    wxTextCtrl* field_;
    std::vector<wxString> undo_, redo_;
    wxString now_;
    Kind last_ = Kind::None;
    long end_ = 0;  // where the last typed step ended
    bool putting_ = false;
};
