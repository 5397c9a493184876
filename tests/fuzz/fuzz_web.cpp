// Fetched pages: link extraction, the preformatted block, the tag filter and
// the character references.
#include <cstdint>
#include <string>
#include <vector>
#include "FuzzDir.h"
#include "Utilities/fetch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    using namespace web;
    const std::string page = PageText(bytes);
    const std::vector<std::string> links = Parse(page);
    FilterLinks(links, "the band", "song");
    bool found = false;
    GetLongestPRE(page, &found);
    DecodeReferences(FilterTags(page));
    return 0;
}
