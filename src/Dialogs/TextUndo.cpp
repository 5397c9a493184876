#include "Dialogs/TextUndo.h"
#include <algorithm>
#include <wx/event.h>

namespace {

// Where `a` and `b` differ: the length of their common start and of their
// common end (not overlapping it).
void Differ(const wxString& a, const wxString& b, size_t* start, size_t* end) {
    const size_t most = std::min(a.length(), b.length());
    size_t s = 0;
    while (s < most && a[s] == b[s]) ++s;
    size_t e = 0;
    while (e < most - s && a[a.length() - 1 - e] == b[b.length() - 1 - e]) ++e;
    *start = s;
    *end = e;
}

bool Blank(wxUniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

TextUndo::TextUndo(wxTextCtrl* field) : field_(field), now_(field->GetValue()) {
    field_->Bind(wxEVT_TEXT, &TextUndo::OnText, this);
    field_->Bind(wxEVT_KEY_DOWN, &TextUndo::OnKey, this);
}

TextUndo::~TextUndo() {
    field_->Unbind(wxEVT_TEXT, &TextUndo::OnText, this);
    field_->Unbind(wxEVT_KEY_DOWN, &TextUndo::OnKey, this);
}

void TextUndo::Reset() {
    undo_.clear();
    redo_.clear();
    now_ = field_->GetValue();
    last_ = Kind::None;
}

void TextUndo::OnText(wxCommandEvent& event) {
    event.Skip();
    const wxString value = field_->GetValue();
    if (value == now_) return;
    if (putting_) {
        now_ = value;
        return;
    }
    size_t start = 0, end = 0;
    Differ(now_, value, &start, &end);
    const size_t removed = now_.length() - start - end;
    const size_t inserted = value.length() - start - end;
    Kind kind = Kind::Other;
    if (removed == 0 && inserted == 1)
        kind = Kind::Insert;
    else if (removed == 1 && inserted == 0)
        kind = Kind::Delete;
    const long at = static_cast<long>(start);
    // Typing on where the last step ended goes on with it, until a word
    // ends; Backspace and Delete in a row are one step too.
    bool goesOn = false;
    if (kind == Kind::Insert && last_ == Kind::Insert && at == end_)
        goesOn = !(Blank(value[start]) && start > 0 && !Blank(value[start - 1]));
    else if (kind == Kind::Delete && last_ == Kind::Delete)
        goesOn = at == end_ || at + 1 == end_;
    if (!goesOn) {
        undo_.push_back(now_);
        if (undo_.size() > kDepth) undo_.erase(undo_.begin());
    }
    redo_.clear();
    now_ = value;
    last_ = kind;
    end_ = at + static_cast<long>(inserted);
}

void TextUndo::Put(const wxString& value) {
    size_t start = 0, end = 0;
    Differ(now_, value, &start, &end);
    putting_ = true;
    field_->SetValue(value);  // others hear of the change as of typing
    putting_ = false;
    now_ = value;
    last_ = Kind::None;
    field_->SetInsertionPoint(static_cast<long>(value.length() - end));
}

bool TextUndo::Undo() {
    if (undo_.empty()) return false;
    redo_.push_back(now_);
    const wxString value = undo_.back();
    undo_.pop_back();
    Put(value);
    return true;
}

bool TextUndo::Redo() {
    if (redo_.empty()) return false;
    undo_.push_back(now_);
    const wxString value = redo_.back();
    redo_.pop_back();
    Put(value);
    return true;
}

void TextUndo::OnKey(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    const int mods = event.GetModifiers();
    if (code == 'Z' && mods == wxMOD_CONTROL)
        Undo();
    else if ((code == 'Z' && mods == (wxMOD_CONTROL | wxMOD_SHIFT)) ||
             (code == 'Y' && mods == wxMOD_CONTROL))
        Redo();
    else
        event.Skip();  // every other key, as the field takes it
}
