// Platform access and host settings ("dvm" services). Real Linux implementations where
// Linux has them; host settings for what the host decides (filled by the host program
// from a host file, docs/host-file.md, or set directly by tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vex/export.h"

// --- Processor affinity ---------------------------------------------------------------
VEX_EXPORT int dvmGetCurrentCPU();
// Bit n set: processor n was available to the process when this library was loaded and is
// online now (processors 0..63). The calling thread's own affinity does not narrow it.
VEX_EXPORT uint64_t dvmGetCpuAvailMask();
VEX_EXPORT bool dvmSetTaskAffinity(uint64_t mask);

// --- PCI configuration space (sysfs) and physical memory (/dev/mem) --------------------
// 0xFFFFFFFF when the function does not exist or cannot be read.
VEX_EXPORT uint32_t dvmGetPciConfigDWORD(int bus, int device, int function, int reg);
// 0xFF when the byte cannot be read; writes that fail are ignored.
VEX_EXPORT uint8_t dvmGetPhysicalByte(uint64_t address, int flags);
VEX_EXPORT void dvmSetPhysicalByte(uint64_t address, int flags, uint8_t value);

// --- Host settings ---------------------------------------------------------------------
VEX_EXPORT bool dvmIsFactory();
VEX_EXPORT bool dvmIsDiagsCD();
VEX_EXPORT void dvmSetFactory(bool on);
VEX_EXPORT void dvmSetDiagsCD(bool on);
// The unprobed-device record of that name as XML text; empty when there is none.
VEX_EXPORT std::string dvmGetUnprobedDeviceInfo(const std::string& name);
// Sets (or, with empty text, removes) an unprobed-device record.
VEX_EXPORT void dvmSetUnprobedDeviceInfo(const std::string& name, const std::string& xml);
// Clears the flags, the unprobed-device records and the data repository provider
// (not the controllers: see ControllerORB::Clear).
VEX_EXPORT void dvmClearHostSettings();
// Loads a host file (docs/host-file.md): flags, unprobed-device records and controllers.
// Throws VexError naming the file and what is wrong; nothing changes then. On success the
// flags and unprobed-device records are replaced by the file's, and its controllers are
// registered with dvmGetControllerORB() (replacing any of the same name).
VEX_EXPORT void dvmLoadHostFile(const std::string& path);

// --- Data repository -------------------------------------------------------------------
class DataRepository;
using DataRepositoryProvider = DataRepository* (*)();
VEX_EXPORT void setDataRepositoryProvider(DataRepositoryProvider provider);
VEX_EXPORT DataRepositoryProvider getDataRepositoryProvider();

// --- Controllers -----------------------------------------------------------------------
class VEX_EXPORT Controller {
  public:
    explicit Controller(const std::string& name) : name_(name) {}
    virtual ~Controller();
    const std::string& GetName() const { return name_; }

  private:
    std::string name_;
};

// The management processor's controller. Failures are thrown as VexError.
class VEX_EXPORT KestolController : public Controller {
  public:
    using Controller::Controller;
    ~KestolController() override;
    virtual void OpenI2CChannel() = 0;
    // Reads `count` bytes from the EEPROM at (bus, device), starting at the offset given by
    // `offsetLength` (1 or 2) bytes at `offset`, most significant byte first.
    virtual void ReadI2C(uint8_t bus, uint8_t device, uint8_t* destination, const uint8_t* offset,
                         int count, int offsetLength) = 0;
    virtual void CloseI2CChannel() = 0;
};

// Thread-safe. Pointers returned by Find stay valid until that name is replaced or cleared.
class VEX_EXPORT ControllerORB {
  public:
    ControllerORB();
    // Takes ownership; replaces a controller of the same name.
    void Register(std::unique_ptr<Controller> controller);
    void Clear();
    Controller* Find(const std::string& name) const;
    // Null when orb is null or has no controller of that name.
    static Controller* FindController(ControllerORB* orb, const std::string& name);

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

VEX_EXPORT ControllerORB* dvmGetControllerORB();
