// Web import from the main window: "Download" against a made-up tab site on
// loopback (directly and through a loopback proxy), "Filter Tags", and the
// proxy settings dialog.
#include "GuiTest.h"
#include "Dialogs/Accessible.h"
#include <sys/stat.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include "Dialogs/ProgressDialog.h"
#include "Dialogs/ProxySettingsDlg.h"
#include "EnvVar.h"
#include "LoopbackHttp.h"
#include "Text/text.h"
#include "Utilities/fetch.h"
#include "Utilities/folderlock.h"
#include "Utilities/websettings.h"

namespace {

// Expects a message box, records it and what the song field held while it
// was shown, and answers OK.
struct Moment {
    // Filled in by ExpectBox while the box is up; tests compare its message, caption and style
    // bits.
    Shown box;
    // The song field as it stood while the box was shown, so a test can see what a running
    // download had put there before it ended.
    wxString songField;
};

// Each instance answers exactly one wxMessageDialog shown modally. A test that expects several
// boxes passes one ExpectBox per box to wxTEST_DIALOG, in the order they appear.
class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    explicit ExpectBox(Moment* seen) : seen_(seen) {}

protected:
    // Runs while the box is still modal, so the song field read here is its value at that instant,
    // not after the download has finished.
    int OnInvoked(wxMessageDialog* dlg) const override {
        seen_->box.message = dlg->GetMessage();
        seen_->box.caption = dlg->GetTitle();
        seen_->box.style = dlg->GetMessageDialogStyle();
        // If several main windows are open, the last one in OpenWindows order wins; if none is
        // open, songField keeps its earlier value.
        for (CantorelFrm* frame : OpenWindows<CantorelFrm>())
            seen_->songField = frame->songCtrl->GetValue();
        // Returned as if OK had been pressed; the code under test sees the box as dismissed and
        // carries on.
        return wxID_OK;
    }

private:
    // Not owned: it points at a Moment on the test's stack, which must outlive the wxTEST_DIALOG
    // call.
    Moment* seen_;
};

// "Download", and the window runs until the download has ended and its end
// was told; `meanwhile` runs on the window's thread between the events.
void Download(CantorelFrm* frame, const std::function<void()>& meanwhile = nullptr) {
    Click(frame, ID_DOWNLOAD);
    // Five minutes at most, so a download that never ends fails the test instead of blocking the
    // run.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    // Each round's Flush delivers pending events, and DownloadRunning reflects what they have
    // done. Boxes shown meanwhile are answered by the ExpectBox objects of the surrounding
    // wxTEST_DIALOG.
    while (frame->DownloadRunning() && std::chrono::steady_clock::now() < give_up) {
        Flush();
        // Runs after each Flush on this thread, only while the download is still running.
        if (meanwhile) meanwhile();
        wxMilliSleep(5);
    }
    // An ASSERT in a helper returns only from Download, so the caller's own checks still run and
    // report as well.
    ASSERT_FALSE(frame->DownloadRunning()) << "the download did not end";
    // One more round of events after the download has stopped, so whatever the window does on its
    // end has run before the caller checks.
    Flush();
}

// The exact request line the site is expected to receive. Title and author from Ask end up in its
// query, so tests that search for "Blue Sky" by "Red Band" must match it.
const char kSearch[] = "/search.php?value=Red+Band+Blue+Sky&search_type=title";
const char kSheet[] = "/tabs/r/Red_Band/Blue_Sky_crd.htm";

// A results page with one link of every kind; only kSheet is a chord sheet
// of "Blue Sky" by "Red Band".
const char kResults[] =
    "<html><body>\n"
    "<a href=\"/search.php?value=Red+Band+Blue+Sky&page=2\">next</a>\n"
    "<a href=\"/tabs/r/Red_Band/Blue_Sky_guitar_pro_crd.htm\">gp</a>\n"
    "<a href=\"/tabs/r/Red_Band/Blue_Sky_tab.htm\">tab</a>\n"
    "<a href=\"/news/Red_Band/Blue_Sky_crd.htm\">news</a>\n"
    "<a href=\"/tabs/r/Red_Band/Grey_Sky_crd.htm\">other song</a>\n"
    "<a href=\"/tabs/r/Red_Bnd/Blue_Sky_crd.htm\">cover</a>\n"
    "<a href=\"/tabs/r/Red_Band/Blue_Sky_crd.htm\">chords</a>\n"
    "<a href='/tabs/r/Red_Band/Blue_Sky_crd_single.htm'>single</a>\n"
    "</body></html>\n";

const char kSheetPage[] =
    "<html>\r\n<head><title>Blue Sky</title></head>\r\n<body>\r\n"
    "<pre>\r\n<span>C</span>     <span>G</span><br>\r\nBlue sky over me\r\n</pre>\r\n"
    "<pre>a second block</pre>\r\n</body></html>\r\n";

// The inside of the first <pre> block with CRLF turned into LF: the song field's expected value
// after a successful Download.
const char kBlock[] = "\n<span>C</span>     <span>G</span><br>\nBlue sky over me\n";

