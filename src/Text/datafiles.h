#pragma once
// Files installed with the program. They are found from where the program
// itself lies (PREFIX/bin/cantorel reads PREFIX/share/cantorel/), so that an
// install into any prefix finds its own files.
#include <string>

// PREFIX/share/cantorel for a program at `exePath` (PREFIX/bin/NAME); empty
// when the path has no folder.
std::string DataFolderOf(const std::string& exePath);

// The data folder of the running program (from /proc/self/exe); empty when
// that cannot be told.
std::string InstalledDataFolder();

// The chord dictionary that chord figures read: "chords.txt" of the current
// folder, or, only when the folder has none, `dataFolder`/chords.txt when
// that is a readable file. Without `dataFolder`, the running program's.
std::string ChordDictionaryPath(const std::string& dataFolder);
std::string ChordDictionaryPath();
