// Primitive, container and typed-reference operators of the state file, and Transfer(),
// which lets each class state its fields once in ReadAndWrite for both directions:
//
//   void Device::ReadAndWrite(ptstream& s, direction d, unsigned int) {
//       Transfer(s, d, name); Transfer(s, d, busy); ... TransferOwnedList(s, d, tests); ...
//   }
//
// Encodings are little-endian whatever the host's byte order. Reading is bounded: a count
// larger than the bytes that remain, a reference of the wrong class, an owned reference
// that is a back-reference, or a shared one that is new, throws VexError (see vex/persist.h).
#pragma once

#include <list>
#include <set>
#include <string>
#include <vector>

#include "vex/errors.h"
#include "vex/persist.h"
#include "vorlan/export.h"

// --- Primitives ------------------------------------------------------------------------
VORLAN_EXPORT optstream& operator<<(optstream& out, bool value);
VORLAN_EXPORT optstream& operator<<(optstream& out, unsigned char value);
VORLAN_EXPORT optstream& operator<<(optstream& out, unsigned short value);
VORLAN_EXPORT optstream& operator<<(optstream& out, int value);
VORLAN_EXPORT optstream& operator<<(optstream& out, unsigned int value);
VORLAN_EXPORT optstream& operator<<(optstream& out, const std::string& value);
VORLAN_EXPORT iptstream& operator>>(iptstream& in, bool& value);
VORLAN_EXPORT iptstream& operator>>(iptstream& in, unsigned char& value);
VORLAN_EXPORT iptstream& operator>>(iptstream& in, unsigned short& value);
VORLAN_EXPORT iptstream& operator>>(iptstream& in, int& value);
VORLAN_EXPORT iptstream& operator>>(iptstream& in, unsigned int& value);
VORLAN_EXPORT iptstream& operator>>(iptstream& in, std::string& value);

// Reads a count of elements that each take at least `minBytesEach` bytes; throws when the
// count cannot fit in what remains of the file.
VORLAN_EXPORT unsigned int ReadBoundedCount(iptstream& in, size_t minBytesEach = 1);

// --- Typed references --------------------------------------------------------------------
// A reference checked at run time to be a T (or null). An owned object of the wrong class
// is deleted before the error is thrown.
template <typename T>
T* ReadTypedReference(iptstream& in, ReferenceKind kind) {
    Persistent* object = in.ReadReference(kind);
    if (object == nullptr)
        return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr) {
        std::string name = object->GetRealClassName();
        if (kind == ReferenceKind::Owned)
            delete object;
        throw VexError("State file unreadable", "unexpected object of class " + name);
    }
    return typed;
}

// --- Transfer: one statement per field, both directions ------------------------------------
template <typename T>
void Transfer(ptstream& stream, direction dir, T& value) {
    if (dir)
        static_cast<optstream&>(stream) << value;
    else
        static_cast<iptstream&>(stream) >> value;
}

// An embedded object (by value).
inline void TransferObject(ptstream& stream, direction dir, Persistent& object) {
    if (dir)
        static_cast<optstream&>(stream).WriteObject(object);
    else
        static_cast<iptstream&>(stream).ReadObject(object);
}

// Fixed-size byte arrays (records stored byte by byte).
inline void TransferBytes(ptstream& stream, direction dir, void* data, size_t count) {
    if (dir)
        static_cast<optstream&>(stream).WriteBytes(data, count);
    else
        static_cast<iptstream&>(stream).ReadBytes(data, count);
}

// A pointer the object owns: written as a reference, read as a new object of class T.
template <typename T>
void TransferOwned(ptstream& stream, direction dir, T*& pointer) {
    if (dir)
        static_cast<optstream&>(stream).WriteReference(pointer);
    else
        pointer = ReadTypedReference<T>(static_cast<iptstream&>(stream), ReferenceKind::Owned);
}

// A link to an object owned elsewhere (a test's device): read as a back-reference.
template <typename T>
void TransferShared(ptstream& stream, direction dir, T*& pointer) {
    if (dir)
        static_cast<optstream&>(stream).WriteReference(pointer);
    else
        pointer = ReadTypedReference<T>(static_cast<iptstream&>(stream), ReferenceKind::Shared);
}

// A list of owned pointers: count, then each as a reference. Reading appends; a null entry
// (which no writer produces) is dropped, so owners never meet a null element.
template <typename T>
void TransferOwnedList(ptstream& stream, direction dir, std::list<T*>& items) {
    if (dir) {
        auto& out = static_cast<optstream&>(stream);
        out << static_cast<unsigned int>(items.size());
        for (T* item : items)
            out.WriteReference(item);
        return;
    }
    auto& in = static_cast<iptstream&>(stream);
    unsigned int count = ReadBoundedCount(in);
    for (unsigned int i = 0; i < count; ++i) {
        T* item = ReadTypedReference<T>(in, ReferenceKind::Owned);
        if (item != nullptr)
            items.push_back(item);
    }
}

// A list of values: count, then each as an embedded object. Reading appends.
template <typename T, typename Container>
void TransferValueList(ptstream& stream, direction dir, Container& items) {
    if (dir) {
        auto& out = static_cast<optstream&>(stream);
        out << static_cast<unsigned int>(items.size());
        for (T& item : items)
            out.WriteObject(item);
        return;
    }
    auto& in = static_cast<iptstream&>(stream);
    unsigned int count = ReadBoundedCount(in);
    for (unsigned int i = 0; i < count; ++i) {
        T item;
        in.ReadObject(item);
        // The element read is a temporary: nothing may refer back to it once it is gone.
        in.ForgetObject(&item);
        items.push_back(item);
    }
}

// An ordered set of owned pointers (the component's devices). Reading inserts; a second
// object with an equal key makes the read fail (deleting it silently could leave a later
// back-reference to it dangling).
template <typename T, typename Compare>
void TransferOwnedSet(ptstream& stream, direction dir, std::set<T*, Compare>& items) {
    if (dir) {
        auto& out = static_cast<optstream&>(stream);
        out << static_cast<unsigned int>(items.size());
        for (T* item : items)
            out.WriteReference(item);
        return;
    }
    auto& in = static_cast<iptstream&>(stream);
    unsigned int count = ReadBoundedCount(in);
    for (unsigned int i = 0; i < count; ++i) {
        T* item = ReadTypedReference<T>(in, ReferenceKind::Owned);
        if (item == nullptr)
            continue;
        if (!items.insert(item).second) {
            delete item;
            throw VexError("State file unreadable", "two entries with the same key");
        }
    }
}
