// Persistent objects, the class registry and the state-file streams of the host.
//
// The encoding (docs/state-file.md) is the host's: a file starts with the magic "VXST" and a
// 32-bit format number; integers are little-endian; a string is a 32-bit length and its
// bytes; an object reference is one marker byte (0 null, 1 new object, 2 back-reference)
// followed by the class name (new object) or the 32-bit index of an object already written
// in this stream (back-reference). Objects are indexed in the order they are first written.
//
// Reading never trusts the file: every read is bounded by the bytes that remain, class names
// must be registered, back-references must name an object already read. Any violation
// throws VexError("State file unreadable", why); the object whose fields were being read
// when the error happened is deleted before the error goes on, so a failed read leaks
// nothing that its owners do not already own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "vex/export.h"

class ptstream;
using direction = int;  // non-zero: write; zero: read

class VEX_EXPORT Persistent {
  public:
    Persistent() = default;
    Persistent(const Persistent&) {}
    Persistent& operator=(const Persistent&) { return *this; }
    virtual ~Persistent();
    virtual unsigned int Version() const { return 0; }
    virtual void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) = 0;
    virtual void CopyFromPointer(const Persistent* other) = 0;
    virtual const char* GetRealClassName() const = 0;
    virtual Persistent* CreateCopy() const = 0;
};

class PersistentByProxy;

struct VEX_EXPORT ClassRegistration {
    std::string className;
    Persistent* (*create)();
    PersistentByProxy* (*createProxy)();
};

class VEX_EXPORT PersistentClassRegistry {
  public:
    static void RegisterPersistentClass(const ClassRegistration& registration);
    // Withdraws a registration: the name is removed only while it still names this
    // registration's creation function, so a library that is unloaded takes away its own
    // classes and never those another library registered first under the same name.
    static void UnregisterPersistentClass(const ClassRegistration& registration);
    // A new default-built object of that class, or null when the name is not registered.
    static Persistent* CreateObject(const std::string& className);
    static bool IsRegistered(const std::string& className);
};

class VEX_EXPORT ptstream {
  public:
    virtual ~ptstream();
};

// How a reference being read may relate to the objects read before it.
enum class ReferenceKind {
    Any,     // a new object, a back-reference or null
    Owned,   // the reader takes ownership: a new object or null, never a back-reference
    Shared,  // a link to an object owned elsewhere: a back-reference or null, never new
};

class VEX_EXPORT iptstream : public ptstream {
  public:
    explicit iptstream(const std::string& path);
    ~iptstream() override;
    iptstream(const iptstream&) = delete;
    iptstream& operator=(const iptstream&) = delete;

    // True when the file was opened and its magic and format number are ours.
    bool good() const { return good_; }
    // Why good() is false (empty when it is true).
    const std::string& error() const { return error_; }
    void close();

    // Exactly `count` bytes or VexError.
    void ReadBytes(void* out, size_t count);
    size_t Remaining() const { return data_.size() - position_; }
    std::string ReadString();
    // Reads one object reference as described at the top of this file.
    Persistent* ReadReference(ReferenceKind kind = ReferenceKind::Any);
    // Fills an existing object (by-value operator). The object takes the next index, like
    // the writer's WriteObject, so a later back-reference may name it.
    void ReadObject(Persistent& object);
    // Withdraws an object read by value from the back-reference table (a temporary about to
    // be destroyed): a later back-reference to its index is then an error, not a dangling
    // pointer.
    void ForgetObject(const Persistent* object);

    static constexpr char kMagic[4] = {'V', 'X', 'S', 'T'};
    static constexpr uint32_t kFormat = 1;
    // Longest class name a reader accepts.
    static constexpr uint32_t kMaxClassName = 256;
    // Deepest nesting of new objects a reader accepts (the component's graph needs about 6);
    // a crafted file cannot recurse the reader off its stack.
    static constexpr int kMaxNesting = 64;

  private:
    std::vector<unsigned char> data_;
    size_t position_ = 0;
    bool good_ = false;
    std::string error_;
    std::vector<Persistent*> objects_;  // indexed pointers, in reading order
    int nesting_ = 0;
};

class VEX_EXPORT optstream : public ptstream {
  public:
    // Creates or truncates `path`, which must be a regular file or a new one: a symbolic
    // link is followed to a regular file, and a device, FIFO, folder or dangling link is
    // neither opened for good nor changed (good() is false). Writing in place keeps the
    // file's owner and mode; a caller that needs the old file kept whole until the new one
    // is complete writes a temporary and renames it (the component does). The destructor
    // closes.
    explicit optstream(const std::string& path);
    ~optstream() override;
    optstream(const optstream&) = delete;
    optstream& operator=(const optstream&) = delete;

    bool good() const { return file_ != nullptr && !failed_; }
    // Why the file could not be opened (empty when it was).
    const std::string& error() const { return error_; }
    // Flushes the file to disk and closes it; false when anything failed.
    bool close();

    void WriteBytes(const void* data, size_t count);
    void WriteString(const std::string& text);
    void WriteReference(const Persistent* object);
    void WriteObject(const Persistent& object);

  private:
    std::string error_;
    FILE* file_ = nullptr;
    bool failed_ = false;
    std::map<const Persistent*, uint32_t> indexes_;  // indexed pointers, by address
    uint32_t nextIndex_ = 0;
};

// Object operators (the component's primitive and container operators build on these).
VEX_EXPORT iptstream& operator>>(iptstream& in, Persistent& object);
VEX_EXPORT iptstream& operator>>(iptstream& in, Persistent*& object);
VEX_EXPORT optstream& operator<<(optstream& out, const Persistent& object);
VEX_EXPORT optstream& operator<<(optstream& out, const Persistent* object);
