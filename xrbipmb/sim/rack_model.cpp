/*
 * Answers lookups in the rack model and flattens its chassis list into the entries of a rack
 * record. Lookups scan in model order and return the first match, or null when nothing matches.
 * The pointers returned lead into the model's own vectors, so they stay valid only while those
 * vectors are not resized or replaced.
 */
#include "rack_model.h"

#include <algorithm>

namespace xrbipmb {

const Chassis* RackModel::FindChassis(uint16_t icmbAddress) const {
    for (const Chassis& c : chassis) {
        if (c.icmbAddress == icmbAddress)
            return &c;
    }
    return nullptr;
}

Chassis* RackModel::FindChassis(uint16_t icmbAddress) {
    for (Chassis& c : chassis) {
        if (c.icmbAddress == icmbAddress)
            return &c;
    }
    return nullptr;
}

const Fault* RackModel::FindFault(FaultType type) const {
    for (const Fault& f : faults) {
        if (f.type == type)
            return &f;
    }
    return nullptr;
}

bool RackModel::HasFault(FaultType type) const {
    return FindFault(type) != nullptr;
}

std::vector<RackEntry> RackModel::RackEntries() const {
    std::vector<RackEntry> entries;
    for (const Chassis& c : chassis) {
        RackEntry e;
        e.recordId = c.recordId;
        e.productId = c.productId;
        e.icmbAddress = c.icmbAddress;
        e.serverChassis = c.icmbAddress == serverChassis;
        e.components = c.components.size();
        e.bladeSlots = c.bladeSlots;
        // Supplies and switches sit in fixed arrays with a present flag per position, so the
        // occupied ones are counted; components are a vector and its size is enough.
        e.supplies =
            static_cast<size_t>(std::count_if(std::begin(c.supplies), std::end(c.supplies),
                                              [](const PowerSupply& s) { return s.present; }));
        e.switches = static_cast<size_t>(std::count_if(std::begin(c.switches), std::end(c.switches),
                                                       [](const Switch& s) { return s.present; }));
        e.serial = c.serial;
        e.serialZeroPadded = c.serialZeroPadded;
        e.fwMajor = c.fwMajor;
        e.fwMinor = c.fwMinor;
        e.powerZone = c.powerZone;
        entries.push_back(e);
    }
    return entries;
}

}  // namespace xrbipmb
