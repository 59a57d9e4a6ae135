#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/private_device.h"
#include "vex/errors.h"
#include "vex/persist.h"

namespace {

// --- A small graph like the component's: a device owns tests, each test links back to its
// device and holds a parameter by value. Live objects are counted to catch leaks directly.
int g_live = 0;

// Low byte first whatever the machine: 0x01020304 is written as 04 03 02 01.
void Put32(optstream& out, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    out.WriteBytes(b, 4);
}
uint32_t Get32(iptstream& in) {
    unsigned char b[4];
    in.ReadBytes(b, 4);
    // The top byte is widened to unsigned before the shift, since a value of 0x80 or more shifted
    // by 24 does not fit a signed int.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

template <typename T>
struct Counted : Persistent {
    Counted() { ++g_live; }
    // Copies have to be counted as well, because their destructor lowers the count like any other.
    Counted(const Counted&) : Persistent() { ++g_live; }
    ~Counted() override { --g_live; }
    void CopyFromPointer(const Persistent*) override {}
    // T is the class deriving from Counted<T>, which makes the cast valid and the copy one of the
    // full type.
    Persistent* CreateCopy() const override { return new T(static_cast<const T&>(*this)); }
};

struct PParam : Counted<PParam> {
    uint32_t value = 0;
    const char* GetRealClassName() const override { return "PParam"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int) override {
        // A nonzero direction means writing and zero means reading. The stream is cast to match,
        // so the two must agree.
        if (d)
            Put32(static_cast<optstream&>(s), value);
        else
            value = Get32(static_cast<iptstream&>(s));
    }
};

struct PDevice;
struct PTest : Counted<PTest> {
    std::string name;
    // A link back to the owner, not deleted here; the device owns its tests.
    PDevice* device = nullptr;
    PParam param;
    const char* GetRealClassName() const override { return "PTest"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int) override;
};

struct PDevice : Counted<PDevice> {
    std::string name;
    std::list<PTest*> tests;
    ~PDevice() override {
        for (PTest* t : tests)
            delete t;
    }
    const char* GetRealClassName() const override { return "PDevice"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int) override {
        if (d) {
            auto& out = static_cast<optstream&>(s);
            out.WriteString(name);
            // The count goes before the tests because the reader needs it to know how many
            // references follow.
            Put32(out, static_cast<uint32_t>(tests.size()));
            for (PTest* t : tests)
                out << static_cast<const Persistent*>(t);
            return;
        }
        auto& in = static_cast<iptstream&>(s);
        name = in.ReadString();
        uint32_t count = Get32(in);
        for (uint32_t i = 0; i < count; ++i) {
            // Asking for an owned object refuses a back-reference, so the same test cannot enter
            // the list twice and be deleted twice.
            Persistent* p = in.ReadReference(ReferenceKind::Owned);
            // Stored at once, so that deleting the device after a later failure also frees the
            // tests read so far.
            tests.push_back(static_cast<PTest*>(p));
        }
    }
};

// Defined after PDevice because converting a device pointer to and from Persistent needs the
// complete class.
void PTest::ReadAndWrite(ptstream& s, direction d, unsigned int) {
    if (d) {
        auto& out = static_cast<optstream&>(s);
        out.WriteString(name);
        out << static_cast<const Persistent*>(device);
        out << param;
        return;
    }
    auto& in = static_cast<iptstream&>(s);
    name = in.ReadString();
    // Asking for a shared link refuses a new object, which would have no owner here. The device
    // was already entered when its own reading began, so the back-reference can be resolved.
    device = static_cast<PDevice*>(in.ReadReference(ReferenceKind::Shared));
    in >> param;
}

// Holds one reference of any kind: lets a file nest objects as deep as it likes.
struct PNode : Counted<PNode> {
    // Owned, and null at the end of a chain.
    Persistent* child = nullptr;
    ~PNode() override { delete child; }
    const char* GetRealClassName() const override { return "PNode"; }
    void ReadAndWrite(ptstream& s, direction d, unsigned int) override {
        if (d)
            static_cast<optstream&>(s) << static_cast<const Persistent*>(child);
        else
            child = static_cast<iptstream&>(s).ReadReference(ReferenceKind::Owned);
    }
};

template <typename T>
Persistent* Create() {
    return new T();
}

// A global object, so the classes are registered before main runs the tests. The names must equal
// those from GetRealClassName, since these are what the file holds.
struct Registered {
    Registered() {
        PersistentClassRegistry::RegisterPersistentClass({"PDevice", &Create<PDevice>, nullptr});
        PersistentClassRegistry::RegisterPersistentClass({"PTest", &Create<PTest>, nullptr});
        PersistentClassRegistry::RegisterPersistentClass({"PParam", &Create<PParam>, nullptr});
        PersistentClassRegistry::RegisterPersistentClass({"PNode", &Create<PNode>, nullptr});
    }
} g_registered;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the expected bytes separately from Put32, so that a mistake in one is not hidden by the
// other. The braces make a list of characters, which keeps zero bytes.
std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
// The length, then the characters without a terminator: "dev" takes 4 + 3 = 7 bytes.
std::string Str(const std::string& s) {
    return Le32(static_cast<uint32_t>(s.size())) + s;
}
// Eight bytes, so the first reference in a file stands at offset 8.
const std::string kHeader = std::string("VXST") + Le32(1);
// Marker 1, then the class name; the object's own fields follow directly.
std::string NewObject(const std::string& cls) {
    return std::string(1, '\1') + Str(cls);
}
// Marker 2, then the number of an earlier object, counted from 0.
std::string BackRef(uint32_t index) {
    return std::string(1, '\2') + Le32(index);
}

class Persist : public ::testing::Test {
  protected:
    // Starts from zero so that a leak in one test does not make the following ones fail too.
    void SetUp() override { g_live = 0; }
    void TearDown() override {
        EXPECT_EQ(g_live, 0) << "objects leaked";
        std::remove(path_.c_str());
    }

    // Writes a device "dev" with tests "t1" (param 7) and "t2" (param 9).
    std::string WriteSample() {
        // The device lives on the stack, and its destructor deletes the two tests when the
        // function returns.
        PDevice device;
        device.name = "dev";
        for (uint32_t i = 1; i <= 2; ++i) {
            auto* t = new PTest;
            t->name = "t" + std::to_string(i);
            t->device = &device;
            t->param.value = 5 + 2 * i;
            device.tests.push_back(t);
        }
        optstream out(path_);
        out << static_cast<const Persistent*>(&device);
        // The stream has to be closed before the file is read back, or the bytes may not all be
        // there yet.
        EXPECT_TRUE(out.close());
        return ReadFile(path_);
    }

    // Reads the first reference of the file as `kind`; the error detail, or "" on success.
    std::string ReadError(const std::string& bytes, ReferenceKind kind = ReferenceKind::Any) {
        WriteFile(path_, bytes);
        iptstream in(path_);
        // A bad header shows up when the stream is opened, before any reference is read, so it is
        // reported through the stream's state and not by an exception.
        if (!in.good())
            return "not good: " + in.error();
        try {
            // The object is freed at once, so the live count returns to zero on success as well as
            // on failure.
            delete in.ReadReference(kind);
        } catch (const VexError& error) {
            EXPECT_EQ(error.GetMessage(), "State file unreadable");
            return error.GetDetail();
        }
        return "";
    }

    std::string path_ = ::testing::TempDir() + "persist_test_" + std::to_string(getpid());
};

TEST_F(Persist, RoundTripRestoresBackReferences) {
    std::string bytes = WriteSample();
    // The first test's device is a back-reference to object 0, the device being written.
    EXPECT_EQ(bytes.substr(0, 8), kHeader);
    // 23 bytes: 1 + 4 + 7 for the new PDevice, 4 + 3 for its name and 4 for the number of tests.
    EXPECT_EQ(bytes.substr(8, 23), NewObject("PDevice") + Str("dev") + Le32(2));
    // The parameter's value 7 follows the back-reference directly: an object written by value has
    // neither marker nor class name.
    EXPECT_NE(bytes.find(NewObject("PTest") + Str("t1") + BackRef(0) + Le32(7)), std::string::npos);

    iptstream in(path_);
    ASSERT_TRUE(in.good()) << in.error();
    Persistent* read = nullptr;
    in >> read;
    auto* device = dynamic_cast<PDevice*>(read);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name, "dev");
    ASSERT_EQ(device->tests.size(), 2u);
    EXPECT_EQ(device->tests.front()->name, "t1");
    EXPECT_EQ(device->tests.back()->param.value, 9u);
    for (PTest* t : device->tests)
        EXPECT_EQ(t->device, device);
    EXPECT_EQ(in.Remaining(), 0u);
    delete device;
}

TEST_F(Persist, EveryTruncatedPrefixFailsCleanly) {
    std::string bytes = WriteSample();
    // Lengths below 8 cut the header itself, and length 8 leaves a header with no reference after
    // it. Longer ones stop somewhere inside the graph, where objects already built have to be
    // freed.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        std::string detail = ReadError(bytes.substr(0, length));
        EXPECT_NE(detail, "");
        EXPECT_EQ(g_live, 0);
    }
}