// Every test starts with the site serving kResults and kSheetPage and CANTOREL_TAB_SITE pointing
// at it. A test that edits pages calls Serve again.
class WebImport : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // If Serve's ASSERT fails, SetUp ends with a fatal failure and gtest skips the test body.
        Serve();
    }
    // (Re)starts the site with `pages` and points the program at it.
    void Serve() {
        // The old address holder goes first, so the variable is set anew below.
        siteVar.reset();
        // The site gets its own copy of pages, so later edits need another Serve. The old site is
        // destroyed only after the new one has been built and assigned.
        site = std::make_unique<loopback::Site>(pages);
        ASSERT_NE(site->port(), 0);
        // Built from the new site's address, so it follows whatever port that site was given.
        siteVar =
            std::make_unique<EnvVar>("CANTOREL_TAB_SITE", ("http://" + site->address()).c_str());
    }
    void TearDown() override {
        // The window's teardown runs while the site and the variable still exist. The variable is
        // then dropped before the site it names.
        FrameTest::TearDown();
        siteVar.reset();
        site.reset();
    }
    // Title and author become the search query (see kSearch). The song field text is what a failed
    // or cancelled download must leave untouched.
    void Ask(const char* title, const char* author, const char* songText) {
        frame->titleCtrl->SetValue(title);
        frame->authorCtrl->SetValue(author);
        frame->songCtrl->SetValue(songText);
    }
    // Absolute URL, as it appears in request lines sent to an HTTP proxy.
    std::string Url(const std::string& path) const { return "http://" + site->address() + path; }

    NoProxyEnvironment noProxy_;
    // Maps request path to page body. Serve hands a copy to each new site.
    loopback::Site::Pages pages{{kSearch, kResults}, {kSheet, kSheetPage}};
    std::unique_ptr<loopback::Site> site;
    std::unique_ptr<EnvVar> siteVar;
    // Exists in every test. Only tests that enable it in the proxy settings send it anything; the
    // others check its request list stays empty.
    loopback::Proxy proxy;
};

TEST_F(WebImport, DownloadPutsTheFirstBlockOfTheChosenSheetIntoTheSongField) {
    Ask("Blue Sky", "Red Band", "typed before");
    Moment done;
    // Exactly one box: with no proxy enabled, the only box is the final message.
    wxTEST_DIALOG(Download(frame), ExpectBox(&done));
    EXPECT_EQ(done.box.message, "Finished correctly");
    EXPECT_EQ(done.box.caption, "Download");
    EXPECT_TRUE(done.box.style & wxICON_INFORMATION);
    EXPECT_EQ(frame->songCtrl->GetValue(), kBlock);
    // Only two requests. Every other link on the results page is passed over: the next page, the
    // guitar pro and tab variants, the news path, the other song, the misspelt band and the
    // single-quoted _single link.
    EXPECT_EQ(site->requestLines(),
              (std::vector<std::string>{"GET " + std::string(kSearch) + " HTTP/1.1",
                                        "GET " + std::string(kSheet) + " HTTP/1.1"}));
    EXPECT_TRUE(proxy.requestLines().empty());
    // The offsets are positions in the LF page. "<pre>" starts at 51: 7 + 37 + 7 characters for
    // the html, head and body lines. "</pre>" starts at 112: 51 + 5 for "<pre>" + 56 for the
    // block.
    EXPECT_EQ(ReadFile("pre.txt"), std::string("beg: 51,end: 112\n") + kBlock);
    EXPECT_EQ(ReadFile("tab.txt"),
              "<html>\n<head><title>Blue Sky</title></head>\n<body>\n"
              "<pre>\n<span>C</span>     <span>G</span><br>\nBlue sky over me\n</pre>\n"
              "<pre>a second block</pre>\n</body></html>\n");

    // Filter Tags removes the <span> and <br> tags and keeps the newlines, leaving the chords
    // above the lyric line.
    EXPECT_NO_DIALOG(Click(frame, ID_FILTER_TAGS));
    EXPECT_EQ(frame->songCtrl->GetValue(), "\nC     G\nBlue sky over me\n");
}

TEST_F(WebImport, EnabledProxyIsShownAndCarriesBothRequests) {
    // A second matching sheet link, so the results keep two candidates and rand decides which one
    // is fetched.
    pages[kSearch] =
        std::string(kResults) + "<a href=\"/tabs/r/Red_Band/Blue_Sky_crd2.htm\">v2</a>";
    pages["/tabs/r/Red_Band/Blue_Sky_crd2.htm"] = kSheetPage;
    // Needed because the site copied pages when it was built.
    Serve();
    // Host, port, user, password and the enabled flag, so every request goes through the loopback
    // proxy.
    frame->setProxySettings(
        ProxySettings("127.0.0.1", std::to_string(proxy.port()), "someone", "s3cret", true));
    Ask("Blue Sky", "Red Band", "");

    // The two kept links, in the order they appear on the results page.
    const std::string kept[] = {kSheet, "/tabs/r/Red_Band/Blue_Sky_crd2.htm"};
    // srand(1) gives the sequence an unseeded generator produces. The test draws rand() % 2 to
    // predict the choice, then reseeds so the program's own call draws the same number.
    std::srand(1);  // the generator as nobody seeded it
    const std::string chosen = kept[std::rand() % 2];
    std::srand(1);
    Moment first, second, done;
    // Three boxes: the proxy address is shown once per request, for the search and for the sheet,
    // then the final message.
    wxTEST_DIALOG(Download(frame), ExpectBox(&first), ExpectBox(&second), ExpectBox(&done));
    const wxString proxyText = "127.0.0.1:" + std::to_string(proxy.port());
    for (const Moment* m : {&first, &second}) {
        EXPECT_EQ(m->box.message, proxyText);
        EXPECT_EQ(m->box.caption, "Message");
    }
    // While the sheet is fetched, the field lists the kept links and the URL.
    EXPECT_EQ(second.songField, kept[0] + "\n" + kept[1] + "\n" + Url(chosen));
    EXPECT_EQ(done.box.message, "Finished correctly");
    EXPECT_EQ(frame->songCtrl->GetValue(), kBlock);
    // Both requests went through the proxy with absolute URLs; the sheet request is the one rand
    // chose.
    EXPECT_EQ(proxy.requestLines(), (std::vector<std::string>{"GET " + Url(kSearch) + " HTTP/1.1",
                                                              "GET " + Url(chosen) + " HTTP/1.1"}));
    // No request head sent to the proxy contains the password text.
    for (const std::string& head : proxy.heads()) EXPECT_EQ(head.find("s3cret"), std::string::npos);

    // A copy with only the enabled flag cleared; host, port and credentials stay as they were.
    ProxySettings off = frame->proxySettings();
    off.setEnabled(false);
    frame->setProxySettings(off);
    wxTEST_DIALOG(Download(frame), ExpectBox(&done));
    // The proxy still has just its two earlier requests, while the site got the two direct ones: 2
    // + 2 = 4.
    EXPECT_EQ(proxy.requestLines().size(), 2u);
    EXPECT_EQ(site->requestLines().size(), 4u);
}

