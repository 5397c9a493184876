#include "CantorelFrm.h"

// "Generate Songbook": not built yet.
void CantorelFrm::OnGenSong(wxCommandEvent&) {}
