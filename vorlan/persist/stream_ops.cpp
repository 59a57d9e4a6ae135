// Primitive operators of the state file. Integers are assembled byte by byte so the file
// is little-endian whatever the byte order of the machine that reads or writes it.
#include "persist/stream_ops.h"

#include <cstdint>

#include "base/little_endian.h"
#include "vex/strings.h"

namespace {

template <size_t N>
void WriteLittleEndian(optstream& out, uint32_t value) {
    unsigned char bytes[N];
    base::StoreLe(bytes, value, N);
    out.WriteBytes(bytes, N);
}

template <size_t N>
uint32_t ReadLittleEndian(iptstream& in) {
    unsigned char bytes[N];
    in.ReadBytes(bytes, N);
    return base::LoadLe(bytes, N);
}

}  // namespace

optstream& operator<<(optstream& out, bool value) {
    unsigned char byte = value ? 1 : 0;
    out.WriteBytes(&byte, 1);
    return out;
}

optstream& operator<<(optstream& out, unsigned char value) {
    out.WriteBytes(&value, 1);
    return out;
}

optstream& operator<<(optstream& out, unsigned short value) {
    WriteLittleEndian<2>(out, value);
    return out;
}

optstream& operator<<(optstream& out, int value) {
    WriteLittleEndian<4>(out, static_cast<uint32_t>(value));
    return out;
}

optstream& operator<<(optstream& out, unsigned int value) {
    WriteLittleEndian<4>(out, value);
    return out;
}

optstream& operator<<(optstream& out, const std::string& value) {
    out.WriteString(value);
    return out;
}

iptstream& operator>>(iptstream& in, bool& value) {
    unsigned char byte = 0;
    in.ReadBytes(&byte, 1);
    value = byte != 0;
    return in;
}

iptstream& operator>>(iptstream& in, unsigned char& value) {
    in.ReadBytes(&value, 1);
    return in;
}

iptstream& operator>>(iptstream& in, unsigned short& value) {
    value = static_cast<unsigned short>(ReadLittleEndian<2>(in));
    return in;
}

iptstream& operator>>(iptstream& in, int& value) {
    value = static_cast<int>(ReadLittleEndian<4>(in));
    return in;
}

iptstream& operator>>(iptstream& in, unsigned int& value) {
    value = ReadLittleEndian<4>(in);
    return in;
}

iptstream& operator>>(iptstream& in, std::string& value) {
    value = in.ReadString();
    return in;
}

unsigned int ReadBoundedCount(iptstream& in, size_t minBytesEach) {
    unsigned int count = 0;
    in >> count;
    if (minBytesEach == 0)
        minBytesEach = 1;
    // A count that cannot fit in the rest of the file is corruption; checking it here keeps
    // a damaged file from driving a long loop or a huge allocation.
    if (count > in.Remaining() / minBytesEach)
        throw VexError("State file unreadable",
                       strprintf("count %u exceeds the %zu bytes left", count, in.Remaining()));
    return count;
}
