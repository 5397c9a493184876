#include "chords/translation.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include "Text/datafiles.h"
#include "chords/chordgrammar.h"
#include "chords/latexwriter.h"
#include "chords/layout.h"
#include "chords/paragraph.h"

namespace {

// Whether a scanned line's text holds "\u266F" or "\u266D".
bool has_wide_accidental(const struct line* l) {
    return l->text && chordname::has_wide_accidental({l->text, l->textlen});
}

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
          stepper_(opt.textLines, opt.chordLines, *this, t.progress(Paragraphs)),
          layout_(song_, opt.figures ? 1 : 0, opt.textLines, opt.chordLines, figures_, t.names()) {
        figures_.chords = &t.chords_;
        figures_.intervals = &intervals_;
        // Converted names are read in the letters (the diagrams' labels).
        figures_.notation = names_notation();
    }

    // The notation of the names that the song's chords are fingered by.
    chordname::Notation names_notation() const {
        return opt_.print_notes == PrintNotes::AsWritten ? opt_.notation
                                                         : chordname::Notation::Letters;
    }
    // Whether every chord gets a printed name of its own.
    bool renamed() const {
        return opt_.transposition != 0 || opt_.print_notes != PrintNotes::AsWritten;
    }
    ~Song() override {
        // Still open only when the translation ends by an exception: the
        // writers let go of the file before it is closed.
        t_.scanner_.window = nullptr;
        if (!out_) return;
        song_.discard();
        intervals_.discard();
        if (!file_.file()) std::fclose(out_);  // the new file goes with file_
    }

    // The scanner keeps each line's tokens for as long as they are needed;
    // a sheet laid out as written needs none (the progress trace scans a
    // line again).
    void attach() {
        if (opt_.layout) return;
        t_.scanner_.window = &slots_[slot_];
        slots_[slot_].clear();
    }