TEST_F(Persist, RefusesBadFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        ReferenceKind kind;
        // Part of the expected detail. Its offsets point at the marker: for the owned case 8 for
        // the header plus 1 + 4 + 5 for the new PNode gives 18. For the shared case 8 + 12 + 5 + 4
        // + 10 + 5 gives 44.
        const char* detail;
    } cases[] = {
        {"wrong magic", "VXSX" + Le32(1) + '\0', ReferenceKind::Any, "not good"},
        {"wrong format", "VXST" + Le32(2) + '\0', ReferenceKind::Any, "has format 2, expected 1"},
        {"unknown class", kHeader + NewObject("Nope"), ReferenceKind::Any,
         "unknown class \"Nope\""},
        {"long class name", kHeader + NewObject(std::string(257, 'P')), ReferenceKind::Any,
         "class name of 257 bytes"},
        {"bad marker", kHeader + '\3', ReferenceKind::Any, "bad reference marker 3"},
        {"owned but back-reference", kHeader + NewObject("PNode") + BackRef(0), ReferenceKind::Any,
         "back-reference at offset 18 where an owned object belongs"},
        {"shared but new",
         kHeader + NewObject("PDevice") + Str("d") + Le32(1) + NewObject("PTest") + Str("t") +
             NewObject("PDevice"),
         ReferenceKind::Any, "new object at offset 44 where a link"},
        {"back-reference not yet read", kHeader + BackRef(0), ReferenceKind::Any,
         "back-reference to object 0, which was not read before"},
        {"string longer than the file", kHeader + NewObject("PDevice") + Le32(1000) + "abc",
         ReferenceKind::Any, "string of 1000 bytes"},
        {"owned top-level back-reference", kHeader + BackRef(0), ReferenceKind::Owned,
         "back-reference at offset 8"},
        {"shared top-level new", kHeader + NewObject("PNode") + '\0', ReferenceKind::Shared,
         "new object at offset 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(ReadError(c.bytes, c.kind).find(c.detail), std::string::npos)
            << ReadError(c.bytes, c.kind);
        EXPECT_EQ(g_live, 0);
    }
}

