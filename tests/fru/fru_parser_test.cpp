// KqFruParser: field encodings, header and area checks, the multi-record walk, the
// mezzanine port record, the output elements and the hex dump.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fru/fru_image_builder.h"
#include "fru/fru_names.h"
#include "fru/fru_parser.h"
#include "fru/fru_test_util.h"

using namespace frutest;

namespace {

// Feeds built or deliberately damaged FRU images to the parser and compares its error code,
// decoded fields and XML output with fixed expectations. Most tests go through a helper that
// parses a whole image and keeps the parser, the XML result and the named structure together, so
// that both the output and the parser's own state can be checked. Others call a single decoder
// directly, which needs no common header around the area. Where a test damages one byte it often
// corrects the checksum too, so that the check under test is reached and not the checksum check
// before it.
struct ParseRun {
    std::unique_ptr<KqFruParser> parser = std::make_unique<KqFruParser>();
    XmlObject result;
    const XmlObject* structure = nullptr;
};

// The name has to be set before the parse, because the structure is looked up by that same name
// afterwards. The lookup can give null, which is why several tests assert the pointer before using
// it.
ParseRun Parse(const Bytes& image, const char* name = "mezz0") {
    ParseRun run;
    run.parser->name = name;
    run.result = run.parser->ParseFruRev01(image.data(), static_cast<uint32_t>(image.size()));
    run.structure = Child(run.result, xmldef::structure, name);
    return run;
}

// Prefilling with '#' makes a missing terminator show up as a tail of '#' in the compared text,
// and the NUL in the last byte keeps building the string inside the buffer. An `available` of 0
// stands for the whole field, so this helper cannot ask for a decode with no bytes.
std::string Decode(const Bytes& field, int outLength = 65, size_t available = 0) {
    char out[128];
    std::memset(out, '#', sizeof out);
    out[sizeof out - 1] = '\0';
    const int rc = KqFruParser::fruStringDecode(field.data(), available ? available : field.size(),
                                                out, outLength);
    return rc == 0 ? std::string(out) : "<failed>";
}

// ---- Field encodings -------------------------------------------------------------------

struct FieldCase {
    const char* what;
    Bytes field;
    int outLength;
    std::string expected;
};

TEST(FruFieldDecode, EncodingsAndLimits) {
    // The top two bits of the first byte give the encoding and the low six the data length: 0x46
    // is BCD plus with 6 bytes, and its last byte 0xAB becomes a space and '-'. With outLength 4,
    // two BCD bytes would give "1234", but the terminator takes the last place and leaves "123".
    // In 6-bit text "IPMI" packs into 29 DC A6, low bits first.
    const FieldCase cases[] = {
        {"8-bit text", Text8("ABC-12"), 65, "ABC-12"},
        {"8-bit text cut at outLength-1", Text8("ABCDEFGH"), 5, "ABCD"},
        {"BCD plus table", {0x46, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}, 65, "0123456789 -"},
        {"BCD plus reserved codes and B", {0x42, 0xCD, 0xEF}, 65, ".  B"},
        {"BCD plus limited to outLength/2 bytes", {0x43, 0x12, 0x34, 0x56}, 4, "123"},
        {"6-bit: 3 bytes give 4 characters", SixBit("IPMI"), 65, "IPMI"},
        {"6-bit: full range", SixBit(" !09?@Z_"), 65, " !09?@Z_"},
        {"6-bit stops when only the terminator fits", SixBit("ABCDEFGH"), 4, "ABC"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(Decode(c.field, c.outLength), c.expected) << c.what;
}

TEST(FruFieldDecode, BinaryEmptyAndTruncatedFields) {
    // Binary data has no text form here, so the decoder reports failure instead of converting it.
    EXPECT_EQ(Decode(Binary({1, 2, 3})), "<failed>");
    // An empty field leaves the text as it was.
    char out[8] = "keep";
    // Success with an untouched buffer means that a caller who wants an empty text must clear the
    // buffer first.
    EXPECT_EQ(KqFruParser::fruStringDecode(Bytes{0xC0}.data(), 1, out, sizeof out), 0);
    EXPECT_STREQ(out, "keep");
    // A length byte that claims more than is there reads nothing.
    EXPECT_EQ(Decode(Text8("ABCDEF"), 65, 4), "<failed>");
    // Only the length byte 0xC1 is available, while the one character it announces needs a second
    // byte. The argument must not be 0, which the helper takes as the whole field.
    EXPECT_EQ(Decode(Text8("A"), 65, 0 + 1), "<failed>");
}

// ---- Input and header checks -----------------------------------------------------------

TEST(FruParser, ImageOfWrongSizeGivesReadFailureOnly) {
    // Sizes 0 and 7 are below the 8-byte common header, and 1025 is one byte above 1024, the
    // largest offset accepted in LargestAreaOffset.
    for (size_t size : {size_t{0}, size_t{7}, size_t{1025}}) {
        Bytes image(size, 0);
        ParseRun run = Parse(image);
        EXPECT_EQ(run.parser->lastError, kFruBadInput) << size;
        // Rejected input yields just the structure with its error property: no device element and
        // no raw dump.
        ASSERT_EQ(run.result.GetObjectCount(), 1u) << size;
        ASSERT_NE(run.structure, nullptr);
        const PropertyList props = Properties(*run.structure);
        ASSERT_EQ(props.size(), 1u);
        EXPECT_EQ(props[0].first, rackxml::fruReadBufEmptyError);
        EXPECT_EQ(props[0].second, "EEPROM read failure");
    }
    KqFruParser parser;
    // A null pointer is refused even though the length 64 would be acceptable.
    parser.ParseFruRev01(nullptr, 64);
    EXPECT_EQ(parser.lastError, kFruBadInput);
}

TEST(FruParser, BadHeaderGivesHeaderErrorAndRawDump) {
    struct {
        const char* what;
        uint8_t byte0, byte7Delta;
        int code;
    } cases[] = {{"checksum", 1, 1, kFruChecksum}, {"version 2", 2, 0, kFruHeaderVersion}};
    for (const auto& c : cases) {
        Bytes image = CardImage();
        image[0] = c.byte0;
        // Byte 7 is the header checksum. For version 2, byte 0 grows by 1 and byte 7 shrinks by 1,
        // so the sum stays zero and only the version is wrong. In the checksum case byte 0 keeps
        // its value and byte 7 is one too high.
        image[7] = static_cast<uint8_t>(image[7] - (c.byte0 - 1) + c.byte7Delta);
        ParseRun run = Parse(image);
        EXPECT_EQ(run.parser->lastError, c.code) << c.what;
        // The two objects are the error structure and the raw dump. Unlike input of a wrong size,
        // these bytes could be read, so they are still shown.
        ASSERT_EQ(run.result.GetObjectCount(), 2u) << c.what;
        ASSERT_NE(run.structure, nullptr);
        const PropertyList props = Properties(*run.structure);
        ASSERT_EQ(props.size(), 1u);
        EXPECT_EQ(props[0].first, rackxml::fruHeaderError);
        EXPECT_EQ(props[0].second, "FRU Header is invalid");
        EXPECT_NE(Child(run.result, xmldef::structure, "RawFruData_mezz0"), nullptr) << c.what;
        EXPECT_FALSE(run.parser->VerifyFruHeaderRev01(image.data(), image.size())) << c.what;
    }
    Bytes good = CardImage();
    KqFruParser parser;
    EXPECT_TRUE(parser.VerifyFruHeaderRev01(good.data(), good.size()));
}

// Header bytes 1 to 5 hold area offsets in units of 8 bytes, and the function returns the largest
// in bytes with its index: 9 at index 3 gives 72. On a tie the lower index wins, as with 7 at 1
// and 3. Offset 128 gives 1024 and is accepted; 129 gives 0 but still reports index 2. None of
// these headers sums to zero, so the function must not depend on the checksum.
TEST(FruParser, LargestAreaOffset) {
    struct {
        Bytes header;
        int bytes;
        int which;
    } cases[] = {
        {{1, 1, 2, 9, 3, 4, 0, 0}, 72, 3}, {{1, 0, 0, 0, 0, 5, 0, 0}, 40, 5},
        {{1, 7, 0, 7, 0, 0, 0, 0}, 56, 1}, {{1, 0, 0, 0, 0, 128, 0, 0}, 1024, 5},
        {{1, 0, 0, 0, 0, 0, 0, 0}, 0, 1},  {{1, 0, 129, 0, 0, 0, 0, 0}, 0, 2},
    };
    for (const auto& c : cases) {
        KqFruParser parser;
        uint8_t which = 0;
        EXPECT_EQ(parser.fruGetAreaLength(c.header.data(), which), c.bytes);
        EXPECT_EQ(which, c.which);
        EXPECT_EQ(parser.lastError, c.bytes ? kFruOk : kFruNoArea);
    }
}

// ---- A whole card ----------------------------------------------------------------------

TEST(FruParser, FullDecodeOfCardImage) {
    const Bytes image = CardImage();
    ParseRun run = Parse(image);
    EXPECT_EQ(run.parser->lastError, kFruOk);
    // The three objects are the device, the structure with the decoded fields, and the raw dump.
    ASSERT_EQ(run.result.GetObjectCount(), 3u);

    const XmlObject& device = run.result.GetObjects()[0];
    EXPECT_EQ(device.GetTag(), xmldef::device);
    EXPECT_EQ(device.GetAttributeValue(xmldef::name), "mezz0");
    EXPECT_EQ(device.GetAttributeValue(xmldef::caption), "Mezzonine Fru Data");
    EXPECT_EQ(device.GetAttributeValue(xmldef::class_x), "bladesOption");
    // The device value is the product name from the board area, not "Mezz 10G" from the product
    // area.
    EXPECT_EQ(device.GetAttributeValue(xmldef::value), "Dual Port 10G Mezz");

    ASSERT_NE(run.structure, nullptr);
    EXPECT_EQ(run.structure->GetAttributeValue(xmldef::caption), "Mezzanine Card FRU Information");
    EXPECT_EQ(run.structure->GetAttributeValue(xmldef::techDetail), "1");
    // The order is that of the output, not of the image: the assembly number is the last board
    // field stored but comes before the spare part number, and its leading 0xD7 byte is dropped.
    // With an internal use area present, the chassis part number appears twice under different
    // captions.
    const PropertyList expected = {
        {"chassisPartNumber", "CH-PART-0042"},  // internal use area present: "Chassis Number"
        {"chassisPartNumber", "CH-PART-0042"},   {"chassisSerialNumber", "CHSER7788"},
        {"boardManufactureName", "Acme Boards"}, {"boardProductName", "Dual Port 10G Mezz"},
        {"boardSerialNumber", "MZ12345678"},     {"oEMAssemblyPartNumber", "AS-0001-77"},
        {"SparePartNumber", "634921-001"},       {"fruFileId", "fru-v1.2"},
        {"MezzPortID", "00:11:0a:01:02:03"},     {"MezzPortID", "00:11:0a:01:02:04"},
    };
    EXPECT_EQ(Properties(*run.structure), expected);
    // Property names repeat in this list, so the captions are checked by position; index 9 is the
    // first port identifier.
    const auto captions = run.structure->FindObjects(xmldef::property);
    EXPECT_EQ(captions[0]->GetAttributeValue(xmldef::caption), "Chassis Number");
    EXPECT_EQ(captions[9]->GetAttributeValue(xmldef::caption), "World Wide Part Number");

    // The high half of a CLP string's header byte picks the port, so 0x11 names the first and 0x21
    // the second, while 0xF1 carries a description. The port type byte 0x21 splits into 2 and 1.
    const MezzInfo& mezz = run.parser->mezzanine;
    EXPECT_TRUE(mezz.seen);
    EXPECT_STREQ(mezz.ports[0].clpName, "NIC0");
    EXPECT_STREQ(mezz.ports[1].clpName, "NIC1");
    EXPECT_STREQ(mezz.ports[0].clpDescription, "Port one");
    EXPECT_EQ(mezz.ports[0].typeHigh, 2);
    EXPECT_EQ(mezz.ports[0].typeLow, 1);
    EXPECT_STREQ(run.parser->product.productName, "Mezz 10G");
    EXPECT_STREQ(run.parser->product.assetTag, "TAG");
    // areaLengths counts from the internal use area at index 0, so the board is index 2 here but
    // index 3 in the common header.
    EXPECT_EQ(run.parser->board.areaLength, run.parser->areaLengths[2]);

    const XmlObject* raw = Child(run.result, xmldef::structure, "RawFruData_mezz0");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetAttributeValue(xmldef::caption), "Fru Data from EEPROM");
    // One dump line covers 16 bytes, rounded up: the 272 bytes of this image give 17 lines.
    EXPECT_EQ(raw->GetObjectCount(), (image.size() + 15) / 16);
}

TEST(FruParser, NothingCarriesOverToTheNextImage) {
    KqFruParser parser;
    const Bytes card = CardImage();
    parser.ParseFruRev01(card.data(), card.size());
    // This image has a chassis area only, so any board text or mezzanine data found after the
    // second parse would be left over from the first.
    const Bytes bare = Image({{}, ChassisArea(Concat({Text8("P"), Text8("S")})), {}, {}, {}});
    XmlObject result = parser.ParseFruRev01(bare.data(), bare.size());
    // Without a board product name, the device value falls back to the caption text.
    EXPECT_EQ(result.GetObjects()[0].GetAttributeValue(xmldef::value), "Mezzonine Fru Data");
    EXPECT_EQ(parser.board.productName[0], '\0');
    EXPECT_FALSE(parser.mezzanine.seen);
    EXPECT_EQ(parser.lastError, kFruOk);
}

// ---- Areas -----------------------------------------------------------------------------

TEST(FruParser, FailedAreaIsAbsentAndTheRestIsDecoded) {
    ImageParts parts;
    parts.chassis = ChassisArea(Concat({Text8("CPN"), Text8("CSN")}));
    parts.board =
        BoardArea(Concat({Text8("M"), Text8("Prod"), Text8("S"), Text8("P"), Text8("F")}));
    parts.records =
        MultiRecord(0xD0, MezzRecord({{1, 0, {1, 0}}}, {{0x11, "NIC0"}}, 2, {0xAB, 0xCD}), true);
    Bytes image = Image(parts);
    // The chassis is the first area present, so it starts right after the 8-byte header and its
    // last byte is the checksum.
    image[8 + parts.chassis.size() - 1] ^= 0xFF;  // chassis checksum
    ParseRun run = Parse(image);
    // The error of the failed area is still in lastError after later areas have decoded well, so a
    // nonzero code does not mean that the output is empty.
    EXPECT_EQ(run.parser->lastError, kFruChecksum);
    // The multi-record is found at its offset in the image although an area before it
    // was not accepted.
    const PropertyList expected = {
        {"boardManufactureName", "M"}, {"boardProductName", "Prod"}, {"boardSerialNumber", "S"},
        {"SparePartNumber", "P"},      {"fruFileId", "F"},           {"MezzPortID", "ab:cd"}};
    EXPECT_EQ(Properties(*run.structure), expected);
}

TEST(FruParser, AreaVersionErrors) {
    struct {
        int area;  // header index
        int code;
    } cases[] = {{1, kFruInternalUseVersion},
                 {2, kFruChassisVersion},
                 {3, kFruBoardVersion},
                 {4, kFruProductVersion}};
    for (const auto& c : cases) {
        ImageParts parts;
        Bytes* areas[] = {&parts.internalUse, &parts.chassis, &parts.board, &parts.product};
        Bytes& area = *areas[c.area - 1];
        // The areas array starts at header index 1, hence the minus one. Raising the version byte
        // to 2 and lowering the checksum by 1 keeps the area's sum at zero, so the version code is
        // reported and not kFruChecksum.
        area = Area(Bytes{0x19, 0xC1});
        area[0] = 2;
        area.back() = static_cast<uint8_t>(area.back() - 1);
        ParseRun run = Parse(Image(parts));
        EXPECT_EQ(run.parser->lastError, c.code) << c.area;
    }
}

TEST(FruParser, BoardFieldsAndCustomFields) {
    // A case is complete when the decoder gets through to the end marker. A binary manufacturer is
    // passed over and decoding goes on, but a binary product name stops it. Custom fields starting
    // with 0xD3 or 0xD5 hold two digits per byte, so 12 34 56 78 90 reads as "1234567890", while
    // 0xD7 is followed by plain text.
    struct {
        const char* what;
        Bytes fields;
        bool endMarker;
        std::string product, oem, manufacturer;
        bool complete;
    } cases[] = {
        {"no end marker: texts still reported",
         Concat({Text8("M"), Text8("Prod"), Text8("S"), Text8("P"), Text8("F")}), false, "Prod", "",
         "M", false},
        {"binary manufacturer is skipped",
         Concat({Binary({1, 2}), Text8("Prod"), Text8("S"), Text8("P"), Text8("F")}), true, "Prod",
         "", "", true},
        {"6-bit and BCD fields",
         Concat({SixBit("ACME"), SixBit("MEZZ"), BcdPlus("0042"), Text8("P"), Text8("F")}), true,
         "MEZZ", "", "ACME", true},
        {"D3 custom field: BCD plus part number",
         Concat({Text8("M"), Text8("Prod"), Text8("S"), Text8("P"), Text8("F"),
                 Binary({0xD3, 0x12, 0x34, 0x56, 0x78, 0x90})}),
         true, "Prod", "1234567890", "M", true},
        {"D5 custom field",
         Concat({Text8("M"), Text8("Prod"), Text8("S"), Text8("P"), Text8("F"),
                 Binary({0xD5, 0x55, 0x44, 0x33, 0x22, 0x11})}),
         true, "Prod", "5544332211", "M", true},
        {"short D7 field is skipped, next one used",
         Concat({Text8("M"), Text8("Prod"), Text8("S"), Text8("P"), Text8("F"), Binary({0xD7, 'x'}),
                 Text8(std::string("\xD7") + "0123456789")}),
         true, "Prod", "0123456789", "M", true},
        {"binary product name ends the decoder",
         Concat({Text8("M"), Binary({1}), Text8("S"), Text8("P"), Text8("F")}), true, "", "", "M",
         false},
    };
    for (const auto& c : cases) {
        KqFruParser parser;
        const Bytes area = BoardArea(c.fields, c.endMarker);
        // The return value is 0 for a complete area and 1 otherwise. Texts decoded before the stop
        // are kept either way, and areaLength stays 0 unless the area is complete.
        EXPECT_EQ(parser.fruParseBoardArea(area.data(), area.size()), c.complete ? 0 : 1) << c.what;
        EXPECT_EQ(parser.board.productName, c.product) << c.what;
        EXPECT_EQ(parser.board.oemPartNumber, c.oem) << c.what;
        EXPECT_EQ(parser.board.manufacturer, c.manufacturer) << c.what;
        EXPECT_EQ(parser.board.areaLength, c.complete ? static_cast<int>(area.size()) : 0)
            << c.what;
    }
}

// The area ends inside a custom field: the bytes after it in the buffer (the field's rest,
// the end marker, the checksum, another area) are no part of the field, by any margin.
TEST(FruParser, ACustomFieldRunningPastItsAreaIsNotRead) {
    const Bytes fields = Concat({Text8("M"), Text8("Prod"), Text8("S"), Text8("P"), Text8("F"),
                                 Text8(std::string("\xD7") + "0123456789")});
    const Bytes area = BoardArea(fields);
    const size_t fieldEnd = 6 + fields.size();  // version, length, language, date, fields
    for (size_t cut = 1; cut <= 11; ++cut) {
        KqFruParser parser;
        EXPECT_EQ(parser.fruParseBoardArea(area.data(), fieldEnd - cut), 1) << cut;
        EXPECT_STREQ(parser.board.oemPartNumber, "") << "area cut " << cut << " bytes early";
        EXPECT_STREQ(parser.board.productName, "Prod");
    }
    KqFruParser whole;
    EXPECT_EQ(whole.fruParseBoardArea(area.data(), area.size()), 0);
    EXPECT_STREQ(whole.board.oemPartNumber, "0123456789");
}

TEST(FruParser, ChassisTextsAreLimitedTo24Characters) {
    const std::string longText(40, 'X');
    const Bytes area = ChassisArea(Concat({Text8(longText), Text8("SER")}));
    KqFruParser parser;
    EXPECT_EQ(parser.fruParseChassisArea(area.data(), area.size()), 0);
    // The cut applies to the stored text only. The next field is found by the declared length of
    // 40, which is why "SER" still decodes.
    EXPECT_EQ(std::string(parser.chassis.chassisPartNumber), std::string(24, 'X'));
    EXPECT_STREQ(parser.chassis.chassisSerialNumber, "SER");
}

// ---- Untrusted lengths -----------------------------------------------------------------

TEST(FruParser, LyingLengthsStayInsideTheImage) {
    struct Case {
        const char* what;
        void (*mutate)(Bytes&);
        int code;
    };
    // The chassis starts at byte 8, so byte 9 is its length in units of 8. The image is 24 bytes
    // long: length 31 means 248 bytes and runs past its end, while 32 means 256 and is refused as
    // a length, before the image end matters.
    const Case cases[] = {
        {"chassis length past image", [](Bytes& im) { im[8 + 1] = 31; }, kFruPastImageEnd},
        {"chassis length 0", [](Bytes& im) { im[8 + 1] = 0; }, kFruAreaLength},
        {"area longer than the work buffer", [](Bytes& im) { im[8 + 1] = 32; }, kFruAreaLength},
        {"area offset past image",
         [](Bytes& im) {
             im[2] = 120;
             // The offset byte rose from 1 to 120, so the checksum drops by 119 to keep the header
             // valid and let the offset check decide.
             im[7] = static_cast<uint8_t>(im[7] - 119);
         },
         kFruPastImageEnd},
    };
    for (const Case& c : cases) {
        Bytes image = Image({{}, ChassisArea(Concat({Text8("CPN"), Text8("CSN")})), {}, {}, {}});
        c.mutate(image);
        ParseRun run = Parse(image);
        EXPECT_EQ(run.parser->lastError, c.code) << c.what;
        EXPECT_TRUE(Properties(*run.structure).empty()) << c.what;
    }
    // A field whose length byte runs past its area is not read.
    Bytes area = ChassisArea(Concat({Text8("CPN"), Text8("CSN")}));
    // Bytes 0 to 2 are version, length and chassis type, so byte 3 is the first field's length
    // byte. 0xFF announces 63 characters in a 16-byte area.
    area[3] = 0xFF;
    KqFruParser parser;
    EXPECT_EQ(parser.fruParseChassisArea(area.data(), area.size()), 1);
    EXPECT_STREQ(parser.chassis.chassisPartNumber, "");
}

TEST(FruParser, EveryTruncatedPrefixFailsCleanly) {
    // Without a minimum size the image ends on the last byte of its multi-record, with no filler
    // behind it. Even the longest prefix, 271 of 272 bytes, therefore lacks data that the parser
    // needs.
    const Bytes image = CardImage();
    for (size_t length = 0; length < image.size(); ++length) {
        // An exactly sized heap copy, so that ASan sees any read past the prefix.
        std::unique_ptr<uint8_t[]> prefix(new uint8_t[length ? length : 1]);
        std::memcpy(prefix.get(), image.data(), length);
        KqFruParser parser;
        parser.name = "cut";
        XmlObject result = parser.ParseFruRev01(prefix.get(), static_cast<uint32_t>(length));
        EXPECT_NE(parser.lastError, kFruOk) << length;
        EXPECT_GE(result.GetObjectCount(), 1u) << length;
    }
}

// ---- Multi-records ---------------------------------------------------------------------

TEST(FruParser, MultiRecordWalk) {
    const Bytes mezz = MezzRecord({{1, 0, {1, 0}}}, {}, 1, {0x7E});
    // N records of a DC output before the mezzanine record, none ending the list.
    const auto after = [&mezz](int records) {
        Bytes all;
        for (int i = 0; i < records; ++i)
            all = Concat({all, MultiRecord(0x01, Bytes(8, 0), false)});
        return Concat({all, MultiRecord(0xD0, mezz, true)});
    };
    struct {
        const char* what;
        Bytes records;
        int code;
        bool mezzSeen;
    } cases[] = {
        {"power supply record then mezzanine record",
         Concat({MultiRecord(0x00, Bytes(24, 0), false), MultiRecord(0xD0, mezz, true)}), kFruOk,
         true},
        {"unaccepted type stops the walk",
         Concat({MultiRecord(0xC5, Bytes(8, 0), false), MultiRecord(0xD0, mezz, true)}),
         kFruRecordType, false},
        {"the fifth record is walked", after(4), kFruOk, true},
        {"a sixth is not", after(5), kFruOk, false},
        {"end of list ends the walk",
         Concat({MultiRecord(0x01, Bytes(8, 0), true), MultiRecord(0xD0, mezz, true)}), kFruOk,
         false},
        {"bad header checksum",
         [&] {
             Bytes r = MultiRecord(0xD0, mezz, true);
             r[4] ^= 1;
             return r;
         }(),
         kFruChecksum, false},
        {"record past the image",
         [&] {
             Bytes r = MultiRecord(0xD0, mezz, true);
             r[2] = 200;
             r[4] = static_cast<uint8_t>(r[4] - (200 - mezz.size()));
             return r;
         }(),
         kFruPastImageEnd, false},
        {"other OEM sub-type accepted undecoded", MultiRecord(0xD0, Bytes{0, 0, 0, 0x31, 0}, true),
         kFruOk, false},
    };
    for (const auto& c : cases) {
        ParseRun run = Parse(Image({{}, {}, {}, {}, c.records}));
        EXPECT_EQ(run.parser->lastError, c.code) << c.what;
        EXPECT_EQ(run.parser->mezzanine.seen != 0, c.mezzSeen) << c.what;
    }
}

TEST(FruParser, RecordDataWithoutHeader) {
    KqFruParser parser;
    const Bytes data{0, 0, 0, 0x30};
    // The call returns true although it sets an error, so the return value alone does not tell a
    // caller that nothing was wrong.
    EXPECT_TRUE(parser.ProcessHeader(data.data(), 4, kFruRecordData));
    EXPECT_EQ(parser.lastError, kFruRecordWithoutHeader);
    // 0x10 and 0xF0 sum to zero modulo 256, so the refusal comes from the unknown kind 9 and not
    // from the checksum.
    const Bytes zeroSum{0x10, 0xF0};
    EXPECT_FALSE(parser.ProcessHeader(zeroSum.data(), 2, 9));
    EXPECT_EQ(parser.lastError, kFruUnknownKind);
}

TEST(FruParser, AssembledDataIsCapped) {
    KqFruParser parser;
    const Bytes block(250, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(parser.AppendSection(block.data(), 250, 1));
    // Four blocks make 1000 bytes, and 25 more would make 1025. The block is refused whole: the
    // length stays at 1000 and nothing is partly appended.
    EXPECT_FALSE(parser.AppendSection(block.data(), 25, 1));
    EXPECT_EQ(parser.lastError, kFruAssembledFull);
    EXPECT_EQ(parser.assembledLength, 1000);
}

// ---- Mezzanine port record -------------------------------------------------------------

struct MezzRun {
    // The parser is moved out of the ParseRun, so its mezzanine data stays readable after the XML
    // result is gone; the port properties are copies.
    std::unique_ptr<KqFruParser> parser;
    PropertyList ports;
};

MezzRun ParseMezz(const Bytes& record) {
    MezzRun run;
    // The image holds nothing but this record, so the properties of the structure are the port
    // identifiers alone.
    ParseRun parse = Parse(Image({{}, {}, {}, {}, MultiRecord(0xD0, record, true)}));
    for (const auto& p : Properties(*parse.structure))
        run.ports.push_back(p);
    run.parser = std::move(parse.parser);
    return run;
}

TEST(FruMezzRecord, PortIdentifiers) {
    const Port present{1, 0x10, {1, 0}};
    const Port noId{1, 0x10, {0, 0}};
    const Port absent{0, 0, {1, 0}};
    const std::vector<std::pair<uint8_t, std::string>> kOneClp = {{0x11, "NIC0"}};
    // Identifiers are handed out in sequence to present ports whose identifier bytes are not zero.
    // In the first case port 1 takes 01:02, absent port 2 uses none, port 3 takes 03:04, and port
    // 4 with zero bytes repeats port 3's. Ten bytes of 0x11 would print as 29 characters; 23 are
    // kept, which is eight pairs.
    struct {
        const char* what;
        Bytes record;
        std::vector<std::string> ids;
    } cases[] = {
        {"port 4 takes port 3's identifier",
         MezzRecord({present, absent, present, noId}, kOneClp, 2, {0x01, 0x02, 0x03, 0x04}),
         {"01:02", "03:04", "03:04"}},
        {"one CLP string: identifiers read",
         MezzRecord({present}, kOneClp, 3, {0xAA, 0xBB, 0xCC}),
         {"aa:bb:cc"}},
        {"no CLP strings: identifiers not read",
         MezzRecord({present}, {}, 3, {0xAA, 0xBB, 0xCC}),
         {""}},
        {"identifier longer than 23 characters is cut",
         MezzRecord({present}, kOneClp, 10, Bytes(10, 0x11)),
         {"11:11:11:11:11:11:11:11"}},
        {"identifier running past the record is ignored",
         MezzRecord({present, present}, kOneClp, 4, {1, 2, 3, 4, 5, 6}),
         {"01:02:03:04", ""}},
        {"41 CLP strings: no identifiers",
         [&] {
             // Byte 47 is the CLP string count. Overwriting it leaves the record's real content
             // and the checksums built afterwards consistent, so only the count is wrong.
             Bytes r = MezzRecord({present}, kOneClp, 1, {0x01});
             r[47] = 41;
             return r;
         }(),
         {""}},
        {"unknown CLP kind ends the record", MezzRecord({present}, {{0x51, "x"}}, 1, {0x01}), {""}},
        {"CLP count past the record",
         [&] {
             Bytes r = MezzRecord({present}, kOneClp, 1, {0x01});
             r[47] = 30;
             return r;
         }(),
         {""}},
    };
    for (const auto& c : cases) {
        MezzRun run = ParseMezz(c.record);
        // A present port yields a property even when no identifier could be read; its value is
        // then empty.
        ASSERT_EQ(run.ports.size(), c.ids.size()) << c.what;
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(run.ports[i].second, c.ids[i]) << c.what;
    }
}

TEST(FruMezzRecord, ClpStrings) {
    const Port p{1, 0, {1, 0}};
    const std::string longName(100, 'N');
    // The low half of the header byte is kept as the selector, 3 for 0x13 and 4 for 0x34. The
    // empty 0x03 entry is stepped over and "second" is still found. Descriptions name no port: the
    // first goes to port 1 and the next to port 2.
    Bytes record = MezzRecord({p, p, p},
                              {{0x13, "first"},
                               {0x03, ""},
                               {0x23, "second"},
                               {0xF3, "description of one"},
                               {0xF3, "description of two"},
                               {0x34, longName}},
                              1, {0x01});
    MezzRun run = ParseMezz(record);
    const MezzPort* ports = run.parser->mezzanine.ports;
    EXPECT_STREQ(ports[0].clpName, "first");
    EXPECT_EQ(ports[0].clpSelector, 3);
    EXPECT_STREQ(ports[1].clpName, "second");
    EXPECT_STREQ(ports[0].clpDescription, "description of one");
    EXPECT_STREQ(ports[1].clpDescription, "description of two");
    EXPECT_EQ(std::string(ports[2].clpName), std::string(14, 'N'));
    EXPECT_EQ(ports[2].clpSelector, 4);

    // A text without its NUL inside the record is not taken.
    Bytes cut = MezzRecord({p}, {{0x11, "unterminated"}}, 0, {});
    // The last two bytes are the text's NUL and the identifier size. The record is framed after
    // the cut, so its length and checksums match the shortened data.
    cut.resize(cut.size() - 2);
    MezzRun cutRun = ParseMezz(cut);
    EXPECT_STREQ(cutRun.parser->mezzanine.ports[0].clpName, "");
}

TEST(FruMezzRecord, ShortRecordReadsMissingBytesAsZero) {
    // The record has 13 bytes, indexes 0 to 12. Presence flags start at index 11, so two ports are
    // present, and the third flag at index 13 is missing and reads as zero.
    MezzRun run = ParseMezz(Bytes{0, 0, 0, 0x30, 0, 0x55, 0, 0x10, 0, 0, 0, 1, 1});
    const MezzInfo& mezz = run.parser->mezzanine;
    EXPECT_TRUE(mezz.seen);
    EXPECT_EQ(mezz.recordByte5, 0x55);
    EXPECT_TRUE(mezz.optionFlag);
    EXPECT_TRUE(mezz.ports[0].present);
    EXPECT_TRUE(mezz.ports[1].present);
    EXPECT_FALSE(mezz.ports[2].present);
    EXPECT_EQ(run.ports.size(), 2u);
}

// ---- Hex dump --------------------------------------------------------------------------

TEST(FruHexDump, LinesAndFormat) {
    Bytes bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>('A' + i);
    // The replaced bytes cover a NUL, a hyphen and a space in the character column.
    bytes[1] = 0x00;
    bytes[2] = '-';
    bytes[3] = ' ';
    XmlObject element;
    KqFruParser::BinToXml(element, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(element.GetTag(), xmldef::structure);
    EXPECT_EQ(element.GetAttributeValue(xmldef::techDetail), "1");
    ASSERT_EQ(element.GetObjectCount(), 2u);
    const XmlObject& first = element.GetObjects()[0];
    const XmlObject& second = element.GetObjects()[1];
    EXPECT_EQ(first.GetTag(), xmldef::property);
    EXPECT_EQ(first.GetAttributeValue(xmldef::name), "0000 - 000F");
    EXPECT_EQ(first.GetAttributeValue(xmldef::caption), "0000 - 000F");
    EXPECT_EQ(first.GetAttributeValue(xmldef::hexData), "1");
    // The last line names the range it really covers: 20 bytes end at index 0x13, not 0x1F.
    EXPECT_EQ(second.GetAttributeValue(xmldef::name), "0010 - 0013");
    EXPECT_EQ(second.GetAttributeValue(xmldef::value),
              "51 52 53 54   ________________ Q  R  S  T   ");
    EXPECT_EQ(first.GetAttributeValue(xmldef::value).substr(0, 16), "41 00 2D 20   45");
    // Characters sit three columns apart, with two more between groups of four, so 'A' is at
    // offset 1 and 'E' at 15. The NUL shows as a dot, the space as itself.
    EXPECT_EQ(first.GetAttributeValue(xmldef::value).substr(72, 17), " A  .  -       E ");
}

TEST(FruHexDump, ToChar) {
    // Letters, digits, hyphen and space pass through. Everything else in this sample turns into a
    // dot, even the printable underscore, and 0xC3 is negative where char is signed.
    const std::string in = "aZ09- _.\x01\x7F\xC3";
    std::string out;
    for (char c : in)
        out += KqFruParser::ToChar(c);
    EXPECT_EQ(out, "aZ09- .....");
}

}  // namespace
