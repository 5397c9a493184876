// The translation as a value: traces through a sink, and two translations
// that share nothing, one after the other or at once.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "Translate.h"
#include "Utilities/songfile.h"

namespace {

// Trace files kept in memory.
class MemoryTraces : public TraceSink {
public:
    // Copying is deleted because the object owns the open streams and their buffers.
    MemoryTraces() = default;
    MemoryTraces(const MemoryTraces&) = delete;
    MemoryTraces& operator=(const MemoryTraces&) = delete;
    // The streams are closed before their buffers are freed, because the memory streams still hold
    // them until fclose.
    ~MemoryTraces() override {
        close();
        for (char* d : data_) std::free(d);
    }
    // A trace file maps to its enum value as a slot index; the progress trace uses the last slot.
    FILE* open(TraceFile which) override { return open(static_cast<int>(which)); }
    FILE* progress() override { return open(kProgress); }
    // Every trace, numbered; closes them.
    std::string all() {
        // Closing first makes every buffer and size final; a trace that was never opened prints as
        // "-".
        close();
        std::string out;
        for (int k = 0; k < kCount; ++k)
            out += "--" + std::to_string(k) + "\n" +
                   (data_[k] ? std::string(data_[k], size_[k]) : "-") + "\n";
        return out;
    }

private:
    FILE* open(int k) {
        // Streams open lazily on first use; later calls return the same stream, so all writes to
        // one trace collect in one buffer.
        if (!files_[k]) files_[k] = open_memstream(&data_[k], &size_[k]);
        return files_[k];
    }
    void close() {
        for (FILE*& f : files_)
            if (f) {
                std::fclose(f);
                f = nullptr;
            }
    }
    static constexpr int kProgress = 5, kCount = 6;
    FILE* files_[kCount] = {};
    char* data_[kCount] = {};
    size_t size_[kCount] = {};
};

struct Job {
    std::string sheet;
    TranslationOptions opt;
    std::string out;
};

const char* const kDictionary =
    "\"\" M | 1 3 5\nm | 1 3b 5\n7 | 1 3 5 7b\nm7 | 1 3b 5 7b\nsus4 | 1 4 5\n";

// The song file and every trace of one translation.
std::string Translated(const Job& job) {
    // The sink is declared before the Translation so it outlives it; the inner scope ends the
    // translation before the traces are read.
    MemoryTraces traces;
    std::string song;
    {
        Translation t(&traces);
        const Error e = t.translate(SheetText(job.sheet), job.out, "{}{}{}{}{}{}", job.opt);
        // On failure the error message takes the place of the song text, so a failed run also
        // gives a comparable result.
        song = e ? "error: " + e.message : ReadFile(job.out);
    }
    return song + traces.all();
}

std::vector<Job> Jobs() {
    // Static, so the pointer stored in the options stays valid on both threads and across every
    // call.
    static const std::string dictionary = kDictionary;
    std::string a, b;
    for (int i = 0; i < 400; ++i) {
        a += "Am   C/G    F#m7  Dsus4\nla città, perché #" + std::to_string(i) + "\n\n";
        b += "G  D/F# Em\nsole mio\nIntro: C G\n  lone words\nBb Eb\n";
    }
    std::vector<Job> jobs(2);
    jobs[0].sheet = a;
    jobs[0].opt.figures = true;
    jobs[0].opt.transposition = 5;
    jobs[0].opt.escape_hashes = true;
    jobs[0].opt.dictionary = &dictionary;
    jobs[0].out = "a.tex";
    jobs[1].sheet = b;
    jobs[1].opt.textLines = jobs[1].opt.chordLines = 1;
    jobs[1].opt.transposition = -2;
    jobs[1].opt.first_line = 40;
    jobs[1].out = "b.tex";
    return jobs;
}

TEST(Translation, TwoTranslationsOnTwoThreadsGiveTheirOwnResults) {
    TempDir dir;
    const std::vector<Job> jobs = Jobs();
    // Each job is first run alone to get the reference results.
    const std::string alone[2] = {Translated(jobs[0]), Translated(jobs[1])};
    ASSERT_NE(alone[0], alone[1]);
    EXPECT_NE(alone[0].find("\\upchord{\\chord{t}"), std::string::npos);
    EXPECT_NE(alone[1].find(" riga:41 "), std::string::npos);
    for (int round = 0; round < 5; ++round) {
        std::string got[2];
        // The second job runs on another thread while this one runs the first; in each of the five
        // rounds, both results must match their solo runs.
        std::thread other([&] { got[1] = Translated(jobs[1]); });
        got[0] = Translated(jobs[0]);
        other.join();
        EXPECT_EQ(got[0], alone[0]) << "round " << round;
        EXPECT_EQ(got[1], alone[1]) << "round " << round;
    }
    // One after the other in the same object: the second is as if alone.
    Translation t;
    // The same object runs two jobs in turn; d.tex must equal b.tex, so nothing carries over from
    // the first run.
    ASSERT_FALSE(t.translate(SheetText(jobs[0].sheet), "c.tex", "{}{}{}{}{}{}", jobs[0].opt));
    ASSERT_FALSE(t.translate(SheetText(jobs[1].sheet), "d.tex", "{}{}{}{}{}{}", jobs[1].opt));
    EXPECT_EQ(ReadFile("d.tex"), ReadFile("b.tex"));
}

TEST(Translation, TracesGoToTheSinkOnlyAndInputIsNeverReadBack) {
    TempDir dir;
    // No sink: no trace file at all.
    {
        Translation t;
        TranslationOptions opt;
        opt.figures = true;
        ASSERT_FALSE(t.translate(SheetText("C\nla\n"), "song.tex", "{}", opt));
    }
    for (const char* f : {"out1.txt", "log.txt", "co.txt", "notes.txt", "intervals.txt"})
        EXPECT_FALSE(FileExists(f)) << f;
    // The song written from a text in memory, whatever "input.txt" holds.
    WriteFile("input.txt", "G\nnot this\n");
    EffectiveOptions opt;
    // The song comes from the text in memory; afterwards input.txt holds that text plus a line
    // end, so the file is written, not read.
    ASSERT_FALSE(WriteSong("Am\nsole\n", "{}{}{}{}{}{}", opt, "song.tex"));
    EXPECT_EQ(Body(ReadFile("song.tex")), "\\Ch{Am}{sole}\n\n");
    EXPECT_EQ(ReadFile("input.txt"), "Am\nsole\n\n");
}

}  // namespace
