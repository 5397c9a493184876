#pragma once
// Web import without any window: fetching a page with wget (optionally
// through the user's proxy), finding chord-sheet links on the tab site's
// search page and taking the preformatted block out of a song page.
//
// Text is UTF-8 throughout; positions in the trace "pre.txt" count
// characters.
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Settings/ProxySettings.h"
#include "Text/error.h"
#include "Utilities/process.h"

namespace web {

// The file wget writes every fetched page into (working directory).
inline constexpr char kPageFile[] = "search.html";

// "host:port" of the proxy, exactly as typed.
std::string ProxyAddress(const ProxySettings& ps);

// wget's argument vector: the URL as one element, "-O search.html", and
// "-Y on" when the proxy is enabled.
std::vector<std::string> WgetArguments(const std::string& url, bool proxyEnabled);

// Variables added to wget's environment only: with the proxy enabled,
// "host:port" in http_proxy, https_proxy and HTTP_PROXY; none otherwise.
// The user name and the password go nowhere.
std::vector<std::pair<std::string, std::string>> WgetEnvironment(const ProxySettings& ps);

// Removes an old "search.html", runs wget on `url` and reads the page into
// *page (line ends made single line feeds; the empty text when wget wrote
// none). The error says what to tell the user: that wget could not be
// started, or (FailureText) that the tab site could not be reached, with
// wget's exit status and the last line of its messages.
Error FetchPage(const std::string& url, const ProxySettings& ps, std::string* page);

// FetchPage's run of wget, with what it needs as bytes, so that it can run
// on a thread beside the window: removes an old "search.html", runs
// `argv` with `env` added and gives the bytes wget wrote (none when it
// wrote no page). Raising `stop` ends wget: the error then says "Download
// stopped." and *stopped is set.
Error FetchBytes(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& env, std::string* bytes,
                 const StopFlag* stop = nullptr, bool* stopped = nullptr);

// What to tell the user about a wget that ran and ended with `status` (not
// 0), `lastLine` being the last line of its messages.
std::string FailureText(int status, const std::string& lastLine);

// The bytes of a fetched page as text: UTF-8, else Windows-1252; every line
// end (LF, CR LF, CR) becomes one line feed and the last line ends with one.
std::string PageText(const std::string& bytes);

// The values of the double-quoted href attributes of a page, in page order.
std::vector<std::string> Parse(std::string_view page);

// The first "<pre>" block of a page, with the traces "pre.txt" and
// "tab.txt". *found tells whether the page has a "<pre>" at all.
std::string GetLongestPRE(std::string_view page, bool* found = nullptr);

// The text without "<span>", "</span>" and "<br>" (one pass per tag).
std::string FilterTags(std::string text);

// The text with its HTML character references replaced by the characters
// they stand for: every named reference of HTML ("&amp;", "&lt;", "&nbsp;",
// "&eacute;", "&hellip;"...; case counts) and numeric ones ("&#39;",
// "&#x2019;"; 128 to 159 as a browser shows them, by Windows-1252). A
// reference without its ";", of an unknown name or of no character (0, a
// surrogate, beyond U+10FFFF) stays as it is. One pass: "&amp;lt;" gives
// "&lt;".
std::string DecodeReferences(std::string_view text);

// The tab site's base address from CANTOREL_TAB_SITE, read at each call,
// or else `configured` (the one set in the window, see websettings),
// without trailing "/"; empty when neither is set.
std::string TabSiteAddress(const std::string& configured);

// "value=" + author + "+" + title, blanks as "+" and every other character
// but ASCII letters, digits and -._~ percent-encoded (UTF-8 bytes).
std::string SearchQuery(std::string_view author, std::string_view title);

// base + "/search.php?" + query + "&search_type=title".
std::string SearchURL(const std::string& base, std::string_view author, std::string_view title);

// The links that look like chord sheets of this song, in page order.
std::vector<std::string> FilterLinks(const std::vector<std::string>& links, std::string author,
                                     std::string title);

// The text without the white space at both ends (ASCII white space, as the
// C library's locale tells it).
std::string Trimmed(std::string_view text);

// An index below `count` (at least 1) from the unseeded rand().
size_t ChooseLink(size_t count);

}  // namespace web
