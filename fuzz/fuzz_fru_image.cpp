// A FRU EEPROM image (the bytes read from a mezzanine card) through KqFruParser, with and
// without the raw dump, and the result written out as XML. Images up to 2 KB are tried, so
// the length check at 1024 is crossed too.
#include <cstddef>
#include <cstdint>

#include "fru/fru_parser.h"
#include "vex/xml_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048)
        return 0;
    const uint32_t length = static_cast<uint32_t>(size);
    {
        KqFruParser parser;
        parser.name = "fuzz";
        (void)parser.ParseFruRev01(data, length).GetXmlString();
    }
    {
        KqFruParser parser;
        parser.name = "fuzz";
        (void)parser.VerifyFruHeaderRev01(data, length);
        (void)parser.ParseFruRev01(data, length, false).GetXmlString();
    }
    return 0;
}