TEST_F(Persist, RefusesNestingBeyondTheLimit) {
    std::string nest;
    // Builds a chain in which one node is the child of the one before; the zero byte added later
    // is the null child that ends it.
    for (int i = 0; i < iptstream::kMaxNesting; ++i)
        nest += NewObject("PNode");
    // Exactly the limit is accepted, and one more node is refused.
    EXPECT_EQ(ReadError(kHeader + nest + '\0'), "");
    EXPECT_NE(ReadError(kHeader + nest + NewObject("PNode") + '\0').find("nested deeper than"),
              std::string::npos);
}

TEST_F(Persist, ByValueObjectsAreIndexedAndCanBeForgotten) {
    // PParam written by value is object 1 in both directions; a later reference to it is a
    // back-reference.
    PParam param;
    param.value = 3;
    {
        optstream out(path_);
        out << param << static_cast<const Persistent*>(&param);
        ASSERT_TRUE(out.close());
    }
    // The value alone takes 4 bytes. The pointer to the same object then becomes a back-reference
    // to index 0, because writing by value has entered its address.
    EXPECT_EQ(ReadFile(path_), kHeader + Le32(3) + BackRef(0));
    {
        iptstream in(path_);
        PParam restored;
        in >> restored;
        // The reference leads to the local object itself, so it must not be deleted.
        EXPECT_EQ(in.ReadReference(ReferenceKind::Shared), &restored);
    }
    {
        iptstream in(path_);
        PParam temporary;
        in >> temporary;
        // Needed before a temporary goes away: a later back-reference would otherwise hand out a
        // pointer to a dead object. After it, such a reference throws.
        in.ForgetObject(&temporary);
        EXPECT_THROW(in.ReadReference(ReferenceKind::Shared), VexError);
    }
}

