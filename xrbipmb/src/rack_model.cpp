/*
 * Linear searches over the model's vectors that return the first match or nullptr. The pointers
 * refer to elements inside the vectors, so adding or removing entries can invalidate them.
 */
#include "rack_model.h"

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

// Later faults of the same type are not reported.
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

}  // namespace xrbipmb
