// Reading the state file: the whole file in memory, every read bounded by what remains.
#include <cstring>

#include "base/bounded_read.h"
#include "base/little_endian.h"
#include "persist/format.h"
#include "vex/errors.h"
#include "vex/persist.h"
#include "vex/strings.h"

namespace {

// Far above any real state file (a full rack saves a few hundred kilobytes); a larger file,
// or a device such as /dev/zero, is not read whole.
constexpr size_t kMaxStateFileBytes = 16 * 1024 * 1024;

// Loads a state file into memory and rebuilds the objects stored in it. The constructor reports a
// bad file through an error text and drops the data, while later reads throw VexError. Each object
// takes the next slot in a shared index table before its fields are read, in the same order as the
// writer numbers them, and back-references are resolved through that table. Reading an object's
// fields can re-enter the reference reader for its children, so nesting is counted and capped.
[[noreturn]] void Unreadable(const std::string& why) {
    throw VexError("State file unreadable", why);
}

}  // namespace

iptstream::iptstream(const std::string& path) {
    std::string bytes;
    switch (base::ReadFileUpTo(path, kMaxStateFileBytes, bytes)) {
        case base::BoundedRead::kRead:
            break;
        case base::BoundedRead::kUnreadable:
            error_ = "cannot read " + path;
            return;
        case base::BoundedRead::kTooLarge:
            error_ = strprintf("%s is larger than %zu bytes", path.c_str(), kMaxStateFileBytes);
            return;
    }
    data_.assign(bytes.begin(), bytes.end());
    if (data_.size() < 8 || std::memcmp(data_.data(), kMagic, sizeof(kMagic)) != 0) {
        error_ = path + " is not a state file";
        data_.clear();
        return;
    }
    uint32_t format = base::LoadLe32(data_.data() + 4);
    if (format != kFormat) {
        error_ = strprintf("%s has format %u, expected %u", path.c_str(), format, kFormat);
        data_.clear();
        return;
    }
    position_ = 8;
    good_ = true;
}

iptstream::~iptstream() = default;

void iptstream::close() {
    data_.clear();
    // Clearing alone keeps the capacity; this asks for the file's memory to be released too.
    data_.shrink_to_fit();
    position_ = 0;
}

void iptstream::ReadBytes(void* out, size_t count) {
    // Compares with what is left instead of adding to the position, so a huge count cannot wrap
    // around. A refused read leaves the position where it was.
    if (count > Remaining())
        Unreadable(strprintf("truncated: %zu bytes needed at offset %zu, %zu left", count,
                             position_, Remaining()));
    if (count != 0)
        std::memcpy(out, data_.data() + position_, count);
    position_ += count;
}

std::string iptstream::ReadString() {
    unsigned char length[4];
    ReadBytes(length, sizeof(length));
    uint32_t size = base::LoadLe32(length);
    if (size > Remaining())
        Unreadable(
            strprintf("string of %u bytes at offset %zu, %zu left", size, position_, Remaining()));
    std::string text(reinterpret_cast<const char*>(data_.data() + position_), size);
    position_ += size;
    return text;
}

Persistent* iptstream::ReadReference(ReferenceKind kind) {
    uint8_t marker = 0;
    size_t markerOffset = position_;
    ReadBytes(&marker, 1);
    switch (marker) {
        case persist_format::kNull:
            return nullptr;
        case persist_format::kBackReference: {
            if (kind == ReferenceKind::Owned)
                Unreadable(strprintf("back-reference at offset %zu where an owned object belongs",
                                     markerOffset));
            unsigned char bytes[4];
            ReadBytes(bytes, sizeof(bytes));
            uint32_t index = base::LoadLe32(bytes);
            if (index >= objects_.size() || objects_[index] == nullptr)
                Unreadable(
                    strprintf("back-reference to object %u, which was not read before", index));
            return objects_[index];
        }
        case persist_format::kNewObject:
            break;
        default:
            Unreadable(strprintf("bad reference marker %u at offset %zu", marker, markerOffset));
    }
    if (kind == ReferenceKind::Shared)
        Unreadable(
            strprintf("new object at offset %zu where a link to an object read before "
                      "belongs",
                      markerOffset));
    if (nesting_ >= kMaxNesting)
        Unreadable(
            strprintf("objects nested deeper than %d at offset %zu", kMaxNesting, markerOffset));

    unsigned char lengthBytes[4];
    ReadBytes(lengthBytes, sizeof(lengthBytes));
    uint32_t nameLength = base::LoadLe32(lengthBytes);
    if (nameLength > kMaxClassName)
        Unreadable(strprintf("class name of %u bytes at offset %zu", nameLength, markerOffset));
    std::string className(nameLength, '\0');
    ReadBytes(&className[0], nameLength);

    Persistent* object = PersistentClassRegistry::CreateObject(className);
    if (object == nullptr)
        Unreadable("unknown class \"" + className + "\"");

    // Indexed before its fields are read: the object's own children refer back to it.
    size_t index = objects_.size();
    try {
        objects_.push_back(object);
        ++nesting_;
        object->ReadAndWrite(*this, 0, object->Version());
        --nesting_;
    } catch (...) {
        --nesting_;
        // Everything indexed from here on is this object, its (now deleted) descendants or
        // temporaries: none may be named by a later back-reference.
        for (size_t i = index; i < objects_.size(); ++i)
            objects_[i] = nullptr;
        delete object;
        throw;
    }
    return object;
}

// The caller keeps ownership. The object still takes an index, because the writer gives by-value
// objects one; without it, later back-references would be off by one.
void iptstream::ReadObject(Persistent& object) {
    objects_.push_back(&object);
    object.ReadAndWrite(*this, 0, object.Version());
}

// For an object about to go away: later back-references to it are refused instead of yielding a
// stale pointer. Forgetting index 2 of 5 leaves 3 and 4 valid.
void iptstream::ForgetObject(const Persistent* object) {
    for (Persistent*& entry : objects_)
        if (entry == object)
            entry = nullptr;
}

iptstream& operator>>(iptstream& in, Persistent& object) {
    in.ReadObject(object);
    return in;
}

// Overwrites the pointer without deleting what it held before.
iptstream& operator>>(iptstream& in, Persistent*& object) {
    object = in.ReadReference(ReferenceKind::Any);
    return in;
}
