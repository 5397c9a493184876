#include "CantorelFrm.h"

// Web import: not built yet.
wxString CantorelFrm::GetURLPage(wxString) { return wxString(); }
void CantorelFrm::OnDownload(wxCommandEvent&) {}
wxArrayString CantorelFrm::Parse(wxString) { return wxArrayString(); }
wxString CantorelFrm::GetLongestPRE(wxString) { return wxString(); }
wxString CantorelFrm::FilterTags(wxString text) { return text; }
void CantorelFrm::OnFilter(wxCommandEvent&) {}
void CantorelFrm::OnProxy(wxCommandEvent&) {}
