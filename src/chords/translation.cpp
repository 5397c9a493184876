#include "chords/translation.h"
#include <cerrno>
#include <cstring>
#include "Text/datafiles.h"
#include "chords/chordgrammar.h"
#include "chords/latexwriter.h"
#include "chords/paragraph.h"

namespace {

Error failure(const std::string& what, const std::string& path, int err) {
    std::string message = what + " " + path;
    if (err) message += std::string(": ") + std::strerror(err);
    return Error(message);
}

}  // namespace

// The song file of one translation, written while the sheet is scanned:
// created with the first complete line of the sheet (a sheet without lines
// gives none), each paragraph as soon as the line after it is known, the
// end. A line's chords are transposed, and its new chords fingered, when
// the line is complete, in sheet order.
class Translation::Song : public LineListener, public SongWalker {
public:
    Song(Translation& t, const std::string& path, const std::string& header,
         const TranslationOptions& opt, chord* dict, FILE* co, FILE* nf)
        : t_(t),
          path_(path),
          header_(header),
          opt_(opt),
          dict_(dict),
          co_(co),
          nf_(nf),
          stepper_(opt.w_opt, opt.c_opt, *this, t.progress(Paragraphs)) {
        figures_.chords = &t.chords_;
        figures_.intervals = &intervals_;
    }
    ~Song() override {
        // Still open only when the translation ends by an exception: the
        // writers let go of the file before it is closed.
        t_.scanner_.window = nullptr;
        if (!out_) return;
        song_.discard();
        intervals_.discard();
        std::fclose(out_);
    }

    // The scanner keeps each line's tokens for as long as they are needed.
    void attach() {
        t_.scanner_.window = &slots_[slot_];
        slots_[slot_].clear();
    }

    void done(struct line* l) override {
        if (std::string* lines = t_.progress(Lines)) {
            print_line(lines, l);
            if (lines->size() > (1u << 16)) t_.flush_progress(false);
        }
        // Only the chords of chord lines are chords; on other lines they
        // are lyrics.
        if ((opt_.tr != 0 || opt_.ch == 1) && l->onlyC == 1)
            visit_tokens(l, [this](const token& tok) {
                // "N.C." and repeat marks are written as they stand.
                if (tok.type != 'c' || chordgrammar::is_verbatim({tok.name, tok.len})) return;
                if (opt_.tr != 0)
                    transpose_token(t_.transposition_, tok, opt_.tr, t_.progress(Transposed));
                if (opt_.ch == 1)
                    if (chordint* added = t_.chords_.add(token_text(t_.names(), &tok))) {
                        tprintf(t_.progress(Figures), "----------\nacc: %s\n----------\n",
                                added->name);
                        construct_fingerpos(t_.arena_, added, dict_, co_, nf_, opt_.diagrams);
                    }
            });
        if (state_ == State::Waiting) state_ = open() ? State::Open : State::Failed;
        if (state_ == State::Open && pending_) stepper_.step(pending_, l);
        // The line before is done with: its tokens go, and its slot takes
        // the next line's.
        if (pending_) pending_->tokens = nullptr;
        pending_ = l;
        slot_ ^= 1;
        attach();
    }

    void paragraph(struct line* chordLine, struct line* wordLine) override {
        write_paragraph(song_, chordLine, wordLine, opt_.ch, figures_, t_.names());
    }

    // Ends the song: fails when the file could not be created or written;
    // succeeds also when the sheet had no line and no file was made.
    Error finish() {
        if (state_ == State::Failed) return failure("cannot create the song file", path_, err_);
        if (state_ == State::Waiting) return Error();
        if (pending_) stepper_.step(pending_, nullptr);
        return close();
    }
    // Leaves no line pointing at the tokens kept here.
    void detach() {
        if (pending_) pending_->tokens = nullptr;
        t_.scanner_.window = nullptr;
        t_.scanner_.curr_words = nullptr;
    }

private:
    enum class State { Waiting, Open, Failed };

    // Creates the file and writes its head; false when it cannot be created.
    bool open() {
        out_ = std::fopen(path_.c_str(), "w");
        if (!out_) {
            err_ = errno;
            return false;
        }
        if (t_.traces_) {
            if (FILE* log = t_.traces_->open(TraceFile::Log)) std::fputs("inizio", log);
            if (opt_.ch == 1) intervals_.attach(t_.traces_->open(TraceFile::Intervals));
        }
        song_.attach(out_);
        if (opt_.escape_hashes) song_.set_filter(&escaper_);
        song_.lit("\\begin{song}");
        song_.put(header_);
        song_.lit("\n\n");
        return true;
    }

    // Writes the end and closes the file.
    Error close() {
        song_.lit("\n\\end{song}");
        if (opt_.escape_hashes) {
            song_.set_filter(nullptr);  // what was written so far goes through it
            std::string end;
            escaper_.finish(end);
            song_.put(end);
        }
        song_.attach(nullptr);
        intervals_.attach(nullptr);
        bool bad = std::ferror(out_) != 0 || song_.error() != 0;
        int err = song_.error() ? song_.error() : errno;
        if (std::fclose(out_) != 0 && !bad) {
            bad = true;
            err = errno;
        }
        out_ = nullptr;
        if (bad) return failure("cannot write the song file", path_, err);
        return Error();
    }

