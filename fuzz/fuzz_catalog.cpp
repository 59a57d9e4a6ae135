// A compiled message catalogue (.mo) through the host library's reader. Besides sanitizer
// findings, an accepted catalogue that breaks the reader's promises aborts: every kept
// translation is UTF-8 and consumes the arguments its source does, and the kept texts
// together are no longer than the file (memory bounded by the file's size).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "translate/mo_catalog.h"

namespace {

[[noreturn]] void Broken(const char* what, const std::string& source) {
    std::fprintf(stderr, "catalogue: %s (source \"%s\")\n", what, source.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MoCatalog catalog;
    const MoParseResult result = catalog.Parse(bytes);
    if (!result.ok) {
        if (catalog.Size() != 0)
            Broken("a refused catalogue kept entries", "");
        return 0;
    }
    size_t kept = 0;
    for (const auto& [source, translation] : catalog.Entries()) {
        kept += source.size() + translation.size();
        if (!IsValidUtf8(translation))
            Broken("kept a translation that is not UTF-8", source);
        if (PrintfSignature(source) != PrintfSignature(translation))
            Broken("kept a translation with other printf arguments", source);
        if (catalog.Find(source) != &translation)
            Broken("an entry that Find does not answer", source);
    }
    if (kept > size)
        Broken("kept more text than the file holds", "");
    return 0;
}