TEST_F(WebImport, NothingFoundSaysSoAndKeepsTheSongField) {
    struct Case {
        const char* what;
        const char* title;
        std::string searchPage;  // "" : the search page is missing (404)
        // How many requests the site should have received by the end of the case.
        size_t requests;
        const char* messagePart;
    } cases[] = {
        {"no link of that song", "Blue Sky", "<a href=\"/tabs/r/Red_Band/Grey_Sky_crd.htm\">x</a>",
         1, "No chord sheet"},
        {"sheet without <pre>", "Blue Sky", "<a href=\"/tabs/r/Red_Band/Blue_Sky_crd.htm\">", 2,
         "no <pre>"},
    };
    // Each case starts from the pages the previous case left, so the search page is erased first
    // and put back only when the case supplies one.
    for (const Case& c : cases) {
        pages.erase(kSearch);
        if (!c.searchPage.empty()) pages[kSearch] = c.searchPage;
        // The sheet's only block is in upper-case PRE, which does not count as <pre>. The second
        // case therefore ends at "no <pre>" after fetching the sheet.
        pages[kSheet] = "<html><PRE>upper case does not count</PRE></html>";
        Serve();
        Ask(c.title, "Red Band", "my own\ntext");
        Moment said;
        wxTEST_DIALOG(Download(frame), ExpectBox(&said));
        EXPECT_TRUE(said.box.message.Contains(c.messagePart)) << c.what << ": " << said.box.message;
        EXPECT_EQ(said.box.caption, "Download") << c.what;
        // Unlike "Finished correctly", these messages are not information boxes.
        EXPECT_FALSE(said.box.style & wxICON_INFORMATION) << c.what;
        EXPECT_EQ(frame->songCtrl->GetValue(), "my own\ntext") << c.what;
        // First case: only the search was fetched (1). Second case: the linked sheet as well (2).
        EXPECT_EQ(site->requestLines().size(), c.requests) << c.what;
    }
    // Written when the upper-case-only sheet of the second case was searched for a <pre> block.
    EXPECT_EQ(ReadFile("pre.txt"), "no occurrences of <pre>\n");
}

TEST_F(WebImport, UnreachableSiteSaysWhyAndKeepsTheSongField) {
    // Answers every request with 403, standing in for a proxy that refuses to carry it.
    loopback::Listener refusing(
        [](const std::string&) { return loopback::Response("403 Forbidden", "no"); });
    struct Case {
        const char* what;
        std::function<void()> prepare;  // before the site starts
        const char* site;               // the tab site address; null: the loopback site
        // wget's exit status: 4 for a network failure such as a refused connection, 8 for an error
        // response from the server (here 404, or the proxy's 403).
        int status;
        const char* lastLinePart;
        // Proxy boxes expected before the final message. Only the case that enables the proxy
        // shows one, because wget stops after its first request fails.
        int proxyBoxes;
    } cases[] = {
        {"closed port", [] {}, "http://127.0.0.1:1", 4, "refused", 0},
        {"no search page", [this] { pages.erase(kSearch); }, nullptr, 8, "404", 0},
        {"no song page", [this] { pages.erase(kSheet); }, nullptr, 8, "404", 0},
        {"refusing proxy",
         [this, &refusing] {
             // Sets the settings after the loop's reset at the top of each round, so only this
             // case goes through the refusing listener.
             frame->setProxySettings(
                 ProxySettings("127.0.0.1", std::to_string(refusing.port()), "", "", true));
         },
         nullptr, 8, "403", 1},
    };
    for (const Case& c : cases) {
        pages = {{kSearch, kResults}, {kSheet, kSheetPage}};
        // Clears any proxy left by an earlier round before prepare runs.
        frame->setProxySettings(ProxySettings());
        // Runs before Serve, so pages erased here are missing from the new site.
        c.prepare();
        Serve();
        // With c.site null, the address Serve just set is read back and set again. Either way the
        // variable holds for the rest of the round.
        EnvVar address("CANTOREL_TAB_SITE", c.site ? c.site : std::getenv("CANTOREL_TAB_SITE"));
        Ask("Blue Sky", "Red Band", "my own\ntext");
        Moment proxyBox, said;
        if (c.proxyBoxes) {
            wxTEST_DIALOG(Download(frame), ExpectBox(&proxyBox), ExpectBox(&said));
        } else {
            wxTEST_DIALOG(Download(frame), ExpectBox(&said));
        }
        const wxString& m = said.box.message;
        EXPECT_TRUE(m.Contains("the tab site could not be reached")) << c.what << ": " << m;
        EXPECT_TRUE(m.Contains(wxString::Format("wget ended with status %d: ", c.status)))
            << c.what << ": " << m;
        // The last line of the message carries wget's own reason: "refused", or the status code of
        // the error response.
        EXPECT_TRUE(m.AfterLast('\n').Contains(c.lastLinePart)) << c.what << ": " << m;
        EXPECT_EQ(said.box.caption, "Download") << c.what;
        EXPECT_TRUE(said.box.style & wxICON_ERROR) << c.what;
        EXPECT_EQ(frame->songCtrl->GetValue(), "my own\ntext") << c.what;
    }
    // The refusing listener was asked once over all four cases: only its case enabled it, and no
    // sheet request followed the 403.
    EXPECT_EQ(refusing.requestLines().size(), 1u);
}

