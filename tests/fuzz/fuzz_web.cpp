// Fetched pages: link extraction, the preformatted block and the tag filter.
#include <cstdint>
#include <string>
#include "FuzzDir.h"
#include "Utilities/fetch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    using namespace web;
    wxString page = PageText(bytes);
    wxArrayString links = Parse(page);
    FilterLinks(links, wxString::FromUTF8("the band"), wxString::FromUTF8("song"));
    bool found = false;
    GetLongestPRE(page, &found);
    FilterTags(page);
    return 0;
}
