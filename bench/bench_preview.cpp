// Preview benchmark: from a keystroke in the song text to the new page image
// in the "Preview" panel, in the real window (run it on a display, e.g.
// `xvfb-run -a build/bench_preview`, from a folder with chords.txt). Types a
// typical song (40 lines), waits for its first page, then changes one
// character at a time, each after the last page was shown, and prints the
// time from the change to the new image: every run, the median and the
// longest. The pause before the page is made (kPreviewPause) is part of
// it; meanwhile it measures how long the window took to answer each key.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <wx/app.h>
#include "CantorelFrm.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Pump() {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxTheApp->ProcessIdle();
}

// Waits until the panel has shown more than `count` images; false after a
// minute.
bool WaitForImage(CantorelFrm* frame, unsigned long count) {
    const auto giveUp = Clock::now() + std::chrono::minutes(1);
    while (frame->PreviewsShown() <= count && Clock::now() < giveUp) {
        Pump();
        wxMilliSleep(2);
    }
    return frame->PreviewsShown() > count;
}

}  // namespace

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    wxEntryStart(argc, argv);
    wxTheApp->CallOnInit();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    CantorelFrm* frame = new CantorelFrm(nullptr);
    frame->Show();
    std::string song;
    const char* verse[] = {
        "Am       F          C           G", "Walking down the river where the willows grow",
        "Am       F           C        G", "Singing all the songs that only we would know"};
    for (int i = 0; i < 10; ++i)
        for (const char* line : verse) song += std::string(line) + "\n";
    frame->titleCtrl->SetValue("River Song");
    frame->authorCtrl->SetValue("Bench Band");
    frame->songCtrl->SetValue(song);
    if (!WaitForImage(frame, 0)) {
        std::fprintf(stderr, "no preview: %s\n",
                     frame->previewStatus->GetLabel().utf8_str().data());
        return 1;
    }
    std::vector<double> times, keys;
    for (int i = 0; i < runs; ++i) {
        const unsigned long before = frame->PreviewsShown();
        const auto start = Clock::now();
        frame->songCtrl->AppendText(i % 2 ? "a" : "o");  // one keystroke
        keys.push_back(Ms(Clock::now() - start));
        if (!WaitForImage(frame, before)) {
            std::fprintf(stderr, "no new preview after keystroke %d\n", i + 1);
            return 1;
        }
        times.push_back(Ms(Clock::now() - start));
        std::printf("keystroke %2d: new image after %7.1f ms (the key took %.2f ms)\n", i + 1,
                    times.back(), keys.back());
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "median %.1f ms, longest %.1f ms (pause before the page: %d ms); longest key "
        "%.2f ms\n",
        sorted[sorted.size() / 2], sorted.back(), CantorelFrm::kPreviewPause,
        *std::max_element(keys.begin(), keys.end()));
    // Nothing typed is left to keep: the window's copy of unsaved work goes.
    for (wxTextCtrl* field : {frame->titleCtrl, frame->authorCtrl, frame->songCtrl}) field->Clear();
    frame->KeepNow();
    frame->Destroy();
    Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