// A listener that takes each request and answers nothing until released.
class Silent {
public:
    // The handler blocks the listener's thread in a 5 ms poll until released_ is set, then answers
    // with an empty string.
    Silent()
        : listener_([this](const std::string&) {
              while (!released_) wxMilliSleep(5);
              return std::string();
          }) {}
    // Sets released_ before listener_ is destroyed, since members are destroyed after the
    // destructor body. A handler still waiting can then return and the listener can shut down.
    ~Silent() { released_ = true; }
    loopback::Listener& listener() { return listener_; }

private:
    // Declared before listener_, so it exists before the handler can run and is destroyed after
    // the listener.
    std::atomic<bool> released_{false};
    loopback::Listener listener_;
};

// Only a running progress window titled "Download" counts. Any other window gives null, which is
// how the test sees that cancelling closed it.
ProgressDialog* DownloadWindow() {
    for (ProgressDialog* p : OpenWindows<ProgressDialog>())
        if (p->GetTitle() == "Download" && p->Running()) return p;
    return nullptr;
}

// Download through a proxy that takes the request and never answers: wget
// runs beside the window, which keeps answering (its events run, the song
// field can be edited); "Cancel" of the download's window ends wget, and
// the song field is as it was. A page that takes longer than the time
// limit is given up the same way.
TEST_F(WebImport, SilentProxyLeavesTheWindowAnsweringAndCancelOrTheTimeLimitEndsIt) {
    Silent silent;
    frame->setProxySettings(
        ProxySettings("127.0.0.1", std::to_string(silent.listener().port()), "", "", true));
    Ask("Blue Sky", "Red Band", "my own\ntext");
    bool answered = false, cancelled = false;
    Moment proxyBox, said;
    wxTEST_DIALOG(Download(frame,
                           [&] {
                               // Acts once, and only after the silent proxy has received a request
                               // head, so wget is known to be waiting on it.
                               if (cancelled || silent.listener().heads().empty()) return;
                               // wget waits on the proxy: the window answers.
                               EXPECT_FALSE(FindButton(frame, ID_DOWNLOAD)->IsEnabled());
                               EXPECT_FALSE(FindButton(frame, ID_GEN_SONGBOOK)->IsEnabled());
                               // Runs only if the window's event loop still handles events during
                               // the download; the Flush gives it the chance.
                               frame->CallAfter([&answered] { answered = true; });
                               Flush();
                               // An edit made during the download. The later check shows the field
                               // back at its text from before the download, so this "!" does not
                               // survive the cancel.
                               frame->songCtrl->AppendText("!");
                               ProgressDialog* p = DownloadWindow();
                               ASSERT_NE(p, nullptr);
                               ASSERT_TRUE(p->cancelButton->IsEnabled());
                               // The button event is sent straight to the button's handler instead
                               // of simulating a real click.
                               wxCommandEvent click(wxEVT_BUTTON, p->cancelButton->GetId());
                               click.SetEventObject(p->cancelButton);
                               p->cancelButton->GetEventHandler()->ProcessEvent(click);
                               cancelled = true;
                           }),
                  ExpectBox(&proxyBox), ExpectBox(&said));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(said.box.message, "Download cancelled; the song text is as it was.");
    EXPECT_EQ(said.box.caption, "Download");
    EXPECT_EQ(frame->songCtrl->GetValue(), "my own\ntext");
    EXPECT_EQ(DownloadWindow(), nullptr);
    EXPECT_TRUE(FindButton(frame, ID_DOWNLOAD)->IsEnabled());
    // A cancelled download leaves no search page behind.
    EXPECT_FALSE(FileExists("search.html"));

    // The time limit: no one presses Cancel.
    frame->downloadTimeLimit = std::chrono::seconds(1);
    // Same silent proxy, now with a one-second limit and nobody pressing Cancel: the proxy box,
    // then the time-limit message.
    wxTEST_DIALOG(Download(frame), ExpectBox(&proxyBox), ExpectBox(&said));
    EXPECT_EQ(said.box.message,
              "Download stopped: the tab site did not answer within the time limit of 1 "
              "second. Try again later, or check the proxy settings.");
    EXPECT_TRUE(said.box.style & wxICON_ERROR);
    EXPECT_EQ(frame->songCtrl->GetValue(), "my own\ntext");
    // heads collects across both downloads.
    EXPECT_GE(silent.listener().heads().size(), 1u);
}

TEST_F(WebImport, NoSiteNoWgetOrNoFieldsFetchNothing) {
    Ask("", "Red Band", "kept");
    // With title or author empty, nothing is fetched and no box appears at all.
    EXPECT_NO_DIALOG(Click(frame, ID_DOWNLOAD));
    Ask("Blue Sky", "", "kept");
    EXPECT_NO_DIALOG(Click(frame, ID_DOWNLOAD));

    Ask("Blue Sky", "Red Band", "kept");
    {
        // Unsets the variable for this block only. The address saved in the settings is the only
        // other source, and there is none in this test.
        EnvVar unset("CANTOREL_TAB_SITE", nullptr);
        Moment said;
        wxTEST_DIALOG(Download(frame), ExpectBox(&said));
        EXPECT_TRUE(said.box.message.Contains("No tab site address is set")) << said.box.message;
        EXPECT_TRUE(said.box.message.Contains("CANTOREL_TAB_SITE"));
    }
    {
        // Relative to the working directory. PATH below names the same folder in the test's
        // directory, so wget cannot be found.
        mkdir("empty-bin", 0700);
        EnvVar path("PATH", (dir->path() + "/empty-bin").c_str());
        WriteFile("search.html", kResults);  // an earlier page must not be used
        Moment said;
        wxTEST_DIALOG(Download(frame), ExpectBox(&said));
        EXPECT_TRUE(said.box.message.Contains("Could not start wget")) << said.box.message;
        EXPECT_EQ(said.box.caption, "Download");
    }
    // Neither failure touched the song field, and the site received no request in any of the four
    // attempts.
    EXPECT_EQ(frame->songCtrl->GetValue(), "kept");
    EXPECT_TRUE(site->requestLines().empty());
}

