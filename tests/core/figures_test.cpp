// Chord dictionary, fingering builder and the chord-figure form of songs.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Translate.h"
#include "Utilities/songfile.h"
#include "chords/chords.h"
#include "chords/fingerpos.h"
#include "chords/notes.h"
#include "chords/paragraph.h"

namespace {

const char* const EXAMPLE_DICT =
    "\"\" M maj | 1 3 5\n"
    "m min | 1 3b 5\n"
    "7 | 1 3 5 7b\n"
    "m7 | 1 3b 5 7b\n"
    "maj7 Ma7 | 1 3 5 7\n"
    "dim | 1 3b 5b\n";

class Figures : public ::testing::Test {
protected:
    chord* Load(const std::string& text) {
        WriteFile("chords.txt", text);
        return load_chords(dict_);
    }
    char* Fingering(const char* name, chord* dict) { return fingering_of(arena_, name, dict); }

    // "name: d1 d2 ...; name: ..." for every dictionary entry.
    static std::string Dump(chord* dict) {
        std::string out;
        for (chord* c = dict; c; c = c->next) {
            if (!out.empty()) out += "; ";
            out += std::string(c->name) + ":";
            for (interval* i = c->int_list; i; i = i->next) out += std::string(" ") + i->note_alt;
        }
        return out;
    }

