// The rack device's seven tests, created in the order hosts list them, the same in the
// catalogue and in identification.
#include "rack/rack_tests_factory.h"

#include "rack/rack_device.h"
#include "racktests/firmware_validation_test.h"
#include "racktests/led_test.h"
#include "racktests/no_faults_found_test.h"
#include "racktests/serial_number_format_test.h"
#include "racktests/uid_test.h"
#include "racktests/verify_update_fru_test.h"
#include "racktests/zone_settings_test.h"
#include "vex/xml_object.h"

void CreateRackTests(RackDevice* device, XmlObject& element) {
    if (device == nullptr)
        return;
    // Each test belongs to the device as soon as it is made.
    device->AddTestAndId(new LedTest(device), element);
    device->AddTestAndId(new UIDTest(device), element);
    device->AddTestAndId(new FirmwareValidationTest(device), element);
    device->AddTestAndId(new ZoneSettingsTest(device), element);
    device->AddTestAndId(new NoFaultsFoundTest(device), element);
    device->AddTestAndId(new VerifyUpdateFruTest(device), element);
    device->AddTestAndId(new SerialNumberFormatTest(device), element);
}