TEST_F(WebImport, FilterTagsMakesOnePassPerTagThenDecodesReferences) {
    // Worked example of one pass per tag. Removing the inner <span> once joins "<sp" and "an>"
    // into a new <span>, which is kept. <br> and </span> go, while <b> and </b> stay. &amp;
    // becomes &, &copy; becomes ©, and &eacute (no semicolon) and the unknown &nosuch; stay as
    // written.
    frame->songCtrl->SetValue("<sp<span>an>G<br>\n<b>la</b> &amp;</span> &copy; &eacute &nosuch;");
    EXPECT_NO_DIALOG(Click(frame, ID_FILTER_TAGS));
    EXPECT_EQ(frame->songCtrl->GetValue(),
              wxString::FromUTF8("<span>G\n<b>la</b> & \u00A9 &eacute &nosuch;"));
}

// A sheet as pages hold it: references in the lyrics (and a tag written as
// references, which stays text). Filter Tags leaves what the page shows.
TEST_F(WebImport, DownloadedReferencesReadAsTheCharactersAfterFilterTags) {
    pages[kSheet] =
        "<html><body><pre><span>C</span>        <span>G</span>\n"
        "Rock &amp; roll, don&#39;t say &quot;no&quot; &#x2014; caf&#233;&nbsp;&lt;b&gt;\n"
        "</pre></body></html>\n";
    Serve();
    Ask("Blue Sky", "Red Band", "");
    Moment done;
    wxTEST_DIALOG(Download(frame), ExpectBox(&done));
    EXPECT_EQ(done.box.message, "Finished correctly");
    // Download leaves references as the page has them; only Filter Tags decodes them.
    EXPECT_TRUE(frame->songCtrl->GetValue().Contains("Rock &amp; roll"))
        << frame->songCtrl->GetValue();
    EXPECT_NO_DIALOG(Click(frame, ID_FILTER_TAGS));
    // &lt;b&gt; becomes <b> only after the tags have been removed, so it stays as text. &nbsp;
    // becomes U+00A0, &#39; an apostrophe and &#x2014; an em dash.
    EXPECT_EQ(frame->songCtrl->GetValue(),
              wxString::FromUTF8("C        G\n"
                                 "Rock & roll, don't say \"no\" \u2014 caf\u00E9\u00A0<b>\n"));
}

TEST_F(WebImport, WindowMethodsFetchAndEmptyTheSongField) {
    // The page comes back with every \r removed.
    EXPECT_EQ(frame->GetURLPage(Url(kSheet)).Freq('\r'), 0);
    EXPECT_TRUE(frame->GetURLPage(Url(kSheet)).StartsWith("<html>\n<head>"));
    frame->songCtrl->SetValue("something");
    // Returns the inside of the block and, as a side effect, empties the song field, which the
    // next line checks.
    EXPECT_EQ(frame->GetLongestPRE("a<pre>x</pre>"), "x");
    EXPECT_TRUE(frame->songCtrl->IsEmpty());
    EXPECT_EQ(frame->Parse("<a href=\"/a\">").size(), 1u);
}

// The proxy settings dialog, opened from the toolbar.
class ProxyDialog : public FrameTest {
protected:
    // Each click opens another dialog (one test keeps two open at once), so the newest, last in
    // the list, is returned. The result is null if none opened.
    ProxySettingsDlg* Open() {
        Click(frame, ID_PROXY);
        Flush();
        std::vector<ProxySettingsDlg*> open = OpenWindows<ProxySettingsDlg>();
        return open.empty() ? nullptr : open.back();
    }
    // wxCheckBox::SetValue sends no event, so the checkbox event is sent by hand. That runs the
    // dialog's handler, which enables or greys the fields.
    static void SetBox(ProxySettingsDlg* dlg, bool checked) {
        dlg->enabledBox->SetValue(checked);
        wxCommandEvent ev(wxEVT_CHECKBOX, ProxySettingsDlg::ID_ENABLEDBOX);
        ev.SetEventObject(dlg->enabledBox);
        ev.SetInt(checked);
        dlg->enabledBox->GetEventHandler()->ProcessEvent(ev);
    }
    static void Type(ProxySettingsDlg* dlg, const char* host, const char* port, const char* user,
                     const char* pass) {
        dlg->proxyCtrl->SetValue(host);
        dlg->portCtrl->SetValue(port);
        dlg->userCtrl->SetValue(user);
        dlg->passCtrl->SetValue(pass);
    }
    static std::vector<bool> FieldsEnabled(ProxySettingsDlg* dlg) {
        return {dlg->proxyCtrl->IsEnabled(), dlg->portCtrl->IsEnabled(), dlg->userCtrl->IsEnabled(),
                dlg->passCtrl->IsEnabled()};
    }
    static std::vector<wxString> Fields(ProxySettingsDlg* dlg) {
        return {dlg->proxyCtrl->GetValue(), dlg->portCtrl->GetValue(), dlg->userCtrl->GetValue(),
                dlg->passCtrl->GetValue()};
    }
    // The window's proxy as the dialog handed it back.
    const ProxySettings& ps() const { return frame->proxySettings(); }
    // Reads the window's settings, not the dialog, so it shows only what OK actually handed over.
    std::vector<wxString> Stored() const {
        return {wxString::FromUTF8(ps().getProxy()), wxString::FromUTF8(ps().getPort()),
                wxString::FromUTF8(ps().getUsername()), wxString::FromUTF8(ps().getPassword())};
    }
};

