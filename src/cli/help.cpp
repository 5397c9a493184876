// The help texts of cantorel-cli: --help, --version, "help COMMAND" and the
// usage error.
#include <cstdio>
#include <cstring>
#include "cli/commands.h"

namespace {

// The synopsis printed on standard output by print_help and, without its first word, on standard
// error by usage. It has to begin with exactly "Usage:", because usage cuts that many characters
// off the front. Each "or:" line names one command with its options, and continuation lines are
// indented to sit under that command's first argument.
const char kSynopsis[] =
    "Usage: cantorel-cli song SHEET OUT [--header TEXT] [--transpose N] [--figures]\n"
    "                         [--chord-lines] [--text-lines] [--extended-chords]\n"
    "                         [--note-names letters|solfege|german|auto] [--layout]\n"
    "                         [--diagrams KIND] [--spelling degree|key]\n"
    "                         [--print-notes NAMES] [--to-key KEY] [--verbose]\n"
    "  or:  cantorel-cli fingering [--note-names letters|solfege|german]\n"
    "                              [--diagrams KIND] CHORD...\n"
    "  or:  cantorel-cli build PROJECT.ctp [--no-pdf]\n"
    "                          [--note-names letters|solfege|german|auto] [--layout]\n"
    "                          [--diagrams KIND] [--spelling degree|key]\n"
    "                          [--print-notes NAMES] [--capo-chords played|sounding]\n"
    "                          [--to-key KEY]\n"
    "  or:  cantorel-cli import PROJECT.ctp FILE...\n"
    "  or:  cantorel-cli export PROJECT.ctp DIR [--force]\n"
    "  or:  cantorel-cli help [COMMAND]\n";

// Printed right after kSynopsis by print_help. Its command list is written out by hand, separately
// from kCommands, so a command added to kCommands appears here only if it is also added to this
// text.
const char kGeneral[] =
    "Make printed songbooks with guitar chords from chord sheets, without a window.\n"
    "\n"
    "Commands:\n"
    "  song       translate the chord sheet SHEET into the LaTeX song file OUT\n"
    "  fingering  print the guitar fingering of each CHORD\n"
    "  build      write every song file and the master document of a project,\n"
    "             then run pdflatex, or lualatex for songs in other scripts\n"
    "             (not with --no-pdf)\n"
    "  import     add each ChordPro or chord-sheet FILE to the project as a song\n"
    "             (the project is created when missing)\n"
    "  export     write each song of the project as a ChordPro file into DIR\n"
    "  help       display the help of COMMAND, or this help, and exit\n"
    "\n"
    "Options:\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "'cantorel-cli COMMAND --help' displays the options of a command.\n"
    "All files are read and written in the current folder. Chord figures take\n"
    "their fingerings from chords.txt there, or from the installed chord\n"
    "dictionary when the folder has none.\n"
    "\n"
    "Exit status: 0 success, 1 failure (the reason on standard error), 2 usage\n"
    "error.\n"
    "See cantorel-cli(1) for more.\n";

// Pairs the word typed after "help" with that command's whole help text. Both fields point at
// string literals, so the table owns nothing and never needs freeing.
struct CommandHelp {
    const char* name;
    const char* text;
};

// Searched front to back by Find with exact, case-sensitive names, so with a duplicate name only
// the first entry could ever be shown. Every text ends in a newline because Print adds none.
const CommandHelp kCommands[] = {
    {"song",
     "Usage: cantorel-cli song SHEET OUT [OPTION]...\n"
     "Translate the chord sheet SHEET into the LaTeX song file OUT, as \"Save Tex\"\n"
     "does for one song of the window.\n"
     "\n"
     "      --header TEXT      the song header: six brace groups (title, key,\n"
     "                         copyright, authors, scriptures, licensing), used as\n"
     "                         it is; {}{}{}{}{}{} unless given\n"
     "      --transpose N      transpose the chords by N semitones (any integer,\n"
     "                         taken modulo 12)\n"
     "      --figures          draw chord diagrams (fingerings from chords.txt)\n"
     "      --chord-lines      also set lines of chords that have no text line\n"
     "      --text-lines       also set lines of text that have no chord line\n"
     "      --extended-chords  read chords such as C6, Am7b5, Cadd11 and N.C.\n"
     "      --note-names NAMES the note names of the chords: letters (C D E, the\n"
     "                         default), solfege (Do Re Mi: LA-, Sib, FaM) or\n"
     "                         german (C D E H: H is B, B is B flat), or auto\n"
     "                         (found from the sheet's chord lines)\n"
     "      --layout           lay the sheet out as written: tabs to 8 columns,\n"
     "                         chords inside words on their letter, verses,\n"
     "                         labels, marks and tablature\n"
     "      --diagrams KIND    how chord diagrams are drawn: first-fit (the first\n"
     "                         frets that hold the chord's notes; the default),\n"
     "                         play (the guitar voicings players use), ukulele\n"
     "                         (G C E A), left (guitar, mirrored for the left hand)\n"
     "      --spelling WAY     how transposed chords are named: degree (the\n"
     "                         default: the same letter distance, one sharp or flat\n"
     "                         at most) or key (as the key the song lands in names\n"
     "                         them: E B C#m down 1 is Eb Bb Cm); the song's key is\n"
     "                         the header's, else its first chord\n"
     "      --print-notes NAMES print the chords in letters, solfege, german or\n"
     "                         numbers (the degrees of the song's key: 1 4 5 6m),\n"
     "                         or as written (the default); diagrams keep letters\n"
     "      --to-key KEY       transpose to KEY (\"Eb\", \"F#m\"): the semitones follow\n"
     "                         from the song's key (the header's, else its first\n"
     "                         chord)\n"
     "      --verbose          print the traces of the translation\n"
     "  -h, --help             display this help and exit\n"
     "\n"
     "Absent switches are off. The scratch file input.txt and the trace files are\n"
     "written in the current folder.\n"},
    {"fingering",
     "Usage: cantorel-cli fingering CHORD... [--note-names NAMES] [--diagrams KIND]\n"
     "Print the guitar fingering of each CHORD, one line each, low string first:\n"
     "x for a string not played, n for an open string, pK for fret K. For example\n"
     "'cantorel-cli fingering C' prints {x,p3,p2,n,p1,n}. A chord that gets no\n"
     "diagram is said on standard error, and the exit status is then 1. After --\n"
     "every word is a chord name.\n"
     "\n"
     "      --diagrams KIND  first-fit (default), play (the guitar voicings players\n"
     "                       use), ukulele (four strings, G C E A), left (guitar,\n"
     "                       mirrored); every fret is printed as it is\n"
     "\n"
     "The chord types come from chords.txt of the current folder, or from the\n"
     "installed chord dictionary when the folder has none (said on standard\n"
     "error).\n"
     "\n"
     "      --note-names NAMES  read the chords in letters (the default), solfege\n"
     "                          (LA-, Sib) or german (H7, B) note names\n"
     "  -h, --help  display this help and exit\n"},
    {"build",
     "Usage: cantorel-cli build PROJECT.ctp [--no-pdf] [--note-names NAMES] [--layout]\n"
     "                                      [--diagrams KIND]\n"
     "Write every song file and the master document of the project PROJECT.ctp\n"
     "into the current folder and run pdflatex on it, as \"Generate Songbook\" does;\n"
     "the progress goes to standard output. A book with songs in other scripts\n"
     "(Hebrew, Arabic, Chinese...) is built by lualatex instead; Cyrillic and\n"
     "Greek stay with pdflatex.\n"
     "\n"
     "      --no-pdf  stop after the song files and the master document\n"
     "      --note-names NAMES  read the chords in letters, solfege or german note\n"
     "                names, or auto (each song's own), whatever the project says\n"
     "      --layout  lay every sheet out as written, whatever the project says\n"
     "      --diagrams KIND  draw the chord diagrams as KIND says (first-fit,\n"
     "                play, ukulele, left) instead of the project's setting\n"
     "      --spelling WAY  name transposed chords by degree or in the key,\n"
     "                whatever the project says\n"
     "      --print-notes NAMES  print the chords in letters, solfege, german,\n"
     "                numbers or as written, whatever the project says\n"
     "      --to-key KEY  print every song in KEY, each moved from its own key\n"
     "      --capo-chords WAY  chords of a song with a capo as played (the shapes\n"
     "                written, the capo in the heading) or as sounding (moved up\n"
     "                by the capo), whatever the project says\n"
     "  -h, --help    display this help and exit\n"
     "\n"
     "The exit status is 0 only when every song file and the PDF were made\n"
     "cleanly. SIGINT, SIGTERM or SIGHUP stop the build: the engine ends with it,\n"
     "the previous PDF stays, and cantorel-cli ends by the same signal.\n"},
    {"import",
     "Usage: cantorel-cli import PROJECT.ctp FILE...\n"
     "Add one song per FILE to the project PROJECT.ctp (more for a ChordPro file\n"
     "with {new_song}), creating the project when it does not exist. A FILE is\n"
     "ChordPro when a line starts with a {directive} or holds a chord in brackets;\n"
     "anything else is a chord sheet, titled after the file name.\n"
     "\n"
     "The project is written only when every file was read.\n"
     "\n"
     "  -h, --help  display this help and exit\n"},
    {"export",
     "Usage: cantorel-cli export PROJECT.ctp DIR [--force]\n"
     "Write each song of the project PROJECT.ctp as a ChordPro file into DIR\n"
     "(created when missing), named like the song files of a build with .cho for\n"
     ".tex.\n"
     "\n"
     "      --force   replace files of those names already in DIR (without it the\n"
     "                export stops before writing anything and names them)\n"
     "  -h, --help    display this help and exit\n"},
    {"help",
     "Usage: cantorel-cli help [COMMAND]\n"
     "Display the help of COMMAND, or the general help, and exit.\n"},
};

// A linear scan that returns a pointer into kCommands, or nullptr when no entry matches. "Help"
// and "song " are not found, since the comparison is exact. name must not be null, because strcmp
// reads it.
const CommandHelp* Find(const char* name) {
    for (const CommandHelp& c : kCommands)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

// Writes the text to standard output, then flushes so that a write error still held in the buffer,
// such as a full disk or a closed pipe, turns into exit status 1 instead of 0. The result of fputs
// itself is not checked; the flush result stands for the whole write.
int Print(const char* text) {
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

// Called by every command on a bad argument list. It always returns 2, the usage-error status that
// commands.h gives, whether or not standard error could be written.
int usage() {
    // The synopsis as the help shows it, but lower case as before.
    std::fputs("usage:", stderr);
    // Skips the six characters of "Usage:", so the first synopsis line, "Usage: cantorel-cli song
    // SHEET OUT ...", comes out as "usage: cantorel-cli song SHEET OUT ...". The indented "or:"
    // lines follow unchanged.
    std::fputs(kSynopsis + std::strlen("Usage:"), stderr);
    // Points to the general help, which shows the command list and the hint to run "cantorel-cli
    // COMMAND --help" for one command's options.
    std::fputs("Try 'cantorel-cli --help' for more information.\n", stderr);
    return 2;
}

// The synopsis comes first, then the general text. Both go into the same stdout buffer, so the
// flush in Print reports a failure of either write.
int print_help() {
    std::fputs(kSynopsis, stdout);
    return Print(kGeneral);
}

// CANTOREL_VERSION must expand to a string literal, because it is joined to the text around it by
// literal concatenation into a single argument.
int print_version() { return Print("cantorel-cli (Cantorel) " CANTOREL_VERSION "\n"); }

// argc counts only the words after "help". No words gives the general help and status 0. One known
// command word gives that command's text, for example "help build". One unknown word prints "no
// such command" and then the usage text, returning 2. Two or more words, such as "help build
// song", go straight to usage with no message and return 2.
int cmd_help(int argc, char** argv) {
    if (argc == 0) return print_help();
    // Find runs only when there is exactly one word. With two or more words c stays null, so the
    // usage branch below is taken.
    const CommandHelp* c = argc == 1 ? Find(argv[0]) : nullptr;
    if (!c) {
        // The "no such command" message is printed only for a single unknown word. Extra words get
        // just the synopsis.
        if (argc == 1) std::fprintf(stderr, "cantorel-cli: no such command '%s'\n", argv[0]);
        return usage();
    }
    // Returns 0, or 1 when standard output could not be written.
    return Print(c->text);
}

// Scans a command's own words. "--help" or "-h" anywhere returns true, even after other options,
// so "song a.txt out.tex -h" shows the help instead of translating.
bool asks_for_help(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        // Only exact words count: "--help=x" or "-hv" are not help requests.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
        // The value of an option is no option.
        if (std::strcmp(argv[i], "--header") == 0 || std::strcmp(argv[i], "--transpose") == 0) ++i;
    }
    // Also returns false when there are no words at all, so the command then checks its own
    // required arguments.
    return false;
}
