// Cross-check with a peer decoder: every generated image is decoded by our parser and by
// libfreeipmi in this process; chassis and board texts must agree wherever both sides
// accept the area and the field. The known differences are listed with the side that
// follows the IPMI FRU definition, and each must show where it is expected.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>

#include "fru/fru_image_builder.h"
#include "fru/fru_parser.h"

#if defined(VORLAN_HAVE_FREEIPMI)
#include <freeipmi/freeipmi.h>
#endif

using namespace frutest;

namespace {

// The texts one decoder gives for an image; a field absent means that side rejected it.
using Texts = std::map<std::string, std::string>;

// The order matters: GeneratedImages uses a field position as the index, 0 and 1 for the chassis
// and 2 to 6 for the board. The names are also the keys that OurTexts and PeerTexts fill in. A key
// spelled differently there would be taken as a rejected field and skipped without a failure.
const char* const kFieldNames[] = {"chassisPart",  "chassisSerial", "boardManufacturer",
                                   "boardProduct", "boardSerial",   "boardPart",
                                   "boardFileId"};

#if defined(VORLAN_HAVE_FREEIPMI)
// Both decoders' texts pass through here, so differences in padding do not count. For "  AB " the
// first kept index is 2 and the last is 3, which gives 3 - 2 + 1 = 2 characters.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // An empty or all-blank text has to return here, since substr throws when its start is npos.
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

Texts OurTexts(const Bytes& image) {
    KqFruParser parser;
    parser.ParseFruRev01(image.data(), static_cast<uint32_t>(image.size()));
    Texts texts;
    // A null header after parsing means that the image was not accepted; the empty map then leaves
    // nothing to compare.
    if (parser.header == nullptr)
        return texts;
    // Index 1 is the chassis area and index 2 the board area; a length of 0 leaves out all fields
    // of that area. An empty text in an accepted area is still stored, because "" is compared
    // while a missing key is not.
    if (parser.areaLengths[1] != 0) {
        texts["chassisPart"] = Trimmed(parser.chassis.chassisPartNumber);
        texts["chassisSerial"] = Trimmed(parser.chassis.chassisSerialNumber);
    }
    if (parser.areaLengths[2] != 0) {
        texts["boardManufacturer"] = Trimmed(parser.board.manufacturer);
        texts["boardProduct"] = Trimmed(parser.board.productName);
        texts["boardSerial"] = Trimmed(parser.board.serialNumber);
        texts["boardPart"] = Trimmed(parser.board.sparePartNumber);
        texts["boardFileId"] = Trimmed(parser.board.fruFileId);
    }
    return texts;
}

// One field through libfreeipmi's own text conversion; nothing when it refuses it.
void PeerField(ipmi_fru_ctx_t ctx, const ipmi_fru_field_t& field, uint8_t language,
               const char* name, Texts& texts) {
    // The buffer is zeroed and one byte longer than the length passed on, so a terminator remains
    // even after a text of the maximum length.
    char text[IPMI_FRU_AREA_STRING_MAX + 1] = {};
    unsigned int length = IPMI_FRU_AREA_STRING_MAX;
    // A field without bytes counts as an accepted empty text, not as a rejected one, so it is
    // compared with ours.
    if (!field.type_length_field_length) {
        texts[name] = "";
        return;
    }
    if (ipmi_fru_type_length_field_to_string(ctx, field.type_length_field,
                                             field.type_length_field_length, language, text,
                                             &length) < 0)
        return;
    texts[name] = Trimmed(text);  // NUL-terminated; the length out is not the text length
}

// The context belongs to this function and must be destroyed on each way out once it has been
// created.
Texts PeerTexts(const Bytes& image) {
    Texts texts;
    ipmi_fru_ctx_t ctx = ipmi_fru_ctx_create(nullptr);
    if (ctx == nullptr)
        return texts;
    // ipmi_fru_first runs only if the image could be opened. If either call fails, the result is
    // an empty map, as for an image our parser does not accept.
    if (ipmi_fru_open_device_id_with_buffer(ctx, image.data(), image.size()) < 0 ||
        ipmi_fru_first(ctx) < 0) {
        ipmi_fru_ctx_destroy(ctx);
        return texts;
    }
    // ipmi_fru_first has already moved to the first area, so the body runs before ipmi_fru_next. A
    // continue in a do-while loop goes to the condition: a refused area is skipped and the next
    // one is still tried. The break ends the walk but keeps the texts gathered so far.
    do {
        uint8_t area[IPMI_FRU_AREA_SIZE_MAX + 1];
        unsigned int type = 0, length = 0;
        if (ipmi_fru_read_data_area(ctx, &type, &length, area, sizeof area) < 0)
            break;
        // The fields are zeroed again for each area, so nothing from the previous area can be
        // taken for a text of this one.
        ipmi_fru_field_t a = {}, b = {}, c = {}, d = {}, e = {};
        if (type == IPMI_FRU_AREA_TYPE_CHASSIS_INFO_AREA) {
            uint8_t chassisType = 0;
            if (ipmi_fru_chassis_info_area(ctx, area, length, &chassisType, &a, &b, nullptr, 0) < 0)
                continue;
            // The chassis area of the IPMI definition has no language code, so English is passed;
            // the board area has its own, read into language below.
            PeerField(ctx, a, IPMI_FRU_LANGUAGE_CODE_ENGLISH, "chassisPart", texts);
            PeerField(ctx, b, IPMI_FRU_LANGUAGE_CODE_ENGLISH, "chassisSerial", texts);
        } else if (type == IPMI_FRU_AREA_TYPE_BOARD_INFO_AREA) {
            uint8_t language = 0;
            uint32_t date = 0;
            if (ipmi_fru_board_info_area(ctx, area, length, &language, &date, &a, &b, &c, &d, &e,
                                         nullptr, 0) < 0)
                continue;
            PeerField(ctx, a, language, "boardManufacturer", texts);
            PeerField(ctx, b, language, "boardProduct", texts);
            PeerField(ctx, c, language, "boardSerial", texts);
            PeerField(ctx, d, language, "boardPart", texts);
            PeerField(ctx, e, language, "boardFileId", texts);
        }
    } while (ipmi_fru_next(ctx) == 1);
    ipmi_fru_close_device_id(ctx);
    ipmi_fru_ctx_destroy(ctx);
    return texts;
}

struct CrossCase {
    std::string name;
    Bytes image;
};

// The caller gives the two chassis and five board fields in the order of kFieldNames. Without
// records, the board area is expected to be the last part of the image, which the bad board
// checksum case relies on.
Bytes ChassisAndBoard(const Bytes& chassisFields, const Bytes& boardFields,
                      const Bytes& records = {}) {
    ImageParts parts;
    parts.chassis = ChassisArea(chassisFields);
    parts.board = BoardArea(boardFields);
    parts.records = records;
    return Image(parts);
}

std::vector<CrossCase> GeneratedImages() {
    std::vector<CrossCase> cases;
    const std::pair<const char*, std::function<Bytes(const std::string&)>> encodings[] = {
        {"8-bit", Text8}, {"6-bit", SixBit}, {"BCD plus", BcdPlus}};
    const std::string samples[] = {"01234567", "12-34.56", "ABCD", "MEZZ 10G"};
    // Every encoding in every chassis and board field position.
    for (const auto& [encoding, encode] : encodings) {
        for (const std::string& sample : samples) {
            // BCD plus can only hold digits, space, dash and dot, so it takes just the first two
            // samples. That makes (4 + 4 + 2) * 7 = 70 images from these loops.
            if (std::string(encoding) == "BCD plus" &&
                sample.find_first_not_of("0123456789 -.") != std::string::npos)
                continue;
            // One field of the seven gets the sample and the other six get a fixed 8-bit text. For
            // position 3 no chassis field matches, and f + 2 == 3 puts the sample in board field
            // 1, boardProduct.
            for (int position = 0; position < 7; ++position) {
                Bytes chassis, board;
                for (int f = 0; f < 2; ++f)
                    chassis = Concat({chassis, f == position ? encode(sample) : Text8("CC")});
                for (int f = 0; f < 5; ++f)
                    board = Concat({board, f + 2 == position ? encode(sample) : Text8("BB")});
                cases.push_back(
                    {std::string(encoding) + " \"" + sample + "\" in " + kFieldNames[position],
                     ChassisAndBoard(chassis, board)});
            }
        }
    }
    const Bytes chassis = Concat({Text8("CH-PART"), Text8("CHSER")});
    const Bytes board =
        Concat({Text8("Maker"), Text8("Product"), Text8("SN1"), Text8("PN1"), Text8("ID")});
    cases.push_back({"empty fields", ChassisAndBoard(Concat({Text8(""), Text8("")}),
                                                     Concat({Text8(""), Text8(""), Text8(""),
                                                             Text8(""), Text8("")}))});
    // The name must stay identical to the entry in kKnownDifferences, which is looked up by this
    // text; the same goes for the 30-character case.
    cases.push_back({"one-character 8-bit serial number (type/length byte 0xC1)",
                     ChassisAndBoard(Concat({Text8("CH"), Text8("S")}), board)});
    cases.push_back({"chassis part number of 30 characters",
                     ChassisAndBoard(Concat({Text8(std::string(30, 'P')), Text8("SN")}), board)});
    // Custom fields are not compared on either side. This case and the next check that extra
    // fields leave the fixed ones readable.
    cases.push_back({"chassis custom fields",
                     ChassisAndBoard(Concat({chassis, Binary({0xD0, 1, 2, 3, 4, 5, 6, 7, 8}),
                                             Binary({0xD4, 1, 2, 3, 4, 5, 6})}),
                                     board)});
    // The tag byte is a string of its own because a hex escape takes in all hex digits that follow
    // it: "\xD70123456789" would be read as one oversized character.
    cases.push_back(
        {"board custom fields",
         ChassisAndBoard(chassis,
                         Concat({board, Binary({0xD3, 0x12, 0x34, 0x56, 0x78, 0x90}),
                                 Text8(std::string("\xD7") + "0123456789"), Text8("other")}))});
    // 63 is the most that the six length bits of a type/length byte can hold.
    cases.push_back(
        {"board texts of 63 characters",
         ChassisAndBoard(chassis, Concat({Text8(std::string(63, 'M')), Text8(std::string(63, 'N')),
                                          Text8("SN"), Text8("PN"), Text8("ID")}))});
    cases.push_back({"multi-records",
                     ChassisAndBoard(chassis, board,
                                     Concat({MultiRecord(0x00, Bytes(24, 0), false),
                                             MultiRecord(0xD0, Bytes{0, 0, 0, 0x30, 0}, true)}))});
    cases.push_back({"card image", CardImage()});
    {
        Bytes image = ChassisAndBoard(chassis, board);
        // The IPMI common header fills bytes 0 to 7, so index 8 + 7 = 15 is the eighth byte of the
        // area behind it. The flipped bit changes the sum while the stored checksum stays the
        // same.
        image[8 + 7] ^= 0x01;  // inside the chassis area: its checksum fails
        cases.push_back({"bad chassis checksum", image});
    }
    {
        Bytes image = ChassisAndBoard(chassis, board);
        image.back() ^= 0x01;
        cases.push_back({"bad board checksum", image});
    }
    {
        Bytes image = ChassisAndBoard(chassis, board);
        // Byte 7 is the checksum of the common header itself, so the areas behind it stay intact.
        image[7] ^= 0x01;
        cases.push_back({"bad header checksum", image});
    }
    const Bytes full = CardImage();
    // The lengths run from the bare 8-byte header to an image short of its last byte. None may
    // exceed full.size(), since begin() + length would then point past the end.
    for (size_t length : {size_t{8}, size_t{30}, size_t{64}, size_t{100}, full.size() - 1})
        cases.push_back(
            {"truncated to " + std::to_string(length), Bytes(full.begin(), full.begin() + length)});
    return cases;
}

// Where the two decoders differ on purpose, and which side follows the IPMI FRU definition.
struct KnownDifference {
    const char* caseName;
    const char* field;
    const char* followsDefinition;
    const char* why;
};

const KnownDifference kKnownDifferences[] = {
    {"one-character 8-bit serial number (type/length byte 0xC1)", "chassisSerial", "FreeIPMI",
     "0xC1 is the end-of-fields marker; we decode it as a 1-character text"},
    {"chassis part number of 30 characters", "chassisPart", "FreeIPMI",
     "our chassis texts are limited to 24 characters; the definition allows 63 bytes"},
};

// Both the case and the field must match exactly. The pointer refers to the constant table and
// stays valid; null means that the difference is unexpected.
const KnownDifference* FindKnown(const std::string& caseName, const std::string& field) {
    for (const KnownDifference& d : kKnownDifferences)
        if (caseName == d.caseName && field == d.field)
            return &d;
    return nullptr;
}

#endif  // VORLAN_HAVE_FREEIPMI

TEST(FruFreeIpmiCrossCheck, ChassisAndBoardTextsAgree) {
#if !defined(VORLAN_HAVE_FREEIPMI)
    GTEST_SKIP() << "libfreeipmi was not found at configure time";
#else
    int compared = 0;
    std::map<std::string, int> knownSeen;
    for (const CrossCase& c : GeneratedImages()) {
        const Texts ours = OurTexts(c.image);
        const Texts peer = PeerTexts(c.image);
        for (const char* field : kFieldNames) {
            const auto o = ours.find(field);
            const auto p = peer.find(field);
            if (o == ours.end() || p == peer.end())
                continue;  // not accepted by both
            // Known differences are counted as well, because the count stands for fields that both
            // sides accepted, not for those that agree.
            ++compared;
            if (o->second == p->second)
                continue;
            const KnownDifference* known = FindKnown(c.name, field);
            if (known != nullptr) {
                ++knownSeen[std::string(known->caseName) + "/" + field];
                continue;
            }
            ADD_FAILURE() << c.name << ", " << field << ": ours \"" << o->second
                          << "\", FreeIPMI \"" << p->second << "\"";
        }
    }
    // Without this check the test would pass with nothing compared if one decoder refused every
    // image. The encoding loops alone offer up to 70 * 7 = 490 fields.
    EXPECT_GT(compared, 100);
    // Each listed difference belongs to one image and must be seen exactly once. For one that did
    // not occur, operator[] inserts 0 and the check fails, so an entry cannot outlive the
    // difference it describes.
    for (const KnownDifference& d : kKnownDifferences)
        EXPECT_EQ(knownSeen[std::string(d.caseName) + "/" + d.field], 1)
            << d.caseName << " was expected to differ (" << d.followsDefinition
            << " follows the definition: " << d.why << ")";
#endif
}

}  // namespace