TEST_F(ProxyDialog, OpensGreyedWithItsControlsInPlace) {
    ProxySettingsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Proxy Settings");
    EXPECT_EQ(dlg->GetId(), 1);
    EXPECT_EQ(dlg->GetParent(), nullptr);
    const long style =
        wxCAPTION | wxSYSTEM_MENU | wxDIALOG_NO_PARENT | wxMINIMIZE_BOX | wxCLOSE_BOX;
    // Only these bits are required; any other style bits may be set as well.
    EXPECT_EQ(dlg->GetWindowStyleFlag() & style, style);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_FALSE(dlg->IsModal());
    EXPECT_FALSE(dlg->enabledBox->IsChecked());
    // Unchecked at first, so all four fields are greyed and empty.
    EXPECT_EQ(FieldsEnabled(dlg), std::vector<bool>(4, false));
    EXPECT_EQ(Fields(dlg), std::vector<wxString>(4));
    EXPECT_TRUE(dlg->passCtrl->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(AccessibleName(dlg->proxyCtrl), "Proxy");
    EXPECT_EQ(AccessibleName(dlg->portCtrl), "Port");
    EXPECT_EQ(AccessibleName(dlg->userCtrl), "Username");
    EXPECT_EQ(AccessibleName(dlg->passCtrl), "Password");

    // id, label, name and x of every control in creation order; the rows keep
    // their order from top to bottom and nothing overlaps or is clipped.
    const struct {
        wxWindow* w;
        int id;
        const char* label;
        const char* name;
        // x must match exactly and y is only a lower bound. Width is checked only when positive;
        // -1 leaves a label at its own width.
        int x, y, width;
    } controls[] = {
        {dlg->passText, 1011, "Password", "passText", 23, 212, -1},
        {dlg->userText, 1010, "Username", "userText", 24, 168, -1},
        {dlg->portText, 1009, "Port", "portText", 23, 120, -1},
        {dlg->proxyText, 1008, "Proxy", "proxyText", 24, 74, -1},
        {dlg->passCtrl, 1007, nullptr, "passCtrl", 153, 209, 224},
        {dlg->userCtrl, 1006, nullptr, "userCtrl", 154, 163, 224},
        {dlg->portCtrl, 1005, nullptr, "portCtrl", 154, 115, 224},
        {dlg->enabledBox, 1004, "Enabled", "enabledBox", 28, 19, 190},
        {dlg->proxyCtrl, 1003, nullptr, "proxyCtrl", 154, 72, 224},
        {dlg->WxButton2, 1002, "Cancel", "WxButton2", 208, 264, 102},
        {dlg->okButton, 1001, "OK", "okButton", 90, 263, 102},
        {dlg->tabSiteText, 1012, "Tab site", "tabSiteText", 24, 262, -1},
        {dlg->tabSiteCtrl, 1013, nullptr, "tabSiteCtrl", 154, 257, 224},
        {dlg->noteText, 1014, nullptr, "noteText", 24, 296, -1},
    };
    // Fourteen children, one per row of the table, so the dialog has no control beyond those
    // listed.
    ASSERT_EQ(dlg->GetChildren().size(), 14u);
    const wxSize client = dlg->GetClientSize();
    for (const auto& c : controls) {
        wxWindow* child = c.w;
        EXPECT_EQ(child->GetParent(), dlg) << c.name;
        EXPECT_EQ(child->GetId(), c.id) << c.name;
        EXPECT_EQ(child->GetName(), c.name);
        if (c.label) {
            EXPECT_EQ(child->GetLabel(), c.label);
        }
        const wxRect r = child->GetRect();
        EXPECT_EQ(r.x, c.x) << c.name;
        EXPECT_GE(r.y, c.y) << c.name;
        if (c.width > 0) {
            EXPECT_EQ(r.width, c.width) << c.name;
        }
        // No control may reach past the dialog's client area.
        EXPECT_LE(r.GetRight(), client.x) << c.name;
        EXPECT_LE(r.GetBottom(), client.y) << c.name;
        // Every pair of listed controls is compared, so any two that overlap fail under both
        // names.
        for (const auto& other : controls) {
            if (other.w != c.w) {
                EXPECT_FALSE(r.Intersects(other.w->GetRect())) << c.name << " " << other.name;
            }
        }
    }
    // The password field is left out of this list.
    for (wxTextCtrl* field : {dlg->proxyCtrl, dlg->portCtrl, dlg->userCtrl})
        EXPECT_TRUE(field->IsSingleLine()) << field->GetName();
    EXPECT_GE(dlg->GetSize().x, 410);
    EXPECT_GE(dlg->GetSize().y, 345);
}

// "OK" keeps the tab site's address and the proxy for the next start, in
// the user's configuration folder; the password never goes there (without
// a keyring it is kept for the run only). CANTOREL_TAB_SITE wins over the
// address set here.
TEST_F(ProxyDialog, OkKeepsTheTabSiteAndProxyForTheNextStartButNotThePassword) {
    // With no session bus no keyring can be reached, so the password can only stay in memory for
    // this run.
    EnvVar noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // Unset so that the address typed in the dialog is the one in use.
    EnvVar noSite("CANTOREL_TAB_SITE", nullptr);
    ProxySettingsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(AccessibleName(dlg->tabSiteCtrl), "Tab site");
    // Refused because of its scheme; the dialog stays open for another try.
    dlg->tabSiteCtrl->SetValue("ftp://tabs.test");
    Shown said;
    wxTEST_DIALOG(Click(dlg, ProxySettingsDlg::ID_OKBUTTON), ExpectMessage(&said));
    EXPECT_TRUE(said.message.StartsWith("The tab site's address must start with http://"));
    ASSERT_EQ(OpenWindows<ProxySettingsDlg>().size(), 1u);

    dlg->tabSiteCtrl->SetValue("http://tabs.test/");
    SetBox(dlg, true);
    Type(dlg, "proxy.test", "3128", "", "s3cret");
    // Replaces the empty user that Type sets next, checking that non-ASCII text is written as
    // UTF-8.
    dlg->userCtrl->SetValue(wxString::FromUTF8("J\u00FCrgen"));
    EXPECT_NO_DIALOG(Click(dlg, ProxySettingsDlg::ID_OKBUTTON));
    Flush();
    EXPECT_EQ(web::TabSiteAddress(ps().getTabSite()), "http://tabs.test");
    std::string conf;
    // ASSERT_FALSE here means the read succeeded and conf holds the file.
    ASSERT_FALSE(ReadRegularFile(stateHome + "/config/cantorel/web.conf", &conf));
    EXPECT_NE(conf.find("tab_site=http://tabs.test\n"), std::string::npos) << conf;
    EXPECT_NE(conf.find("proxy_host=proxy.test\n"), std::string::npos) << conf;
    EXPECT_NE(conf.find("proxy_user=J\u00FCrgen\n"), std::string::npos) << conf;  // UTF-8
    EXPECT_EQ(conf.find("s3cret"), std::string::npos) << conf;
    EXPECT_EQ(ps().getPassword(), "s3cret");  // for this run

    // The next start.
    frame->setProxySettings(ProxySettings());
    // Reads web.conf as at a new start, after the settings were emptied, so everything checked
    // next came from the file.
    frame->initProxy();
    EXPECT_TRUE(ps().getEnabled());
    // The password comes back empty because it was never written to the file.
    EXPECT_EQ(Stored(),
              (std::vector<wxString>{"proxy.test", "3128", wxString::FromUTF8("J\u00FCrgen"), ""}));
    EXPECT_EQ(web::TabSiteAddress(ps().getTabSite()), "http://tabs.test");
    {
        // The environment variable overrides the saved address only while it is set.
        EnvVar site("CANTOREL_TAB_SITE", "http://other.test");
        EXPECT_EQ(web::TabSiteAddress(ps().getTabSite()), "http://other.test");
    }
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->tabSiteCtrl->GetValue(), "http://tabs.test");
    EXPECT_EQ(dlg->userCtrl->GetValue(), wxString::FromUTF8("J\u00FCrgen"));
    dlg->Close();
}

