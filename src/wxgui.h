#pragma once
// The window's sources are compiled with the compile flags of the wxBase-only
// core as well, and those switch the GUI part of wxWidgets off. Every window
// source includes this header first to switch it back on.
#if defined(wxUSE_GUI) && !wxUSE_GUI
#undef wxUSE_GUI
#define wxUSE_GUI 1
#endif
#include <wx/wx.h>
