// Builds IPMI FRU images for tests and benchmarks: type/length fields in each encoding,
// areas with their length byte, padding and checksum, multi-records, and whole images with
// a common header whose offsets follow the areas laid back to back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace frutest {

using Bytes = std::vector<uint8_t>;

inline uint8_t ZeroSum(const Bytes& bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    return static_cast<uint8_t>(-sum);
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A byte followed by a copy of [begin, end).
template <typename Iterator>
Bytes Prefixed(uint8_t first, Iterator begin, Iterator end) {
    Bytes out(1 + static_cast<size_t>(std::distance(begin, end)));
    out[0] = first;
    std::copy(begin, end, out.begin() + 1);
    return out;
}

// 8-bit text field (type 3).
inline Bytes Text8(const std::string& text) {
    return Prefixed(static_cast<uint8_t>(0xC0 | text.size()), text.begin(), text.end());
}

// Binary field (type 0).
inline Bytes Binary(const Bytes& data) {
    return Prefixed(static_cast<uint8_t>(data.size()), data.begin(), data.end());
}

// BCD plus field (type 1) of an even number of characters from "0123456789 -.".
inline Bytes BcdPlus(const std::string& text) {
    auto nibble = [](char c) -> uint8_t {
        if (c >= '0' && c <= '9')
            return static_cast<uint8_t>(c - '0');
        if (c == '-')
            return 11;
        if (c == '.')
            return 12;
        return 10;  // space
    };
    Bytes out{static_cast<uint8_t>(0x40 | (text.size() / 2))};
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
    return out;
}

// 6-bit ASCII field (type 2): characters 0x20..0x5F, six bits each, low bits first.
inline Bytes SixBit(const std::string& text) {
    Bytes data((text.size() * 6 + 7) / 8, 0);
    for (size_t c = 0; c < text.size(); ++c) {
        const unsigned code = static_cast<unsigned>(text[c] - 0x20) & 0x3F;
        const size_t bit = c * 6;
        data[bit / 8] |= static_cast<uint8_t>(code << (bit % 8));
        if (bit % 8 > 2)
            data[bit / 8 + 1] |= static_cast<uint8_t>(code >> (8 - bit % 8));
    }
    return Prefixed(static_cast<uint8_t>(0x80 | data.size()), data.begin(), data.end());
}

// An area: version 1, length byte, `body`, padding to a multiple of 8, checksum.
inline Bytes Area(const Bytes& body) {
    Bytes out = Prefixed(1, body.begin(), body.end());
    out.insert(out.begin() + 1, 0);
    while ((out.size() + 1) % 8 != 0)
        out.push_back(0);
    out[1] = static_cast<uint8_t>((out.size() + 1) / 8);
    out.push_back(ZeroSum(out));
    return out;
}

inline Bytes ChassisArea(const Bytes& fields, uint8_t type = 0x17) {
    return Area(Concat({{type}, fields, {0xC1}}));
}

inline Bytes BoardArea(const Bytes& fields, bool endMarker = true) {
    Bytes body = Concat({{0x19, 0x10, 0x20, 0x30}, fields});  // language, date
    if (endMarker)
        body.push_back(0xC1);
    return Area(body);
}

inline Bytes ProductArea(const Bytes& fields) {
    return Area(Concat({{0x19}, fields, {0xC1}}));
}

// A multi-record: 5-byte header (type, format 2 with end-of-list bit, length, data checksum,
// header checksum) and its data.
inline Bytes MultiRecord(uint8_t type, const Bytes& data, bool last) {
    Bytes header{type, static_cast<uint8_t>(0x02 | (last ? 0x80 : 0)),
                 static_cast<uint8_t>(data.size()), ZeroSum(data)};
    header.push_back(ZeroSum(header));
    return Concat({header, data});
}

struct Port {
    uint8_t presence = 0;
    uint8_t type = 0;
    uint8_t identifier[2] = {0, 0};
};

// The maker's mezzanine port record data (OEM record sub-type 0x30): ports, CLP strings
// (each a header byte and its text) and port identifiers of `bytesPerId` bytes.
inline Bytes MezzRecord(const std::vector<Port>& ports,
                        const std::vector<std::pair<uint8_t, std::string>>& clp, uint8_t bytesPerId,
                        const Bytes& identifiers) {
    Bytes data(48, 0);
    data[0] = 0x00;  // manufacturer ID (reserved value)
    data[1] = 0x00;
    data[2] = 0x00;
    data[3] = 0x30;
    data[5] = 0x05;
    data[6] = 0x06;
    data[7] = 0x07;
    for (size_t i = 0; i < ports.size() && i < 4; ++i) {
        data[11 + i] = ports[i].presence;
        data[20 + i] = ports[i].type;
        data[29 + 2 * i] = ports[i].identifier[0];
        data[30 + 2 * i] = ports[i].identifier[1];
    }
    data[47] = static_cast<uint8_t>(clp.size());
    for (const auto& [kind, text] : clp) {
        data.push_back(kind);
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
    }
    data.push_back(bytesPerId);
    data.insert(data.end(), identifiers.begin(), identifiers.end());
    return data;
}

// A whole image: common header, then each present area back to back in header order,
// then the multi-records (already framed with MultiRecord), padded to `minimumSize`.
struct ImageParts {
    Bytes internalUse, chassis, board, product, records;
};

inline Bytes Image(const ImageParts& parts, size_t minimumSize = 0) {
    Bytes header{1, 0, 0, 0, 0, 0, 0};
    Bytes image(8, 0);
    const Bytes* areas[] = {&parts.internalUse, &parts.chassis, &parts.board, &parts.product,
                            &parts.records};
    for (int i = 0; i < 5; ++i) {
        if (areas[i]->empty())
            continue;
        header[1 + i] = static_cast<uint8_t>(image.size() / 8);
        image.insert(image.end(), areas[i]->begin(), areas[i]->end());
        while (image.size() % 8 != 0)
            image.push_back(0);
    }
    header.push_back(ZeroSum(header));
    std::copy(header.begin(), header.end(), image.begin());
    if (image.size() < minimumSize)
        image.resize(minimumSize, 0xFF);
    return image;
}

// An image with all areas and a mezzanine record, like a dual-port card's EEPROM (272
// bytes); without the internal use and product areas it fits a 256-byte part.
inline Bytes CardImage(size_t minimumSize = 0, bool allAreas = true) {
    ImageParts parts;
    if (allAreas)
        parts.internalUse = Area(Bytes(13, 0x5A));
    parts.chassis = ChassisArea(Concat({Text8("CH-PART-0042"), Text8("CHSER7788")}));
    parts.board = BoardArea(Concat({Text8("Acme Boards"), Text8("Dual Port 10G Mezz"),
                                    Text8("MZ12345678"), Text8("634921-001"), Text8("fru-v1.2"),
                                    Text8(std::string("\xD7") + "AS-0001-77")}));
    if (allAreas)
        parts.product = ProductArea(Concat({Text8("Acme"), Text8("Mezz 10G"), Text8("PM-1"),
                                            Text8("A1"), Text8("PSN0001"), Text8("TAG")}));
    Port p1{1, 0x21, {0x01, 0x00}};
    Port p2{1, 0x21, {0x02, 0x00}};
    const Bytes ids{0x00, 0x11, 0x0A, 0x01, 0x02, 0x03, 0x00, 0x11, 0x0A, 0x01, 0x02, 0x04};
    parts.records = MultiRecord(
        0xD0, MezzRecord({p1, p2}, {{0x11, "NIC0"}, {0x21, "NIC1"}, {0xF1, "Port one"}}, 6, ids),
        true);
    return Image(parts, minimumSize);
}

}  // namespace frutest