TEST_F(ProxyDialog, OkStoresTheTextsOnlyWithTheBoxChecked) {
    ProxySettingsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    SetBox(dlg, true);
    // Checking the box enables all four fields.
    EXPECT_EQ(FieldsEnabled(dlg), std::vector<bool>(4, true));
    Type(dlg, "proxy.test", "3128", "me", "pa ss");
    Click(dlg, ProxySettingsDlg::ID_OKBUTTON);
    Flush();
    EXPECT_TRUE(OpenWindows<ProxySettingsDlg>().empty());
    EXPECT_TRUE(ps().getEnabled());
    // Every field is stored as typed, the space inside the password too.
    EXPECT_EQ(Stored(), (std::vector<wxString>{"proxy.test", "3128", "me", "pa ss"}));

    // Reopened: checked, filled in, and the fields can be edited.
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->enabledBox->IsChecked());
    EXPECT_EQ(Fields(dlg), Stored());
    EXPECT_EQ(FieldsEnabled(dlg), std::vector<bool>(4, true));

    // Unchecked: only the flag changes, whatever the fields show.
    SetBox(dlg, false);
    SetBox(dlg, true);
    Type(dlg, "other.test", "8080", "", "");
    // Unchecked at OK time, so the newly typed texts are discarded and only the flag is stored.
    SetBox(dlg, false);
    EXPECT_EQ(FieldsEnabled(dlg), std::vector<bool>(4, false));
    Click(dlg, ProxySettingsDlg::ID_OKBUTTON);
    Flush();
    EXPECT_FALSE(ps().getEnabled());
    EXPECT_EQ(Stored(), (std::vector<wxString>{"proxy.test", "3128", "me", "pa ss"}));

    // Texts are stored as typed, empty ones too (but the port).
    dlg = Open();
    SetBox(dlg, true);
    // The port keeps its leading zero and the host may be empty; OK stores the texts as they are.
    Type(dlg, "", "08080", "", "");
    Click(dlg, ProxySettingsDlg::ID_OKBUTTON);
    Flush();
    EXPECT_TRUE(ps().getEnabled());
    EXPECT_EQ(Stored(), (std::vector<wxString>{"", "08080", "", ""}));
}

