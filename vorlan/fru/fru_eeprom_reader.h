// The identification path for mezzanine FRU EEPROMs, used when the host enables the
// "FRUPARSING" unprobed device: the EEPROMs are described by the host's unprobed-device
// records "FRUEEPROM0" to "FRUEEPROM7" and read over the management processor's I2C
// controller. Reading the images is switched on by the attribute readImages="1" of the
// "FRUPARSING" record; without it the controller is secured, opened and closed only.
#pragma once

#include <string>

#include "vex/xml_object.h"
#include "vorlan/export.h"

// Adds the category and caption of the rack to `element` and, with image reading on, the
// parser's elements of every EEPROM read. Always answers an empty text.
VORLAN_EXPORT std::string parseEepromFruDevice(XmlObject& element);

// Pulses bit 7 of the management processor's four I2C reset registers. The processor is
// found by its PCI configuration dword 0 (device ID << 16 | vendor ID), taken from the
// environment variable VORLAN_NRV_PCI_ID (hex); unset or 0, no processor is configured
// and nothing is touched.
VORLAN_EXPORT void FruResetI2CRegister();