TEST_F(Persist, RegisteringANameTwiceKeepsTheFirst) {
    // The registry lasts for the whole process, so if this second entry won, the other tests would
    // get a PParam for "PNode".
    PersistentClassRegistry::RegisterPersistentClass({"PNode", &Create<PParam>, nullptr});
    Persistent* created = PersistentClassRegistry::CreateObject("PNode");
    EXPECT_NE(dynamic_cast<PNode*>(created), nullptr);
    delete created;
    EXPECT_EQ(PersistentClassRegistry::CreateObject("Unregistered"), nullptr);
}

// A library being unloaded withdraws its own registration only: a second library's
// withdrawal of a name the first registered leaves the first's class in place.
TEST_F(Persist, WithdrawingANameTakesOnlyTheRegistrationThatHoldsIt) {
    const ClassRegistration first{"PWithdrawn", &Create<PNode>, nullptr};
    const ClassRegistration second{"PWithdrawn", &Create<PParam>, nullptr};
    PersistentClassRegistry::RegisterPersistentClass(first);
    PersistentClassRegistry::RegisterPersistentClass(second);
    PersistentClassRegistry::UnregisterPersistentClass(second);
    EXPECT_TRUE(PersistentClassRegistry::IsRegistered("PWithdrawn"));
    PersistentClassRegistry::UnregisterPersistentClass(first);
    EXPECT_FALSE(PersistentClassRegistry::IsRegistered("PWithdrawn"));
}

TEST_F(Persist, WriterWritesOnlyARegularFileOrANewOne) {
    // A device of the test's own: a regression can reach no device of the machine.
    const support::TempDir devices;
    const support::PrivateDevice device(devices.Path() + "/null");
    const std::string link = path_ + ".link";
    const std::string fifo = path_ + ".fifo";
    const std::string absent = path_ + ".absent";
    struct Case {
        const char* what;
        std::string path;
        bool written;
    } cases[] = {
        {"regular file", path_, true},
        {"symbolic link to it", link, true},
        {"dangling symbolic link", absent + ".link", false},
        {"FIFO", fifo, false},
        {"device", device.Path(), false},
        {"folder", "/tmp", false},
        {"missing folder", "/nonexistent-folder/state", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path_, "old");
        ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
        ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
        ASSERT_EQ(symlink(absent.c_str(), (absent + ".link").c_str()), 0);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        {
            optstream out(c.path);
            EXPECT_EQ(out.good(), c.written) << out.error();
            out.WriteString("new");
            EXPECT_EQ(out.close(), c.written);
        }
        // Written in place: same file, same mode; nothing else is created or replaced.
        EXPECT_EQ(ReadFile(path_), c.written ? kHeader + Str("new") : "old");
        struct stat status;
        ASSERT_EQ(stat(path_.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        ASSERT_EQ(lstat(link.c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode));
        EXPECT_NE(access(absent.c_str(), F_OK), 0);
        ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
        EXPECT_TRUE(device.Unchanged());
        for (const std::string& made : {link, absent + ".link", fifo})
            unlink(made.c_str());
    }
}

}  // namespace
