// FRU field decoders and encoders, the zero checksum and the custom field search.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "rack/crack_ipmb.h"
#include "rack_test_util.h"

namespace {

using racktest::Bytes;

// One decoder row: the input bytes and the room given, then the text and the count expected.
struct DecodeCase {
    const char* label;
    int type;
    Bytes data;
    int outLength;
    std::string text;  // what lands in out, up to the terminator or outLength
    int result;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, WritesTextAndCountsTerminator) {
    const DecodeCase& c = GetParam();
    char out[64];
    // The filler marks bytes that were never written: the unknown type must leave all 16 of them,
    // and the byte just after the room given must survive each row.
    std::memset(out, '#', sizeof(out));
    const int result =
        CRackIpmb::ConvertToString(out, c.outLength, reinterpret_cast<const char*>(c.data.data()),
                                   static_cast<int>(c.data.size()), c.type);
    EXPECT_EQ(result, c.result);
    // The length is bounded because a full buffer has no terminator: with room for 4, the bytes 01
    // ab ff give "01ab" and a result of 4.
    EXPECT_EQ(std::string(out, strnlen(out, static_cast<size_t>(c.outLength))), c.text);
    EXPECT_EQ(out[c.outLength], '#') << "wrote past outLength";
}

// In BCD the nibbles a, b and c stand for space, dash and point, so 12 ab c0 gives "12 -.0", 7
// with the terminator. Six-bit characters are packed from the low bits up and offset by 0x20: the
// low six bits of a1 are 0x21, plus 0x20 is 0x41, "A". In binary with room for 5, "01ab" and its
// terminator fill it, so ff is left out.
INSTANTIATE_TEST_SUITE_P(
    Decoders, DecodeTest,
    ::testing::Values(
        DecodeCase{"binary", 0, {0x01, 0xAB}, 16, "01ab", 5},
        DecodeCase{"binary_stops_before_half_byte", 0, {0x01, 0xAB, 0xFF}, 5, "01ab", 5},
        DecodeCase{"binary_no_room_for_terminator", 0, {0x01, 0xAB, 0xFF}, 4, "01ab", 4},
        DecodeCase{"bcd_skips_nibble_f", 1, {0x1F}, 16, "1", 2},
        DecodeCase{"bcd_space_dash_point", 1, {0x12, 0xAB, 0xC0}, 16, "12 -.0", 7},
        DecodeCase{"bcd_cut_at_out_length", 1, {0x12, 0x34}, 3, "123", 3},
        DecodeCase{"six_bit", 2, {0xA1, 0x38, 0x92}, 16, "ABCD", 5},
        DecodeCase{"text", 3, {'h', 'i'}, 16, "hi", 3},
        DecodeCase{"unknown_type_writes_nothing", 4, {'h', 'i'}, 16, std::string(16, '#'), 0},
        DecodeCase{"no_room", 3, {'h', 'i'}, 0, "", 0}),
    [](const auto& info) { return std::string(info.param.label); });

struct EncodeCase {
    const char* label;
    int mode;
    std::string text;
    // Bytes that are only partly filled are not among them: "ABCDE" is 30 bits, of which three
    // whole bytes count.
    Bytes bytes;  // the counted bytes
    int result;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, TranslatesText) {
    const EncodeCase& c = GetParam();
    char out[kFruItemSize + 8] = {};
    const int result = CRackIpmb::TranslateString(
        out, c.text.data(), static_cast<int>(c.text.size()), static_cast<dataMode>(c.mode));
    EXPECT_EQ(result, c.result);
    // Zero has no bytes to compare, and a negative result would put the end of the range before
    // its start.
    if (result > 0) {
        EXPECT_EQ(Bytes(out, out + result), c.bytes);
    }
}

// "12-3" becomes 12 b3 because the dash is nibble b, and a character BCD doesn't know becomes f.
// In binary any single separator ends a byte, and the lone digit in "01-7" still gives a whole
// byte, 07.
INSTANTIATE_TEST_SUITE_P(
    Encoders, EncodeTest,
    ::testing::Values(
        EncodeCase{"bcd", 1, "12-3", {0x12, 0xB3}, 2},
        EncodeCase{"bcd_other_character_is_f", 1, "1x", {0x1F}, 1},
        EncodeCase{"six_bit_four_characters", 2, "ABCD", {0xA1, 0x38, 0x92}, 3},
        EncodeCase{"six_bit_partial_byte_not_counted", 2, "ABCDE", {0xA1, 0x38, 0x92}, 3},
        EncodeCase{
            "text_escapes", 3, "a\\nb\\t\\r\\\\\\0", {'a', '\n', 'b', '\t', '\r', '\\', 0}, 7},
        EncodeCase{"text_unknown_escape_emits_nothing", 3, "\\x", {}, 0},
        EncodeCase{"text_lone_backslash_ends", 3, "ab\\", {'a', 'b'}, 2},
        EncodeCase{"binary", 4, "01 ab ff", {0x01, 0xAB, 0xFF}, 3},
        EncodeCase{"binary_short_last", 4, "01-7", {0x01, 0x07}, 2},
        EncodeCase{"raw_translates_nothing", 5, "abc", {}, 0},
        EncodeCase{"unknown_mode", 6, "abc", {}, -1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EncodeTest, BcdOddCharacterFillsHighNibbleOfUncountedByte) {
    // The preset 5 in the second byte shows what happens to its low nibble: "1" and the space make
    // 1a, then the point puts c into the high half only and gives c5. The result is 1, since the
    // second byte is not full.
    char out[4] = {0, 0x05, 0, 0};
    EXPECT_EQ(CRackIpmb::Translate2BCDPlus(out, "1 .", 3), 1);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x1A);
    EXPECT_EQ(static_cast<uint8_t>(out[1]), 0xC5);  // low nibble kept
}

TEST(EncodeTest, SixBitRoundTrip) {
    // All of these characters lie between 0x20 and 0x5f, the range six bits can hold, so none is
    // altered by the encoding itself.
    const std::string text = "SERIAL-0042 X";
    char bytes[kFruItemSize];
    const int n =
        CRackIpmb::Translate2SixBitASCII(bytes, text.data(), static_cast<int>(text.size()));
    char decoded[64];
    CRackIpmb::translate_from_six_bit_ascii(decoded, sizeof(decoded), bytes, n);
    // 13 characters fill 9.75 bytes: the 9 counted bytes give 12 characters back.
    EXPECT_EQ(std::string(decoded), text.substr(0, 12));
}

TEST(EncodeTest, RandomEscapesGiveCharactersOfTheirClass) {
    char out[8] = {};
    // Each escape takes two characters and gives one, so 6 in make 3 out. The values are random,
    // so only their class can be checked.
    ASSERT_EQ(CRackIpmb::TranslateNothing(out, "\\9\\A\\a", 6), 3);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(out[0])));
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(out[1])));
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(out[2])));
}

