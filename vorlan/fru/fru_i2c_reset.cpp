// FruResetI2CRegister: pulses the reset bit of the management processor's I2C registers.
#include <cstdint>
#include <cstdlib>

#include "fru/fru_eeprom_reader.h"
#include "util/environment.h"
#include "vex/vex.h"

namespace {

constexpr char kPciIdVariable[] = "VORLAN_NRV_PCI_ID";
constexpr uint32_t kNoProcessor = 0;
// Offsets from the memory base of the processor; a base of 0xFE000000 puts the first register at
// 0xFE000108.
constexpr uint64_t kI2CResetRegisters[] = {0x108, 0x118, 0x128, 0x138};
constexpr uint8_t kResetBit = 0x80;
// Low bits of a memory BAR are flags (type, prefetchable); bit 0 set marks an I/O BAR.
constexpr uint32_t kBarFlagBits = 0x0F;
constexpr uint32_t kIoBarBit = 0x01;

uint32_t ManagementProcessorPciId() {
    const char* text = TrustedEnvironmentValue(kPciIdVariable);
    if (text == nullptr)
        return kNoProcessor;
    // Text that does not start with a hex number converts to 0, which equals kNoProcessor and so
    // counts as not configured.
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
}

// Sets bit 7 and then clears it in each register, keeping the other seven bits as read: 0x01 is
// written as 0x81, then as 0x01.
void PulseResetBits(uint64_t base) {
    for (uint64_t reg : kI2CResetRegisters) {
        const uint64_t address = base + reg;
        uint8_t value = dvmGetPhysicalByte(address, 0);
        dvmSetPhysicalByte(address, 0, static_cast<uint8_t>(value | kResetBit));
        // Read again so that the clearing write starts from the register's present content, not
        // from the value read before the set.
        value = dvmGetPhysicalByte(address, 0);
        dvmSetPhysicalByte(address, 0, static_cast<uint8_t>(value & ~kResetBit));
    }
}

}  // namespace

// Does nothing without a configured ID; otherwise the scan goes on after a match, so every
// matching function it meets is pulsed.
void FruResetI2CRegister() {
    dbgprintf("In ResetI2CRegister() \n");
    const uint32_t pciId = ManagementProcessorPciId();
    if (pciId == kNoProcessor)
        return;
    for (int bus = 0; bus <= 254; ++bus) {
        for (int device = 0; device <= 31; ++device) {
            for (int function = 0; function <= 7; ++function) {
                const uint32_t id = dvmGetPciConfigDWORD(bus, device, function, 0);
                if (id != pciId)
                    continue;
                dbgprintf("Found Nrv, bus=%x, device=%x, function=%x, VendorIdDeviceID=%x\n", bus,
                          device, function, id);
                const uint32_t bar = dvmGetPciConfigDWORD(bus, device, function, 5);
                dbgprintf("BaseAddress = %x\n", bar);
                // Only a mapped memory BAR names registers we may write.
                if ((bar & kIoBarBit) != 0 || (bar & ~kBarFlagBits) == 0 || bar == 0xFFFFFFFFu)
                    continue;
                // The flag bits must go before offsets are added: 0xFE00000C becomes 0xFE000000,
                // whereas the raw value would shift each register address by 12 bytes.
                PulseResetBits(bar & ~kBarFlagBits);
            }
        }
    }
}
