#pragma once
// The folder of songbooks for a start from the desktop menu. Such a start
// runs in the home folder, where the song files, the master document, the
// PDF and the trace files do not belong; the desktop entry starts the window
// in this folder instead. GUI-free.
#include <string>
#include "Text/error.h"

// The user's songbook folder: DOCUMENTS/Cantorel, where DOCUMENTS is the
// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when that
// is unset or relative), else of the environment, as `xdg-user-dir
// DOCUMENTS` tells it; ~/Cantorel when neither sets a documents folder other
// than the home folder. Empty when there is no home folder either.
std::string DefaultSongbookFolder();

// Makes `folder` and the folders above it when missing, copies the
// dictionary `installedDictionary` into it as "chords.txt" when it has none
// (nothing when that path is empty or cannot be read), and makes it the
// current folder. An error names the folder and the reason; the current
// folder then stays as it was.
Error EnterSongbookFolder(const std::string& folder, const std::string& installedDictionary);
// The same with the running program's installed dictionary.
Error EnterSongbookFolder(const std::string& folder);
