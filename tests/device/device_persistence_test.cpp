/*
 * Writes object graphs to a file with optstream and reads them back with iptstream, checking both
 * the restored objects and the raw bytes. Save and Load handle a single root reference, from which
 * the rest of the graph is reached. RawWriter puts chosen values under a registered class name, so
 * that the reader meets contents a normal object would not give. The last tests cover copying
 * between objects and creating them by class name, on which reading a file depends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "device/interface.h"
#include "device/search_device.h"
#include "device_fixture.h"
#include "support/files.h"

namespace {

using support::TempPath;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes one object reference as the whole state file.
void Save(const Persistent& object, const std::string& path) {
    // An ASSERT in a helper leaves only the helper, so after a failed close the calling test goes
    // on and fails at its own checks.
    optstream out(path);
    out.WriteReference(&object);
    ASSERT_TRUE(out.close());
}

// The caller owns the object read. An open error is recorded but does not stop the read, so
// callers check the result for null.
template <typename T>
std::unique_ptr<T> Load(const std::string& path) {
    iptstream in(path);
    EXPECT_TRUE(in.good()) << in.error();
    return std::unique_ptr<T>(ReadTypedReference<T>(in, ReferenceKind::Owned));
}

TEST(DevicePersistence, ADeviceIsWrittenOnceAndItsTestsPointBackToIt) {
    const std::string path = TempPath("graph");
    {
        // The inner scope destroys the original graph before loading, so nothing restored can
        // depend on objects that still happen to be alive.
        FakeComponent component;
        component.SetComponentName("libvorlan.so");
        FakeDevice* device = component.Add(new FakeDevice("disk7"));
        device->SetCaption("Disk");
        device->SetBusyFlag(true);
        device->AddTest(new ScriptedTest(device, "t1"));
        device->AddTest(new ScriptedTest(device, "t2", {Outcome::Fail}));
        device->AddInterface("bus0", "Bus", "the bus", Child);
        device->AddDiagnosis(new FakeDiagnosis("d1", device, "passed"));
        component.Add(new FakeDevice("disk10"));
        Save(component, path);
    }
    const std::string bytes = FileBytes(path);
    // Together the searches demand exactly two occurrences. With a third, the outer find would
    // succeed. With only one, the inner find returns npos, npos + 1 wraps to 0, and the outer find
    // meets the first occurrence again.
    size_t first = bytes.find("FakeDevice");
    ASSERT_NE(first, std::string::npos);
    // Two devices, each written once, although tests and diagnosis refer to the first.
    EXPECT_EQ(bytes.find("FakeDevice", bytes.find("FakeDevice", first + 1) + 1), std::string::npos);

    // The file names the class FakeComponent, while the caller asks for its base class.
    auto restored = Load<TestComponent>(path);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetComponentName(), "libvorlan.so");
    ASSERT_EQ(restored->GetDevices().size(), 2u);
    Device* device = *restored->BeginDevices();
    EXPECT_EQ(device->GetName(), "disk7");  // natural order, names kept as stored
    EXPECT_EQ(device->GetCaption(), "Disk");
    EXPECT_TRUE(device->IsBusy());
    ASSERT_EQ(device->GetTests().size(), 2u);
    // Inside a TEST body the plain name Test means the googletest base class, hence the leading
    // colons.
    for (::Test* test : device->GetTests())
        EXPECT_EQ(test->GetDevice(), device);
    EXPECT_EQ(static_cast<ScriptedTest*>(device->FindTest("t2"))->outcomes,
              std::deque<Outcome>{Outcome::Fail});
    ASSERT_EQ(device->GetDiagnoses().size(), 1u);
    EXPECT_EQ(device->GetDiagnoses().front()->GetDevice(), device);
    XmlObject id(device->ID(true));
    const XmlObject* link = id.FindFirstMatch("interface");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetAttributeValue("description"), "the bus");
    EXPECT_EQ(link->GetAttributeValue("role"), "child");
    unlink(path.c_str());
}

// Writes whatever its fields say, under another class's name, to make files no real
// writer produces.
class RawWriter : public Persistent {
  public:
    explicit RawWriter(const char* className, std::function<void(optstream&)> write)
        : className(className), write(std::move(write)) {}
    // The cast holds only while writing, so a RawWriter must never be handed to an input stream.
    void ReadAndWrite(ptstream& s, direction d, unsigned int) override {
        write(static_cast<optstream&>(s));
    }
    void CopyFromPointer(const Persistent*) override {}
    // The reader creates its object from this name, so the bytes written here are parsed by the
    // class named and not by RawWriter.
    const char* GetRealClassName() const override { return className; }
    Persistent* CreateCopy() const override { return nullptr; }

  private:
    const char* className;
    std::function<void(optstream&)> write;
};

TEST(DevicePersistence, TwoDevicesOfOneNameMakeTheReadFail) {
    const std::string path = TempPath("duplicate");
    FakeDevice a("disk0"), b("disk0");
    // Follows the layout a component is read from: the device count, that many references, then
    // the component name. Both devices are intact, and only their shared name is wrong.
    Save(RawWriter("FakeComponent",
                   [&](optstream& out) {
                       out << 2u;
                       out.WriteReference(&a);
                       out.WriteReference(&b);
                       out << std::string("libvorlan.so");
                   }),
         path);
    iptstream in(path);
    // The file opens normally, so the exception below comes from reading the objects.
    ASSERT_TRUE(in.good());
    EXPECT_THROW(ReadTypedReference<TestComponent>(in, ReferenceKind::Owned), VexError);
    unlink(path.c_str());
}

TEST(DevicePersistence, PrimitivesAreLittleEndianAndAnyNonZeroByteIsTrue) {
    const std::string path = TempPath("primitives");
    Save(RawWriter("FakeComponent",
                   [](optstream& out) {
                       out << 0x01020304 << static_cast<unsigned short>(0x0506)
                           << static_cast<unsigned char>(2) << true << std::string("ab");
                   }),
         path);
    const std::string bytes = FileBytes(path);
    // The 14 bytes are four for the int, two for the short, one for the unsigned char, one for the
    // bool, four for the string length 2 and two for the text. The size is passed because the
    // literal contains zero bytes, at which it would otherwise end.
    const std::string expected("\x04\x03\x02\x01\x06\x05\x02\x01\x02\0\0\0ab", 14);
    ASSERT_GE(bytes.size(), expected.size());
    // Only the tail is compared, since the stream puts its own data before these values.
    EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);

    // Read the tail back with the primitive readers: the 0x02 byte reads as true.
    iptstream in(path);
    ASSERT_TRUE(in.good());
    // Skips whatever precedes the last 14 bytes, so the test does not depend on how long that part
    // is.
    std::vector<unsigned char> skip(in.Remaining() - expected.size());
    in.ReadBytes(skip.data(), skip.size());
    int i = 0;
    unsigned short s = 0;
    bool two = false, one = false;
    std::string text;
    in >> i >> s >> two >> one >> text;
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(s, 0x0506);
    EXPECT_TRUE(two);
    EXPECT_TRUE(one);
    EXPECT_EQ(text, "ab");
    unlink(path.c_str());
}

TEST(DevicePersistence, CopyFromPointerIgnoresOtherClassesAndItself) {
    Interface link("bus0", "Bus", "the bus", Child);
    SearchDevice other("x");
    // A source of another class, the object itself and null must each leave the link as it was.
    link.CopyFromPointer(&other);
    link.CopyFromPointer(&link);
    link.CopyFromPointer(nullptr);
    EXPECT_EQ(link.GetName(), "bus0");
    EXPECT_EQ(link.GetRole(), Child);
    Interface copy;
    copy.CopyFromPointer(&link);
    EXPECT_EQ(copy.GetDescription(), "the bus");
}

// A class missing from the registry, or registered under another name, makes every state
// file that holds one unreadable.
TEST(DevicePersistence, RegistrarsUseTheClassNames) {
    for (const char* name :
         {"RackDevice", "RackTestComponent", "CRackIpmb", "VerifyUpdateFruTest", "LedTest",
          "UIDTest", "FirmwareValidationTest", "ZoneSettingsTest", "NoFaultsFoundTest",
          "SerialNumberFormatTest", "Interface", "SearchDevice", "EnumOption",
          "EnumerationParameter", "StringParameter", "ParameterList"}) {
        // Creating by name hands over a new object, which the unique_ptr deletes. The name
        // comparison then catches a class registered under the wrong name.
        std::unique_ptr<Persistent> object(PersistentClassRegistry::CreateObject(name));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetRealClassName(), name);
    }
    // Stored only by value inside a test, so never created by name.
    EXPECT_FALSE(PersistentClassRegistry::IsRegistered("NumericParameter < T >"));
}

}  // namespace