    TempDir dir;
    Dictionary dict_;
    Arena arena_;
};

TEST_F(Figures, DictionaryLines) {
    struct {
        const char* file;
        const char* dump;
    } cases[] = {
        {"m min|1 3b 5\n", "m: 1 3b 5"},
        {"| 1 3 5\n", ""},  // names "1" and "3" stay pending
        {"m7 min7 \n-7 | 1 3b 5 7b\n", "m7: 1 3b 5 7b; min7: 1 3b 5 7b; -7: 1 3b 5 7b"},
        {"\n   | 1 3 5\nm | 1 3b 5\n", "m: 1 3 5 1 3b 5"},
        {"a ||| 1  3 5 \r\nb\t | 1\n", "a: 1 3 5; b\t: 1"},
        {"m | 1 3b 5\nm | 1 3 5\nx m | 2", "m: 1 3b 5; x: 2"},  // an earlier entry wins
        {"7 | 1 3 5 7b", "7: 1 3 5 7b"},                        // no line end on the last line
    };
    for (auto& c : cases) {
        dict_.clear();
        EXPECT_EQ(Dump(Load(c.file)), c.dump) << c.file;
    }
}

TEST_F(Figures, DictionaryFailures) {
    EXPECT_EQ(load_chords(dict_), nullptr);  // no chords.txt
    EXPECT_EQ(Load("m | 1 3b 5\n7 | 1 3 5 | 7b\nM | 1 3 5\n"), nullptr);
    EXPECT_EQ(Dump(dict_.chords), "m: 1 3b 5");  // the lines before the error stay
    dict_.clear();
    EXPECT_EQ(Load("\n|||\n"), nullptr);
    // A line of any length is read whole.
    dict_.clear();
    std::string longName(5000, 'q');
    EXPECT_EQ(Dump(Load(longName + " | 1 3 5\n")), longName + ": 1 3 5");
}

TEST_F(Figures, ReloadingDoesNotGrow) {
    chord* first = Load(EXAMPLE_DICT);
    std::string once = Dump(first);
    EXPECT_EQ(load_chords(dict_), first);
    EXPECT_EQ(Dump(dict_.chords), once);
    // A name added to the file during a run comes with the next load; the
    // names loaded before keep their degrees.
    Load(std::string("m | 1 3 5\nsus4 | 1 4 5\n") + EXAMPLE_DICT);
    EXPECT_EQ(Dump(dict_.chords), once + "; sus4: 1 4 5");
    EXPECT_EQ(get_interval("Min", dict_.chords), nullptr);
    EXPECT_EQ(std::string(get_interval("\"\"", dict_.chords)->note_alt), "1");
}

TEST_F(Figures, FingeringTable) {
    chord* dict = Load(EXAMPLE_DICT);
    struct {
        const char* chord;
        const char* fp;
    } cases[] = {
        {"C", "{x,p3,p2,n,p1,n}"},    {"Am", "{x,n,p2,p2,p1,n}"},   {"G", "{p3,p2,n,n,n,p3}"},
        {"F", "{p1,p3,p3,p2,p1,p1}"}, {"D", "{x,x,n,p2,p3,p2}"},    {"E", "{n,p2,p2,p1,n,n}"},
        {"Dm", "{x,x,n,p2,p3,p1}"},   {"Bb", "{x,p1,p3,p3,p3,p1}"}, {"C7", "{x,p1,p2,n,p1,n}"},
        {"Cmaj7", "{x,p2,p2,n,n,n}"}, {"C#m", "{x,p4,x,x,x,p4}"},   {"Xyz", "{x,x,x,x,x,x}"},
        {"H7", "{x,x,x,x,x,x}"},      {"", "{x,x,x,x,x,x}"},
    };
    for (auto& c : cases) EXPECT_EQ(std::string(Fingering(c.chord, dict)), c.fp) << c.chord;
    EXPECT_EQ(std::string(Fingering("C", nullptr)), "{x,x,x,x,x,x}");
}

TEST_F(Figures, FingeringPieces) {
    const int all[6] = {-1, 0, 1, 2, 3, 4};
    EXPECT_EQ(std::string(array_to_fingerpos(arena_, all)), "{x,n,p1,p2,p3,p4}");
    EXPECT_EQ(std::string(array_to_fingerpos(arena_, nullptr)), "{x,x,x,x,x,x}");
    EXPECT_EQ(get_index_fret(0, 3), 7);
    EXPECT_EQ(get_index_fret(4, 1), 0);
    EXPECT_EQ(get_index_fret(6, 0), -1);
    EXPECT_EQ(get_fingerpos_array(arena_, nullptr), nullptr);
    chordint list{const_cast<char*>("Am"), const_cast<char*>("{fp}"), nullptr};
    EXPECT_EQ(std::string(getfingerpos(&list, "Am")), "{fp}");
    EXPECT_EQ(std::string(getfingerpos(&list, "G")), "{x,x,x,x,x,x}");
}

TEST_F(Figures, ExampleDictionaryCoversEverySuffix) {
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    chord* dict = load_chords(dict_);
    const char* suffixes[] = {"\"\"", "5",    "9",   "7",    "7sus", "7sus4", "M",    "M7",
                              "MA",   "MA7",  "Ma",  "m",    "m7",   "mi",    "mi7",  "ma",
                              "ma7",  "maj7", "dim", "dim7", "sus",  "sus2",  "sus4", "add9"};
    for (const char* s : suffixes) EXPECT_NE(get_interval(s, dict), nullptr) << s;
    EXPECT_EQ(std::string(Fingering("Cadd9", dict)), "{x,p3,n,n,p1,n}");
    EXPECT_EQ(std::string(Fingering("Asus2", dict)), "{x,n,p2,p2,n,n}");
    // The open B string is the diminished seventh "Cb".
    EXPECT_EQ(std::string(Fingering("Ddim7", dict)), "{x,x,n,p1,n,p1}");
}

// A root spelled with any alteration plays the notes of its pitch: every
// spelling of the same pitch draws the same diagram for every chord type.
TEST_F(Figures, EnharmonicRootsDrawTheSameDiagram) {
    WriteFile("chords.txt", ReadFile(std::string(CANTOREL_EXAMPLES) + "/chords.txt"));
    chord* dict = load_chords(dict_);
    ASSERT_NE(dict, nullptr);
    const char* letters[] = {"C", "D", "E", "F", "G", "A", "B"};
    const int natural[] = {0, 2, 4, 5, 7, 9, 11};
    const std::pair<const char*, int> alts[] = {{"", 0}, {"b", -1}, {"bb", -2}, {"#", 1}, {"x", 2}};
    std::vector<std::string> byPitch[12];
    for (int l = 0; l < 7; ++l)
        for (auto& a : alts)
            byPitch[(natural[l] + a.second + 12) % 12].push_back(std::string(letters[l]) + a.first);
    for (chord* type = dict; type; type = type->next) {
        const std::string suffix = std::string(type->name) == "\"\"" ? "" : type->name;
        for (auto& roots : byPitch) {
            const std::string first = Fingering((roots[0] + suffix).c_str(), dict);
            EXPECT_NE(first, "{x,x,x,x,x,x}") << roots[0] + suffix;
            for (auto& r : roots)
                EXPECT_EQ(std::string(Fingering((r + suffix).c_str(), dict)), first) << r + suffix;
        }
    }
    // The cases that drew a diagram without the root.
    const std::pair<const char*, const char*> same[] = {
        {"B#", "C"}, {"Cbb", "Bb"}, {"Fx7", "G7"}, {"E#m", "Fm"}, {"Fb", "E"}, {"Cbmaj7", "Bmaj7"}};
    for (auto& p : same)
        EXPECT_EQ(std::string(Fingering(p.first, dict)), std::string(Fingering(p.second, dict)))
            << p.first;
}

TEST_F(Figures, FigureFormsInTheSongFile) {
    WriteFile("chords.txt", EXAMPLE_DICT);
    const std::string S2 = "\\ \\ ", S3 = "\\ \\ \\ ";
    EXPECT_EQ(Body(TranslateText("Am    C\nsole mio\n", 1)),
              "\\upchord{\\chord{t}{x,n,p2,p2,p1,n}{Am}} sole " + S2 +
                  " "
                  "\\upchord{\\chord{t}{x,p3,p2,n,p1,n}{C}} mio " +
                  S3 + "\n\n");
    // A word of six characters or more gets no control spaces; a lone chord
    // gets nine; an unknown type no fingering.
    EXPECT_EQ(Body(TranslateText("G\nsomewhere\n", 1)),
              "\\upchord{\\chord{t}{p3,p2,n,n,n,p3}{G}} somewhere \n\n");
    const std::string S9 = "\\ \\ \\ \\ \\ \\ \\ \\ \\ ";
    EXPECT_EQ(Body(TranslateText("C Gsus\n", 1, 0, 1)),
              "\\upchord{\\chord{t}{x,p3,p2,n,p1,n}{C}}" + S9 +
                  "\\upchord{\\chord{t}{x,x,x,x,x,x}{Gsus}}" + S9 + "\n\n");
    // Transposed figures show the new chords.
    EXPECT_EQ(
        Body(TranslateText("C\nla\n", 1, 0, 0, 9)),
        "\\upchord{\\chord{t}{x,n,p2,p2,p2,n}{A}} la " + std::string("\\ \\ \\ \\ ") + "\n\n");
    // Each chord written adds three lines to intervals.txt.
    std::remove("intervals.txt");
    TranslateText("Am C\nla la la\n", 1);
    EXPECT_EQ(ReadFile("intervals.txt"), "Am\nnote: A\nchord: m\nC\nnote: C\nchord: \"\"\n");
}

// A diagram stands before the whole run of characters between two blanks
// that holds its word, and its control spaces after that run, so no word is
// cut by the room left for the diagram.
TEST_F(Figures, DiagramsKeepTheirWordWhole) {
    WriteFile("chords.txt", EXAMPLE_DICT);
    const std::string G = "\\upchord{\\chord{t}{p3,p2,n,n,n,p3}{G}} ";
    const std::string C = "\\upchord{\\chord{t}{x,p3,p2,n,p1,n}{C}} ";
    const std::string UNDER = "{\\fontencoding{T1}\\selectfont \\_}";
    const std::string CARET = "{\\fontencoding{T1}\\selectfont \\textasciicircum}";
    const struct {
        const char* sheet;
        std::string body;
    } cases[] = {
        {"G\nRock_n_Roll tonight\n", G + "Rock" + UNDER + "n" + UNDER + "Roll  tonight\n\n"},
        {"G\nx^2 y\n", G + "x" + CARET + "2 \\ \\ \\  y\n\n"},
        {"G\nback\\slash\n", G + "back\\textbackslash{}slash \n\n"},
        {"G\n$5\n", G + "\\$5 \\ \\ \\ \\ \n\n"},
        {"G\nRock-and-roll\n", G + "Rock-and-roll \n\n"},
        {"G\n(Hello) there\n", G + "(Hello)  there\n\n"},
        // A chord over the middle of the run draws before the run.
        {"     G\nRock_n_Roll\n", G + "Rock" + UNDER + "n" + UNDER + "Roll \n\n"},
        // A second diagram in the same run starts where its word starts.
        {"G   C\nab_cd_ef\n", G + "ab" + UNDER + " \\ \\ \\ " + C + "cd" + UNDER + "ef \\ \n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Body(TranslateText(c.sheet, 1)), c.body) << c.sheet;
}

TEST_F(Figures, HashEscapeInFigureMode) {
    WriteFile("chords.txt", EXAMPLE_DICT);
    EffectiveOptions fig;
    fig.figures = true;
    ASSERT_FALSE(WriteSong("F#\nla\r\n", "{C# blues}{\\#}{}{}{}{}", fig, "out.tex"));
    EXPECT_EQ(ReadFile("out.tex"),
              "\\begin{song}{C\\# blues}{\\\\#}{}{}{}{}\n\n"
              "\\upchord{\\chord{t}{p2,p4,p4,p3,p2,p2}{F\\#}} la \\ \\ \\ \\ \n\n\n\\end{song}\n");
    EffectiveOptions plain;
    ASSERT_FALSE(WriteSong("F#\nla\n", "{C#}{}{}{}{}{}", plain, "plain.tex"));
    EXPECT_EQ(ReadFile("plain.tex"),
              "\\begin{song}{C#}{}{}{}{}{}\n\n\\Ch{F#}{la}\n\n\n\\end{song}");
    EXPECT_EQ(ReadFile("input.txt"), "F#\nla\n\n");
    EXPECT_EQ(EscapeHashes("a\r\nb\rc#\n\nd"), "a\nb\nc\\#\n\nd\n");
    EXPECT_EQ(EscapeHashes(""), "");
    // The song file written escaped in one pass is the rewrite of the plain
    // one, also with line ends in the header and a long song.
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "F#   C#m\nla la # la\n\n";
    for (const std::string& sheet : {std::string("F#\nla\r\n"), big}) {
        WriteFile("sheet.txt", sheet);
        const char* header = "{C# \r\n x}{\\#}{\r}{}{}{}";
        ASSERT_EQ(traduci("sheet.txt", "plain.tex", header, 1, 1, 1, 3), 0);
        ASSERT_EQ(traduci_escaped("sheet.txt", "escaped.tex", header, 1, 1, 1, 3), 0);
        EXPECT_EQ(ReadFile("escaped.tex"), EscapeHashes(ReadFile("plain.tex")));
    }
}

TEST_F(Figures, EmptySheetStillMakesASong) {
    // The scratch file always ends with a line feed, so even an empty sheet
    // has one (empty) line and gets a song without paragraphs.
    EffectiveOptions fig;
    fig.figures = true;
    EXPECT_FALSE(WriteSong("", "{}{}{}{}{}{}", fig, "fig.tex"));
    EXPECT_EQ(ReadFile("fig.tex"), "\\begin{song}{}{}{}{}{}{}\n\n\n\\end{song}\n");
    EXPECT_FALSE(WriteSong("", "{}{}{}{}{}{}", EffectiveOptions(), "plain.tex"));
    EXPECT_EQ(ReadFile("plain.tex"), "\\begin{song}{}{}{}{}{}{}\n\n\n\\end{song}");
}

// A song is written in one pass while its sheet is scanned, transposed and
// fingered line by line. The progress traces change none of the files, and
// still show each step over the whole sheet in turn.
TEST_F(Figures, ProgressTracesChangeNoFile) {
    WriteFile("chords.txt", EXAMPLE_DICT);
    std::string sheet = "Intro: C G\n\nAm   F/A  C#m7/G#\nla città, perché #1\nG\n\nD/F# Bb/Ab\n";
    for (int i = 0; i < 200; ++i) sheet += "Em  C\nsole mio\nx2 Am\n";
    // A line of more tokens than are kept while it waits for its paragraph.
    sheet += "G\n";
    for (int i = 0; i < 35000; ++i) sheet += "la C ";
    sheet += "\ntail C";
    const struct {
        int ch, w, c, tr;
    } cases[] = {
        {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 0, 5}, {1, 0, 1, 0}, {1, 1, 1, -3}, {1, 0, 0, 2},
    };
    const std::string dictionary = EXAMPLE_DICT;
    auto run = [&](bool progress, int ch, int w, int c, int tr) {
        for (const char* trace : {"co.txt", "notes.txt", "intervals.txt"}) std::remove(trace);
        FILE* out = progress ? std::fopen("progress.txt", "w") : nullptr;
        {
            TraceFiles traces(out);
            Translation t(&traces);
            TranslationOptions opt;
            opt.figures = ch == 1;
            opt.textLines = w;
            opt.chordLines = c;
            opt.transposition = tr;
            opt.dictionary = &dictionary;
            EXPECT_FALSE(t.translate(SheetText(sheet), "a.tex", "{}{}{}{}{}{}", opt));
        }
        if (out) std::fclose(out);
        std::string all = ReadFile("a.tex");
        for (const char* trace : {"out1.txt", "log.txt", "co.txt", "notes.txt", "intervals.txt"})
            all += std::string("\n--") + trace + "\n" + (FileExists(trace) ? ReadFile(trace) : "-");
        return all;
    };
    for (const auto& k : cases) {
        EXPECT_EQ(run(false, k.ch, k.w, k.c, k.tr), run(true, k.ch, k.w, k.c, k.tr))
            << "ch=" << k.ch << " w=" << k.w << " c=" << k.c << " tr=" << k.tr;
        // Every line first, then every transposition, then the figures,
        // then the paragraphs.
        const std::string p = ReadFile("progress.txt");
        const size_t lastLine = p.rfind("\nline ");
        const size_t firstPara = std::min(p.find("processo c:"), p.find("processo w:"));
        ASSERT_NE(lastLine, std::string::npos);
        ASSERT_NE(firstPara, std::string::npos);
        EXPECT_LT(lastLine, firstPara);
        if (k.tr != 0) {
            EXPECT_LT(lastLine, p.find("controllo: "));
            EXPECT_LT(p.rfind("transp: "), firstPara);
        }
        if (k.ch == 1) {
            EXPECT_LT(p.rfind("transp: ") == std::string::npos ? 0 : p.rfind("transp: "),
                      p.find("genero lista accordi"));
            EXPECT_LT(p.rfind("acc: "), firstPara);
        }
    }
}

}  // namespace