    Translation& t_;
    const std::string& path_;
    const std::string& header_;
    const TranslationOptions& opt_;
    chord* dict_;
    FILE* co_;
    FILE* nf_;
    LineStepper stepper_;
    FigureSource figures_;
    FILE* out_ = nullptr;
    int err_ = 0;
    BufferedWriter song_;
    BufferedWriter intervals_;
    sheet::HashEscaper escaper_;
    struct line* pending_ = nullptr;
    State state_ = State::Waiting;
    std::vector<token> slots_[2];
    int slot_ = 0;
};

Translation::Translation(TraceSink* traces) : traces_(traces) {}

Translation::~Translation() = default;

void Translation::reset() {
    scanner_.reset();
    transposition_.reset();
    chords_.reset();
    arena_.clear();
    transposed_ = false;
    had_lines_ = false;
    for (std::string& s : sections_) std::string().swap(s);
}

void Translation::flush_progress(bool all) {
    if (!progress_) return;
    for (int s = 0; s < (all ? kSections : Lines + 1); ++s) {
        std::string& text = sections_[s];
        if (!text.empty()) std::fwrite(text.data(), 1, text.size(), progress_);
        text.clear();
    }
    if (all) std::fflush(progress_);
}

Error Translation::translate(const SheetText& sheet, const std::string& songPath,
                             const std::string& header, const TranslationOptions& opt) {
    reset();
    progress_ = traces_ ? traces_->progress() : nullptr;
    // The progress traces show each step over the whole sheet in turn: the
    // lines, their transposition, the chord figures, the paragraphs.
    tprintf(progress(Head), "input: %s\n", opt.sheet_name.c_str());
    tprintf(progress(Head), "trace: out1.txt\n");

    chord* dict = nullptr;
    FILE* co = nullptr;
    FILE* nf = nullptr;
    if (opt.ch == 1) {
        dict = dictionary_.load(opt.dictionary, progress(Figures));
        tprintf(progress(Figures), "genero lista accordi\n");
        if (traces_) {
            nf = traces_->open(TraceFile::Notes);  // the traces exist, if empty
            co = traces_->open(TraceFile::Fingering);
        }
    }
    transposed_ = opt.tr != 0;

    struct Detach {
        Scanner& s;
        ~Detach() {
            s.listener = nullptr;
            s.window = nullptr;
            s.keep_tokens = true;
            s.yyout = nullptr;
        }
    } detach{scanner_};
    scanner_.yylineno = opt.first_line;
    scanner_.extended = opt.extended;
    scanner_.yyout = traces_ ? traces_->open(TraceFile::Tokens) : nullptr;
    if (scanner_.yyout) std::fprintf(scanner_.yyout, "%s\n", songPath.c_str());

    Song song(*this, songPath, header, opt, dict, co, nf);
    scanner_.keep_tokens = false;
    scanner_.listener = &song;
    song.attach();
    scanner_.scan(sheet);
    scanner_.listener = nullptr;
    scanner_.window = nullptr;
    had_lines_ = scanner_.lines != nullptr;

    Error result = song.finish();
    song.detach();
    if (opt.ch == 1 && dict) tprintf(progress(Figures), "chords: %s\n", dict->name);
    flush_progress(true);
    progress_ = nullptr;
    return result;
}

void Translation::translate_lines(std::string_view text, int tr, bool extended, int firstLine) {
    reset();
    scanner_.yylineno = firstLine;
    scanner_.extended = extended;
    scanner_.scan(text.data(), text.size());
    if (tr == 0) return;
    for (struct line* l = scanner_.lines; l; l = l->next)
        if (l->onlyC == 1)
            visit_tokens(l, [&](const token& tok) { transpose_token(transposition_, tok, tr, nullptr); });
    transposed_ = true;
}

int translate_lines(Translation& t, std::string_view text, int tr) {
    t.translate_lines(text, tr, false);
    return 0;
}

namespace {

int run_traduci(const char* songFile, const char* auttitle, const char* options, int ch,
                int w_opt, int c_opt, int tr, bool escape, Error* why) {
    const std::string name = songFile ? songFile : "(standard input)";
    auto fail = [why](Error e) {
        if (why) *why = std::move(e);
        return 1;
    };
    SheetText sheet;
    FILE* in = songFile ? std::fopen(songFile, "r") : stdin;
    if (!in) return fail(failure("cannot read the chord sheet", name, errno));
    const bool read = sheet.read(in);
    const int readErr = errno;
    if (in != stdin) std::fclose(in);
    if (!read) return fail(failure("cannot read the chord sheet", name, readErr));

    TranslationOptions opt;
    opt.ch = ch;
    opt.w_opt = w_opt;
    opt.c_opt = c_opt;
    opt.tr = tr;
    opt.escape_hashes = escape;
    opt.sheet_name = songFile ? songFile : "(stdin)";
    std::string dictionary;
    if (ch == 1 && !ReadWholeFile(ChordDictionaryPath(), &dictionary)) opt.dictionary = &dictionary;
    TraceFiles traces;
    auto t = std::make_unique<Translation>(&traces);
    Error e = t->translate(sheet, auttitle ? auttitle : "", options ? options : "", opt);
    if (e) return fail(std::move(e));
    if (why) *why = Error();
    return 0;
}

}  // namespace

int traduci(const char* songFile, const char* auttitle, const char* options, int ch, int w_opt,
            int c_opt, int tr, Error* why) {
    return run_traduci(songFile, auttitle, options, ch, w_opt, c_opt, tr, false, why);
}

int traduci_escaped(const char* songFile, const char* auttitle, const char* options, int ch,
                    int w_opt, int c_opt, int tr, Error* why) {
    return run_traduci(songFile, auttitle, options, ch, w_opt, c_opt, tr, true, why);
}