// The callers' buffers hold 256 bytes: text that would translate to more is refused.
TEST(EncodeTest, TranslationPastTheItemBufferIsRefused) {
    struct Limit {
        int mode;
        int fits;  // longest text that fits
        char filler;
    };
    // The limits follow from 256 bytes: BCD puts two characters in a byte, 512; six-bit text of
    // 341 characters is 2046 bits, or 255.75 bytes; plain text is one to one; binary takes two
    // digits and a separator for each byte, 768.
    const Limit limits[] = {{1, 512, '1'}, {2, 341, 'A'}, {3, 256, 'a'}, {4, 768, '0'}};
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.mode);
        // The 64 bytes after the item buffer are a guard area whose filler must not change.
        std::vector<char> out(kFruItemSize + 64, 0x55);
        std::string text(static_cast<size_t>(limit.fits), limit.filler);
        EXPECT_GT(CRackIpmb::TranslateString(out.data(), text.data(), limit.fits,
                                             static_cast<dataMode>(limit.mode)),
                  0);
        // Two more characters take each mode past 256 bytes: 514 BCD digits need 257, and 343
        // six-bit characters are 2058 bits, more than 257.
        text += limit.filler;
        text += limit.filler;
        EXPECT_EQ(CRackIpmb::TranslateString(out.data(), text.data(), static_cast<int>(text.size()),
                                             static_cast<dataMode>(limit.mode)),
                  -RACKNAV_TRANSLATED_DATA_TOO_LONG);
        // Checked after both calls, so it covers the longest accepted text as well as the refused
        // one.
        EXPECT_EQ(static_cast<uint8_t>(out[kFruItemSize]), 0x55) << "wrote past 256 bytes";
    }
}

TEST(ChecksumTest, ZeroChecksum) {
    const uint8_t twoBytes[] = {0x01, 0x02};
    const uint8_t wraps[] = {0x80, 0x80};
    // The checksum is the byte that brings the sum to zero modulo 256: 01 + 02 + fd is 0x100. In
    // the next row 80 + 80 already wraps to zero, and an empty range sums to zero too.
    EXPECT_EQ(CRackIpmb::CalculateChecksum(twoBytes, 2), 0xFD);
    EXPECT_EQ(CRackIpmb::CalculateChecksum(wraps, 2), 0x00);
    EXPECT_EQ(CRackIpmb::CalculateChecksum(twoBytes, 0), 0x00);
}

// One search row: the area, where to start, the tag wanted and where it should be found.
struct SearchCase {
    const char* label;
    Bytes area;
    int start;
    uint8_t tag;
    int found;  // offset of the returned pointer, -1 for null
};

class SearchFruDataTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchFruDataTest, FindsTypeLengthByteBeforeTag) {
    SearchCase c = GetParam();
    const uint8_t* found =
        CRackIpmb::SearchFruData(c.area.data(), static_cast<int>(c.area.size()), c.start, c.tag);
    // The result is compared as an offset, so that a null pointer can be written as -1 in the
    // table.
    EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - c.area.data()), c.found);
}

// A field is a type/length byte followed by its tag, and the search returns the first of the two:
// in the first row d3 stands at 6, so 5 is returned. In the second row the d3 at 1 is data skipped
// after d0, so the match is the one at 10. A tag at offset 0 has no byte before it and gives null.
INSTANTIATE_TEST_SUITE_P(
    Search, SearchFruDataTest,
    ::testing::Values(
        SearchCase{
            "skips_fixed_data_after_d2", {0xC5, 0xD2, 0xAA, 0xBB, 0xCC, 0xC4, 0xD3}, 0, 0xD3, 5},
        SearchCase{"skipped_bytes_do_not_match",
                   {0xD0, 0xD3, 0, 0, 0, 0, 0, 0, 0, 0xC1, 0xD3},
                   0,
                   0xD3,
                   9},
        SearchCase{"not_found", {0xC1, 0x00, 0x01}, 0, 0xD3, -1},
        SearchCase{"tag_as_first_byte_has_no_field", {0xD3, 0x00}, 0, 0xD3, -1},
        SearchCase{"skip_past_the_end", {0xC4, 0xD0}, 0, 0xD3, -1},
        SearchCase{"start_past_the_end", {0xC4, 0xD3}, 5, 0xD3, -1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
