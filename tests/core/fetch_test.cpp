// Web import: link and block extraction, the search query and link filters,
// and real wget runs against a loopback server, directly and through a
// loopback proxy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include "EnvVar.h"
#include "LoopbackHttp.h"
#include "TempDir.h"
#include "Utilities/fetch.h"

namespace {

using Strings = std::vector<std::string>;

// True when part occurs anywhere in text; an empty part is always found, since finding an empty
// string returns position zero.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Parse returns the double-quoted values after each "href=" in page order. The cases show that
// line feeds inside a value are dropped, that an empty value is kept as "", and that the match is
// case-sensitive. After "href=" the next double-quoted text is taken even when it belongs to
// another attribute, which is why '/single' yields the title "t". A value with no closing quote,
// or with no quote at all, yields nothing.
TEST(Parse, DoubleQuotedHrefValuesInOrder) {
    struct Case {
        const char* page;
        std::vector<std::string> links;
    } cases[] = {
        {"<a href=\"/a\">x</a> <a class=\"c\" href=\"/b\">y</a>", {"/a", "/b"}},
        {"<a href=\"\">e</a><a href=\"/x\">", {"", "/x"}},
        {"<a href=\"/ta\nbs/x\">", {"/tabs/x"}},    // line feeds are dropped
        {"<a href='/single' title=\"t\">", {"t"}},  // next quoted text is taken
        {"<a HREF=\"/upper\">", {}},                // case-sensitive
        {"<a href=\"/open", {}},                    // no closing quote
        {"<a href=/bare>", {}},                     // no quote at all
        {"href=\"/a\"href=\"/b\"\nhref=\"/c\"", {"/a", "/b", "/c"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(web::Parse(c.page), c.links) << c.page;
}

// GetLongestPRE returns the text of the first lowercase, attribute-free "<pre>" block and sets
// found. Each call replaces pre.txt with a trace "beg: X,end: Y" plus the block. Positions are
// counted in characters, not bytes: in "città<pre>è</pre>" the "</pre>" is at 11. End is where the
// first "</pre>" of the page sits, even before the opening tag, or -1 when there is none. With no
// closing tag, the first character after "<pre>" is dropped: "é<pre>èa" gives "a".
TEST(GetLongestPRE, FirstBlockAndTraces) {
    struct Case {
        const char* page;
        const char* block;
        bool found;
        const char* preTrace;
    } cases[] = {
        {"a<pre>xyz</pre>b", "xyz", true, "beg: 1,end: 9\nxyz"},
        {"a<pre>\nxyz", "xyz", true, "beg: 1,end: -1\nxyz"},  // one more character dropped
        {"<pre>\nC  G\nla la\n</pre>", "\nC  G\nla la\n", true, "beg: 0,end: 17\n\nC  G\nla la\n"},
        {"<pre>one</pre><pre>second block</pre>", "one", true, "beg: 0,end: 8\none"},
        {"</pre><pre>x</pre>", "x", true, "beg: 6,end: 0\nx"},  // stray close tag first
        {"<pre></pre>", "", true, "beg: 0,end: 5\n"},
        {"x<pre>", "", true, "beg: 1,end: -1\n"},
        {"<PRE>x</PRE>", "", false, "no occurrences of <pre>\n"},
        {"<pre class=\"c\">x</pre>", "", false, "no occurrences of <pre>\n"},
        {"città<pre>è</pre>", "è", true, "beg: 5,end: 11\nè"},  // positions in characters
        {"é<pre>èa", "a", true, "beg: 1,end: -1\na"},           // a whole character dropped
        {"é<pre>è", "", true, "beg: 1,end: -1\n"},
    };
    for (const Case& c : cases) {
        // A fresh directory per case, so pre.txt and tab.txt of one case cannot leak into the
        // next.
        TempDir dir;
        WriteFile("pre.txt", "an older trace that must go");
        // Preset to the opposite of the expected value, so the check proves the call writes found
        // in both outcomes.
        bool found = !c.found;
        EXPECT_EQ(web::GetLongestPRE(c.page, &found), c.block) << c.page;
        EXPECT_EQ(found, c.found) << c.page;
        EXPECT_EQ(ReadFile("pre.txt"), c.preTrace) << c.page;
        // The whole page is copied to tab.txt only when a block was found.
        if (c.found)
            EXPECT_EQ(ReadFile("tab.txt"), c.page);
        else
            EXPECT_FALSE(FileExists("tab.txt"));
    }
}

// Only the exact tags "<span>", "</span>" and "<br>" are removed, in a single pass. Removing the
// inner "<span>" of "<sp<span>an>" therefore leaves a new "<span>". Tags with attributes, "<br/>",
// uppercase tags and entities stay.
TEST(FilterTags, RemovesEachTagInOnePass) {
    struct Case {
        const char* text;
        const char* filtered;
    } cases[] = {
        {"a<span>b</span><br>c", "abc"},
        {"<sp<span>an>", "<span>"},
        {"<span class=\"x\">G</span><br/><BR>&nbsp;", "<span class=\"x\">G<br/><BR>&nbsp;"},
        {"C<br>\nla<br>", "C\nla"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(web::FilterTags(c.text), c.filtered);
}

// References are decoded in one pass, so "&amp;lt;" becomes "&lt;" and not "<". Named references
// are case-sensitive and need their semicolon. Numeric ones in 128–159 map through Windows-1252.
// Zero, surrogates, values past 0x10FFFF, non-digits and overflowing numbers are left exactly as
// written.
TEST(DecodeReferences, KnownReferencesBecomeTheirCharactersOthersStay) {
    struct Case {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"Simon &amp; Garfunkel", "Simon & Garfunkel"},
        {"&lt;b&gt; &quot;hi&quot; don&#39;t it&apos;s", "<b> \"hi\" don't it's"},
        {"a&nbsp;b", "a\u00A0b"},
        {"caf&#233; &#xE8; &#XE9; &#x2019;", "caf\u00E9 \u00E8 \u00E9 \u2019"},
        {"&#128512;", "\U0001F600"},
        {"&#150; &#x80;", "\u2013 \u20AC"},  // 128-159 as Windows-1252, as browsers do
        {"&amp;lt; stays one pass", "&lt; stays one pass"},
        // every named reference of HTML, of one or two characters
        {"caf&eacute; &copy; &hellip;&rsquo;&Eacute; &euro;5 &ntilde;&Ntilde;",
         "caf\u00E9 \u00A9 \u2026\u2019\u00C9 \u20AC5 \u00F1\u00D1"},
        {"&NotEqualTilde; &fjlig; &CounterClockwiseContourIntegral; &AElig;&zwnj;&zopf;",
         "\u2242\u0338 fj \u2233 \u00C6\u200C\U0001D56B"},
        // unknown, unfinished or impossible references stay as they are
        {"&EACUTE; &eacute & x &amp &#; &#x; &#12a; &#0; &#xD800; &#x110000; &nosuchname;",
         "&EACUTE; &eacute & x &amp &#; &#x; &#12a; &#0; &#xD800; &#x110000; &nosuchname;"},
        {"&CounterClockwiseContourIntegralX; &a&amp;", "&CounterClockwiseContourIntegralX; &a&"},
        {"R&B; AC&DC &&amp;", "R&B; AC&DC &&"},
        {"&#999999999999;", "&#999999999999;"},
        {"", ""},
        {"no references", "no references"},
        {"&amp;&amp;", "&&"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::DecodeReferences(c.text), c.decoded) << c.text;
}

// Author comes first, then "+", then title. Each blank becomes "+", so "  two  " plus the joining
// blank gives "++two+++". Letters, digits and "-._~" stay as they are; every other byte, including
// each UTF-8 byte, becomes %XX in uppercase hex, so "à" gives %C3%A0.
TEST(SearchQuery, AuthorFirstBlanksAsPlusOthersEncoded) {
    struct Case {
        const char* author;
        const char* title;
        const char* query;
    } cases[] = {
        {"Red Band", "Blue Sky", "value=Red+Band+Blue+Sky"},
        {"AC/DC", "T.N.T.", "value=AC%2FDC+T.N.T."},
        {"a&b=c", "x?y#z+%", "value=a%26b%3Dc+x%3Fy%23z%2B%25"},
        {"Città", "Perché", "value=Citt%C3%A0+Perch%C3%A9"},
        {"  two  ", "a~b-c_d", "value=++two+++a~b-c_d"},
        {"tab\there", "\"q\"", "value=tab%09here+%22q%22"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::SearchQuery(c.author, c.title), c.query);
    EXPECT_EQ(web::SearchURL("http://tabs.test", "Red Band", "Blue Sky"),
              "http://tabs.test/search.php?value=Red+Band+Blue+Sky&search_type=title");
}

// The expected values show that a set CANTOREL_TAB_SITE wins over the argument, and that trailing
// slashes, even doubled ones, are trimmed from whichever address is used. Because the variable is
// read at each call, every block sees its own value.
TEST(TabSiteAddress, ReadFromTheEnvironmentAtEachCall) {
    {
        EnvVar site("CANTOREL_TAB_SITE", nullptr);
        EXPECT_EQ(web::TabSiteAddress(""), "");
        EXPECT_EQ(web::TabSiteAddress("http://set.test/"), "http://set.test");
    }
    {
        EnvVar site("CANTOREL_TAB_SITE", "http://127.0.0.1:8080");
        EXPECT_EQ(web::TabSiteAddress(""), "http://127.0.0.1:8080");
        EXPECT_EQ(web::TabSiteAddress("http://set.test"), "http://127.0.0.1:8080");
    }
    EnvVar site("CANTOREL_TAB_SITE", "http://tabs.test//");
    EXPECT_EQ(web::TabSiteAddress(""), "http://tabs.test");
}

// A link is kept only when it starts with "/tabs/", is not a search.php path, and has an author
// folder equal to the author with blanks as underscores, case-sensitive. Its file name must be the
// whole title the same way followed by "_crd". "Red_Band/Blue_crd" and "Red/Blue_Sky_crd" both
// fail. Page order is kept.
TEST(FilterLinks, KeepsChordSheetsOfTheSongInPageOrder) {
    const Strings links = {
        "/tabs/x/the_band/song_crd.htm",
        "/search.php?page=2",
        "/tabs/x/the_band/song_guitar_pro.htm",
        "/tabs/x/the_band/song_tab.htm",
        "/tabs/search.php/the_band/song_crd.htm",  // search page
        "/other/the_band/song_crd.htm",            // not under /tabs
        "http://elsewhere.test/tabs/the_band/song_crd.htm",
        "/tabs/x/The_Band/song_crd.htm",  // case-sensitive
        "/tabs/x/the_band/other_crd.htm",
        "/tabs/y/the_band/song_crd2.htm",
        "",
    };
    EXPECT_EQ(web::FilterLinks(links, "the band", "song"),
              (Strings{"/tabs/x/the_band/song_crd.htm", "/tabs/y/the_band/song_crd2.htm"}));
    EXPECT_EQ(web::FilterLinks({"/tabs/r/Red_Band/Blue_Sky_crd.htm",
                                "/tabs/r/Red_Band/Blue_crd.htm", "/tabs/r/Red/Blue_Sky_crd.htm"},
                               "Red Band", "Blue Sky"),
              (Strings{"/tabs/r/Red_Band/Blue_Sky_crd.htm"}));
    // Letters beyond ASCII count as written too.
    EXPECT_EQ(web::FilterLinks(
                  {"/tabs/c/Città_crd.htm", "/tabs/c/CITTÀ_crd.htm", "/tabs/c/Cittá_crd.htm"}, "",
                  "Città"),
              (Strings{"/tabs/c/Città_crd.htm"}));
}

// ChooseLink picks std::rand() % n. With one link it gives 0.
TEST(ChooseLink, FollowsTheUnseededGenerator) {
    EXPECT_EQ(web::ChooseLink(1), 0u);
    // Seed 1 reproduces the sequence of a program that never called srand, as the C standard
    // defines it.
    std::srand(1);  // the sequence of a generator nobody seeded
    const int expected[] = {std::rand() % 3, std::rand() % 5};
    // Reseeding makes ChooseLink draw the same two numbers that were just recorded.
    std::srand(1);
    EXPECT_EQ(web::ChooseLink(3), static_cast<size_t>(expected[0]));
    EXPECT_EQ(web::ChooseLink(5), static_cast<size_t>(expected[1]));
}

// The URL is passed as a single argument, shell characters included. The output always goes to
// search.html, and "-Y on" is added only when the flag is true.
TEST(Wget, ArgumentsAndEnvironmentCarryOnlyHostAndPort) {
    const ProxySettings off("proxy.test", "3128", "user", "secret", false);
    const ProxySettings on("proxy.test", "3128", "user", "secret", true);
    const std::string url = "http://tabs.test/search.php?value=a+b&search_type=title; rm -rf x";
    EXPECT_EQ(web::WgetArguments(url, false), (Strings{"wget", url, "-O", "search.html"}));
    EXPECT_EQ(web::WgetArguments(url, true),
              (Strings{"wget", url, "-O", "search.html", "-Y", "on"}));
    // A disabled proxy adds no variables. An enabled one sets three variables holding only
    // "host:port", never the user or password; an empty host and port give ":".
    EXPECT_TRUE(web::WgetEnvironment(off).empty());
    using Env = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(web::WgetEnvironment(on), (Env{{"http_proxy", "proxy.test:3128"},
                                             {"https_proxy", "proxy.test:3128"},
                                             {"HTTP_PROXY", "proxy.test:3128"}}));
    EXPECT_EQ(web::WgetEnvironment(ProxySettings("", "", "u", "p", true)).front().second, ":");
}

// CRLF and lone CR both become LF, and a final LF is added when missing, so "a" gives "a\n". Empty
// input stays empty, and blank lines are kept. Bytes that are not UTF-8 are read as Windows-1252.
TEST(PageText, LineEndsBecomeSingleLineFeeds) {
    struct Case {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"a", "a\n"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\n\r\nc", "a\nb\n\nc\n"},
        {"a\n\n", "a\n\n"},
        {"caf\xe9 \x93q\x94", "café “q”\n"},  // not UTF-8: Windows-1252
        {"città", "città\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::PageText(c.bytes), c.text);
}

// Blanks are trimmed from both ends of the last line. If nothing is left, the message ends
// "status." Otherwise it ends "status: line". Windows-1252 bytes are converted as in PageText.
TEST(FailureText, StatusThenTheLastLineWithoutItsBlanks) {
    const std::string head =
        "Download stopped: the tab site could not be reached.\nwget ended with status ";
    const struct {
        int status;
        std::string lastLine;
        const char* said;
    } cases[] = {
        {4, "", "4."},
        {4, " \t\r\n", "4."},
        {8, "  2026-01-01 ERROR 404: Not Found.\n", "8: 2026-01-01 ERROR 404: Not Found."},
        {8, "caf\xe9 d\xe9j\xe0\r\n", "8: café déjà"},  // not UTF-8: Windows-1252
        {8, "città", "8: città"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(web::FailureText(c.status, c.lastLine), head + c.said) << c.lastLine;
}

// Real wget against made-up pages on loopback. The proxy variables of the
// test's own environment are cleared so that only the program's settings
// count.
class WgetFetch : public ::testing::Test {
protected:
    NoProxyEnvironment noProxy_;
    TempDir dir_;
    // The first page uses CRLF line ends, so the fetch tests can check that they come back as LF.
    // The second holds the single byte 0xE9, which is not UTF-8.
    loopback::Site site_{{
        {"/song_crd.htm", "<html>\r\n<pre>\r\nC   G\r\nla la\r\n</pre>\r\n</html>"},
        {"/latin1.htm", std::string("<pre>caf\xe9</pre>")},
    }};
    loopback::Proxy proxy_;

    // An absolute address on the loopback site's own host and port.
    std::string url(const std::string& path) const { return "http://" + site_.address() + path; }
};

TEST_F(WgetFetch, ReadsThePageBackWithLineFeeds) {
    ASSERT_NE(site_.port(), 0);
    std::string page;
    // A false Error means success. The page is read back from search.html after the PageText
    // conversion, so CRLF becomes LF and a final LF is added.
    const Error e = web::FetchPage(url("/song_crd.htm"), ProxySettings(), &page);
    ASSERT_FALSE(e) << e.message;
    EXPECT_EQ(page, "<html>\n<pre>\nC   G\nla la\n</pre>\n</html>\n");
    EXPECT_TRUE(FileExists("search.html"));
    EXPECT_EQ(site_.requestLines(), (std::vector<std::string>{"GET /song_crd.htm HTTP/1.1"}));
    EXPECT_FALSE(web::FetchPage(url("/latin1.htm"), ProxySettings(), &page));
    EXPECT_EQ(page, "<pre>café</pre>\n");
}

TEST_F(WgetFetch, EnabledProxyCarriesTheRequestsDisabledDoesNot) {
    // Credentials are filled in so the test can check that they never reach the proxy's request
    // head.
    ProxySettings ps("127.0.0.1", std::to_string(proxy_.port()), "someone", "s3cret", true);
    std::string page;
    const Error e = web::FetchPage(url("/song_crd.htm"), ps, &page);
    ASSERT_FALSE(e) << e.message;
    EXPECT_TRUE(Contains(page, "la la"));
    // Through a proxy, wget requests the absolute URL, so the proxy's request line carries the
    // full address.
    ASSERT_EQ(proxy_.requestLines(),
              (std::vector<std::string>{"GET " + url("/song_crd.htm") + " HTTP/1.1"}));
    EXPECT_EQ(proxy_.heads()[0].find("s3cret"), std::string::npos);
    EXPECT_EQ(proxy_.heads()[0].find("Proxy-Authorization"), std::string::npos);
    // The proxy variables are given only to the wget child; the test process's own environment
    // stays unset.
    EXPECT_EQ(std::getenv("http_proxy"), nullptr);  // the program's own environment is untouched
    EXPECT_EQ(std::getenv("HTTP_PROXY"), nullptr);

    ps.setEnabled(false);
    EXPECT_FALSE(web::FetchPage(url("/song_crd.htm"), ps, &page));
    EXPECT_TRUE(Contains(page, "la la"));
    EXPECT_EQ(proxy_.requestLines().size(), 1u);
    // The site was hit once when the proxy forwarded the request and once by the direct fetch.
    EXPECT_EQ(site_.requestLines().size(), 2u);  // once from the proxy, once direct
}

TEST_F(WgetFetch, DisabledProxyLeavesTheUsersOwnSettingAlone) {
    EnvVar own("http_proxy", proxy_.address().c_str());
    std::string page;
    // A disabled ProxySettings adds nothing, so wget still follows the user's own http_proxy and
    // the loopback proxy sees the request.
    web::FetchPage(url("/song_crd.htm"), ProxySettings("10.0.0.1", "1", "", "", false), &page);
    EXPECT_EQ(proxy_.requestLines().size(), 1u);
}

TEST_F(WgetFetch, NeverReturnsAnEarlierPage) {
    WriteFile("search.html", "<pre>an older song</pre>");
    std::string page = "stale";
    // A failed fetch returns a true Error and must never hand back the search.html left by an
    // earlier run.
    EXPECT_TRUE(web::FetchPage(url("/missing.htm"), ProxySettings(), &page));
    EXPECT_FALSE(Contains(page, "older"));

    WriteFile("search.html", "<pre>an older song</pre>");
    page = "stale";
    EXPECT_TRUE(web::FetchPage("http://127.0.0.1:1/refused", ProxySettings(), &page));
    EXPECT_EQ(page, "");
}

TEST_F(WgetFetch, FailedFetchSaysTheSiteCouldNotBeReachedWithWgetsStatusAndLastLine) {
    std::string page;
    // A successful baseline first, so any failures below come from the cases themselves.
    EXPECT_FALSE(web::FetchPage(url("/song_crd.htm"), ProxySettings(), &page));

    loopback::Listener refusing(
        [](const std::string&) { return loopback::Response("403 Forbidden", "go away"); });
    const struct {
        const char* what;
        std::string url;
        ProxySettings ps;
        int status;
        const char* lastLinePart;
    } cases[] = {
        {"closed port", "http://127.0.0.1:1/search.php", ProxySettings(), 4, "refused"},
        {"HTTP 404", url("/search.php?value=x"), ProxySettings(), 8, "404"},
        {"refusing proxy", url("/song_crd.htm"),
         ProxySettings("127.0.0.1", std::to_string(refusing.port()), "", "", true), 8, "403"},
        {"closed proxy port", url("/song_crd.htm"), ProxySettings("127.0.0.1", "1", "", "", true),
         4, "refused"},
    };
    for (const auto& c : cases) {
        std::string page = "stale";
        const Error e = web::FetchPage(c.url, c.ps, &page);
        const std::string& text = e.message;
        EXPECT_EQ(page, "") << c.what;
        const std::string head = "Download stopped: the tab site could not be reached.\n";
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << c.what << ": " << text;
        // wget's status, then the last line of its messages, on one line.
        const std::string last = text.substr(std::min(text.size(), head.size()));
        const std::string status = "wget ended with status " + std::to_string(c.status) + ": ";
        EXPECT_EQ(last.compare(0, status.size(), status), 0) << c.what << ": " << text;
        EXPECT_TRUE(Contains(last, c.lastLinePart)) << c.what << ": " << text;
        EXPECT_FALSE(Contains(last, "\n")) << c.what;
    }
    // Only the refusing-proxy case reaches this listener, once.
    EXPECT_EQ(refusing.requestLines().size(), 1u);
}

TEST_F(WgetFetch, MissingWgetIsReportedAndTheOldPageIsGone) {
    mkdir("empty-bin", 0700);
    // PATH names only an empty folder, so wget cannot be found and started.
    EnvVar path("PATH", (dir_.path() + "/empty-bin").c_str());
    WriteFile("search.html", "<pre>an older song</pre>");
    std::string page = "stale";
    const Error e = web::FetchPage(url("/song_crd.htm"), ProxySettings(), &page);
    EXPECT_EQ(e.message.rfind("Could not start wget (", 0), 0u) << e.message;
    EXPECT_EQ(page, "");
    // The stale search.html is removed even though wget never ran, and no request reaches the
    // site.
    EXPECT_FALSE(FileExists("search.html"));
    EXPECT_TRUE(site_.requestLines().empty());
}

}  // namespace