TEST_F(ProxyDialog, OkRefusesAPortThatIsNoNumberFrom1To65535) {
    // Unchecked, with port 3128 stored, so any refused OK must leave both unchanged.
    frame->setProxySettings(ProxySettings("kept.test", "3128", "", "", false));
    // All refused: letters, empty, 0, values above 65535, signs, surrounding spaces, a letter o, a
    // colon, six digits.
    for (const char* port : {"abc", "", "0", "65536", "99999", "-1", "+80", " 80", "80 ", "8o80",
                             "3128:1", "100000"}) {
        ProxySettingsDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        SetBox(dlg, true);
        Type(dlg, "proxy.test", port, "", "");
        Shown said;
        wxTEST_DIALOG(Click(dlg, ProxySettingsDlg::ID_OKBUTTON), ExpectMessage(&said));
        Flush();
        EXPECT_EQ(said.message, "The port must be a number from 1 to 65535.") << port;
        EXPECT_EQ(OpenWindows<ProxySettingsDlg>().size(), 1u) << port;  // stays open
        EXPECT_FALSE(ps().getEnabled()) << port;
        EXPECT_EQ(Stored(), (std::vector<wxString>{"kept.test", "3128", "", ""})) << port;
        EXPECT_EQ(dlg->portCtrl->GetValue(), port);
        // A refused OK leaves the dialog open, so it is closed before the next port is tried.
        dlg->Close();
        Flush();
    }
    // The bounds 1 and 65535 and a value between them are accepted, and the dialog closes.
    for (const char* port : {"1", "80", "65535"}) {
        ProxySettingsDlg* dlg = Open();
        SetBox(dlg, true);
        Type(dlg, "proxy.test", port, "", "");
        EXPECT_NO_DIALOG(Click(dlg, ProxySettingsDlg::ID_OKBUTTON));
        Flush();
        EXPECT_TRUE(OpenWindows<ProxySettingsDlg>().empty()) << port;
        EXPECT_EQ(ps().getPort(), port);
    }
    // With the box unchecked the port is not looked at: only the flag changes.
    ProxySettingsDlg* dlg = Open();
    SetBox(dlg, false);
    dlg->portCtrl->SetValue("abc");
    EXPECT_NO_DIALOG(Click(dlg, ProxySettingsDlg::ID_OKBUTTON));
    Flush();
    EXPECT_FALSE(ps().getEnabled());
    // Still 65535, the last port the loop above accepted.
    EXPECT_EQ(ps().getPort(), "65535");
}

TEST_F(ProxyDialog, CancelAndCloseBoxDiscardTheLastOkWins) {
    frame->setProxySettings(ProxySettings("kept.test", "1", "u", "p", false));
    for (int how = 0; how < 2; ++how) {
        ProxySettingsDlg* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        SetBox(dlg, true);
        Type(dlg, "typed.test", "2", "v", "q");
        // The Cancel button's id; how == 1 uses the close box instead.
        if (how == 0)
            Click(dlg, ProxySettingsDlg::ID_WXBUTTON2);
        else
            dlg->Close();
        Flush();
        EXPECT_TRUE(OpenWindows<ProxySettingsDlg>().empty()) << how;
        EXPECT_FALSE(ps().getEnabled()) << how;
        EXPECT_EQ(Stored(), (std::vector<wxString>{"kept.test", "1", "u", "p"})) << how;
    }

    ProxySettingsDlg* first = Open();
    // A second click opens a second dialog while the first is still open.
    ProxySettingsDlg* second = Open();
    ASSERT_NE(first, second);
    EXPECT_TRUE(frame->IsEnabled());  // modeless: the window stays usable
    SetBox(second, true);
    Type(second, "second.test", "2222", "", "");
    SetBox(first, true);
    Type(first, "first.test", "1111", "", "");
    Click(second, ProxySettingsDlg::ID_OKBUTTON);
    // The first dialog's OK comes last, so its values are the ones kept.
    Click(first, ProxySettingsDlg::ID_OKBUTTON);
    Flush();
    EXPECT_EQ(ps().getProxy(), "first.test");
    EXPECT_EQ(ps().getPort(), "1111");
}

// The dialog has no parent: it may stay open after the main window has
// closed, and its "OK" then still keeps the settings for the next start.
TEST_F(ProxyDialog, OkAfterTheMainWindowClosedKeepsTheSettingsForTheNextStart) {
    // No keyring, as above; the password is not under test here.
    EnvVar noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ProxySettingsDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    frame->Close();  // nothing unsaved: no question
    Flush();
    ASSERT_TRUE(OpenWindows<CantorelFrm>().empty());
    ASSERT_EQ(OpenWindows<ProxySettingsDlg>().size(), 1u);
    SetBox(dlg, true);
    Type(dlg, "late.test", "8080", "", "");
    EXPECT_NO_DIALOG(Click(dlg, ProxySettingsDlg::ID_OKBUTTON));
    Flush();
    EXPECT_TRUE(OpenWindows<ProxySettingsDlg>().empty());
    ProxySettings next;
    // No window exists any more, so the settings are read straight from the file, as a next start
    // would.
    web::LoadWebSettings(next);
    EXPECT_TRUE(next.getEnabled());
    EXPECT_EQ(next.getProxy(), "late.test");
    EXPECT_EQ(next.getPort(), "8080");
}

}  // namespace

// While another run holds the folder, "Download" says so and fetches nothing.
TEST_F(WebImport, FolderInUseByAnotherRunFetchesNothing) {
    Ask("Blue Sky", "Red Band", "kept");
    // Held for as long as `other` lives, that is, for the rest of the test, so the window's
    // download meets the folder already held.
    FolderLock other;
    ASSERT_TRUE(other.held());
    Moment said;
    wxTEST_DIALOG(Download(frame), ExpectBox(&said));
    EXPECT_EQ(said.box.message, "Another Cantorel run is using this folder");
    EXPECT_EQ(frame->songCtrl->GetValue(), "kept");
    EXPECT_TRUE(site->requestLines().empty());
    // No search page was written, so the refusal came before any fetch.
    EXPECT_FALSE(FileExists("search.html"));
}
