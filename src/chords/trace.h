#pragma once
// Traces of the translation and chord code. Progress traces are appended to
// a text when one is kept; the trace files go to a sink that opens each of
// them when it is first written.
#include <cstdio>
#include <string>

// Appends the formatted text to *out; nothing when out is null.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void tprintf(std::string* out, const char* fmt, ...);

// The trace files of a translation.
enum class TraceFile {
    Tokens,     // "out1.txt": the scanner's token trace, new for each song
    Log,        // "log.txt": "inizio" once the song file is made, new for each song
    Fingering,  // "co.txt": how each chord was fingered, appended to
    Notes,      // "notes.txt": the notes of each fingered chord, appended to
    Intervals,  // "intervals.txt": each drawn chord's parts, appended to
};

// Where traces go. open() gives the stream of a trace file, made the first
// time it is asked for (null when the trace is not kept); the sink closes
// what it opened. progress() is where the progress traces go (null: none).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual FILE* open(TraceFile which) = 0;
    virtual FILE* progress() { return nullptr; }
};

// The trace files under their names in the working directory; the progress
// traces to `progress` (null: none).
class TraceFiles : public TraceSink {
public:
    explicit TraceFiles(FILE* progress = nullptr) : progress_(progress) {}
    ~TraceFiles() override;
    TraceFiles(const TraceFiles&) = delete;
    TraceFiles& operator=(const TraceFiles&) = delete;
    FILE* open(TraceFile which) override;
    FILE* progress() override { return progress_; }

private:
    static constexpr int kFiles = 5;
    FILE* files_[kFiles] = {};
    bool tried_[kFiles] = {};
    FILE* progress_;
};

// Opens a scratch or trace file of the working directory ("out1.txt",
// "input.txt") as a new file.
FILE* replace_scratch(const char* name);
