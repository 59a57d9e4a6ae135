/*
 * Registers SearchDevice with a ClassRegistrar and defines its destructor.
 */
#include "device/search_device.h"

namespace {
ClassRegistrar<SearchDevice> SearchDeviceClassRegistrar;
}

SearchDevice::~SearchDevice() = default;