    void done(struct line* l) override {
        if (std::string* lines = t_.progress(Lines)) {
            print_line(lines, l);
            if (lines->size() > (1u << 16)) t_.flush_progress(false);
        }
        if (opt_.layout) return done_as_written(l);
        // Only the chords of chord lines are chords; on other lines they
        // are lyrics.
        // A chord written with "\u266F" or "\u266D" is renamed even when it is
        // not transposed.
        const bool wide = l->noWords == 1 && !renamed() && has_wide_accidental(l);
        if ((renamed() || opt_.figures || wide) && l->noWords == 1)
            visit_tokens(l, [this](const token& tok) {
                // "N.C." and repeat marks are written as they stand.
                if (tok.type != 'c' || chordgrammar::is_verbatim({tok.name, tok.len})) return;
                if (renamed()) {
                    transpose_token(t_.transposition_, tok, opt_.transposition,
                                    t_.progress(Transposed));
                } else if (chordname::has_wide_accidental({tok.name, tok.len})) {
                    transpose_token(t_.transposition_, tok, 0, nullptr);
                    t_.transposed_ = true;
                }
                if (opt_.figures) finger(tok);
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

    // The fingering of a chord token's (transposed) name, once per name.
    void finger(const token& tok) {
        chordint* added = t_.chords_.add(token_text(t_.names(), &tok));
        if (!added) return;
        tprintf(t_.progress(Figures), "----------\nacc: %s\n----------\n", added->name);
        construct_fingerpos(t_.arena_, added, dict_, co_, nf_, opt_.diagrams, names_notation());
    }

    // Layout as written: the line is read again by its own rules; its chords
    // (not its marks) are transposed and fingered, and the line before it
    // is written.
    void done_as_written(struct line* l) {
        layout::Line& cur = lines_[slot_];
        layout::classify(l->text ? std::string_view(l->text, l->textlen) : std::string_view(),
                         opt_.extended, cur, opt_.notation);
        if (renamed() || opt_.figures)
            for (const layout::Item& i : cur.items) {
                if (i.mark) continue;
                token tok{};
                tok.name = cur.text.data() + i.off;
                tok.len = i.len;
                tok.chars = static_cast<unsigned>(char_count(tok.name, tok.len));
                tok.col = i.col;
                tok.type = 'c';
                if (renamed())
                    transpose_token(t_.transposition_, tok, opt_.transposition,
                                    t_.progress(Transposed));
                if (opt_.figures) finger(tok);
            }
        if (state_ == State::Waiting) state_ = open() ? State::Open : State::Failed;
        if (state_ == State::Open && pending_) layout_.step(lines_[slot_ ^ 1], &cur);
        if (pending_) pending_->tokens = nullptr;
        pending_ = l;
        slot_ ^= 1;
        attach();
    }

    void paragraph(struct line* chordLine, struct line* wordLine) override {
        write_paragraph(song_, chordLine, wordLine, opt_.figures ? 1 : 0, figures_, t_.names());
    }

    // Ends the song: fails when the file could not be created or written;
    // succeeds also when the sheet had no line and no file was made.
    Error finish() {
        if (state_ == State::Failed) return failure("cannot create the song file", path_, err_);
        if (state_ == State::Waiting) return Error();
        if (opt_.layout) {
            if (pending_) layout_.step(lines_[slot_ ^ 1], nullptr);
            layout_.finish();
            t_.layout_out_ = {layout_.text_out(), layout_.chord_out()};
        } else if (pending_) {
            stepper_.step(pending_, nullptr);
        }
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
    // The song goes to a new file beside the path that replaces what is
    // there once it is whole, so a failed write keeps the old file and a
    // link of that name is replaced, never written through. Only a device
    // or a FIFO at the path (/dev/stdout) is written into.
    bool open() {
        struct stat st {};
        const bool exists = lstat(path_.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            err_ = EISDIR;
            return false;
        }
        if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            out_ = std::fopen(path_.c_str(), "w");
        } else if (!file_.Open(path_, Links::Replace)) {
            out_ = file_.file();
        } else {
            err_ = errno;  // the folder is missing or closed to us
            return false;
        }
        if (!out_) {
            err_ = errno;
            return false;
        }
        if (t_.traces_) {
            if (FILE* log = t_.traces_->open(TraceFile::Log)) std::fputs("inizio", log);
            if (opt_.figures) intervals_.attach(t_.traces_->open(TraceFile::Intervals));
        }
        song_.attach(out_);
        if (opt_.layout) {
            // LaTeX of the program's own, with its parameters' "#".
            layout::header_frame(header_, &before_, &after_);
            song_.put(before_);
        }
        if (opt_.escape_hashes) song_.set_filter(&escaper_);
        song_.put(kSongBegin);
        song_.put(header_);
        song_.lit("\n\n");
        return true;
    }

    // Writes the end and closes the file.
    Error close() {
        song_.put(kSongEnd);
        song_.put(after_);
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
        if (file_.file()) {
            out_ = nullptr;
            if (!bad && std::fflush(file_.file()) != 0) {
                bad = true;
                err = errno;
            }
            if (bad) {
                file_.Discard();
                return failure("cannot write the song file", path_, err);
            }
            if (Error e = file_.Commit(false))
                return Error("cannot write the song file " + path_ + ": " + e.message);
            return Error();
        }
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
    NewFile file_;
    FILE* out_ = nullptr;
    int err_ = 0;
    BufferedWriter song_;
    BufferedWriter intervals_;
    sheet::HashEscaper escaper_;
    struct line* pending_ = nullptr;
    State state_ = State::Waiting;
    std::vector<token> slots_[2];
    int slot_ = 0;
    layout::Writer layout_;
    layout::Line lines_[2];  // with layout as written: the line before and this one
    std::string before_, after_;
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
    layout_out_ = {0, 0};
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
    if (opt.figures) {
        dict = dictionary_.load(opt.dictionary, progress(Figures));
        tprintf(progress(Figures), "genero lista accordi\n");
        if (traces_) {
            nf = traces_->open(TraceFile::Notes);  // the traces exist, if empty
            co = traces_->open(TraceFile::Fingering);
        }
    }
    transposed_ = opt.transposition != 0 || opt.print_notes != PrintNotes::AsWritten;

    struct Detach {
        Scanner& s;
        ~Detach() {
            s.listener = nullptr;
            s.window = nullptr;
            s.keep_tokens = true;
            s.trace_out = nullptr;
        }
    } detach{scanner_};
    scanner_.line_no = opt.first_line;
    scanner_.extended = opt.extended || opt.notation != chordname::Notation::Letters;
    scanner_.notation = opt.notation;
    transposition_.notation = opt.notation;
    transposition_.in_key = opt.spell_in_key;
    transposition_.key = spelling::KeyOf(opt.key, opt.notation);
    transposition_.print = opt.figures && opt.print_notes != PrintNotes::AsWritten
                               ? PrintNotes::Letters
                               : opt.print_notes;
    scanner_.trace_out = traces_ ? traces_->open(TraceFile::Tokens) : nullptr;
    if (scanner_.trace_out) std::fprintf(scanner_.trace_out, "%s\n", songPath.c_str());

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
    if (opt.figures && dict) tprintf(progress(Figures), "chords: %s\n", dict->name);
    flush_progress(true);
    progress_ = nullptr;
    return result;
}

void Translation::translate_lines(std::string_view text, int tr, bool extended, int firstLine,
                                  chordname::Notation notation) {
    reset();
    scanner_.line_no = firstLine;
    scanner_.extended = extended || notation != chordname::Notation::Letters;
    scanner_.notation = notation;
    transposition_.notation = notation;
    scanner_.scan(text.data(), text.size());
    const bool renamed = tr != 0 || transposition_.print != PrintNotes::AsWritten;
    for (struct line* l = scanner_.lines; l; l = l->next)
        if (l->noWords == 1 && (renamed || has_wide_accidental(l)))
            visit_tokens(l, [&](const token& tok) {
                if (renamed || chordname::has_wide_accidental({tok.name, tok.len})) {
                    transpose_token(transposition_, tok, tr, nullptr);
                    transposed_ = true;
                }
            });
}

namespace {

int run_traduci(const char* songFile, const char* auttitle, const char* options, int ch,
                int textLines, int chordLines, int tr, bool escape, Error* why) {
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
    opt.figures = ch == 1;
    opt.textLines = textLines;
    opt.chordLines = chordLines;
    opt.transposition = tr;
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

int traduci(const char* songFile, const char* auttitle, const char* options, int ch, int textLines,
            int chordLines, int tr, Error* why) {
    return run_traduci(songFile, auttitle, options, ch, textLines, chordLines, tr, false, why);
}

int traduci_escaped(const char* songFile, const char* auttitle, const char* options, int ch,
                    int textLines, int chordLines, int tr, Error* why) {
    return run_traduci(songFile, auttitle, options, ch, textLines, chordLines, tr, true, why);
}
