// XML names and captions of the rack topology report and of the rack device. The rack
// tests (racktests/) and the FRU parser (fru/fru_names.h) reopen the namespace with theirs.
#pragma once

namespace rackxml {
// Defines each text as an inline character array, so all translation units share one object and
// the header can be included anywhere. The text must be a string literal. The identifier need not
// match the emitted text: kestolFWRevName writes "NrvFWRev", and several identifiers write
// "bitBucket". Two entries are prefixes to which the report appends an index: index 3 gives the
// name "rackChassis3" and, thanks to the trailing space, the caption "Rack Chassis 3".
// EnclosureName serves as both name prefix and start of the caption. The macro is undefined at the
// end, so it does not reach files that include this one.
#define RACKXML(id, text) inline constexpr const char id[] = text;

// Property attribute added to every topology property.
RACKXML(techDetail, "techDetail")

// Rack device.
RACKXML(RACK, "rack")
RACKXML(rackDescription, "Multi-chassis Server Rack")

// Chassis structure.
RACKXML(rackChassisName, "rackChassis")
RACKXML(rackChassisCaption, "Rack Chassis ")
RACKXML(chassisTypeName, "chassisType")
RACKXML(chassisTypeCaption, "Chassis Type")
RACKXML(chassisTypeValue1, "k-Frame Enclosure")
RACKXML(chassisTypeValue2, "Power supply enclosure")
RACKXML(productIDName, "productID")
RACKXML(productIDCaption, "Product ID")
RACKXML(recordIDName, "recordID")
RACKXML(recordIDCaption, "Record ID")
RACKXML(manufacturerIDName, "manufacturerID")
RACKXML(manufacturerIDCaption, "Manufacturer ID")
RACKXML(serialNumberName, "serialNumber")
RACKXML(serialNumberCaption, "Serial Number")
RACKXML(chassisName, "chassisName")
RACKXML(chassisNameCaption, "Chassis Name")
RACKXML(chassisCtrlrFWRevName, "chassisCtrlrFWRev")
RACKXML(chassisCtrlrFWRevCaption, "Chassis Controller Firmware Rev")
RACKXML(powerZoneName, "powerZone")
RACKXML(powerZoneCaption, "Power Zone")
RACKXML(chassisICMBAddrName, "chassisICMBAddr")
RACKXML(chassisICMBAddrCaption, "Chassis ICMB Address")

// Management processor identity.
RACKXML(kestolFWRevName, "NrvFWRev")
RACKXML(kestolFWRevCaption, "Nrv Firmware Rev")
RACKXML(kestolIDName, "NrvIDName")
RACKXML(kestolIDCaption, "Nrv ID")
RACKXML(kestolRevName, "NrvRevName")
RACKXML(kestolRevCaption, "Nrv Revision")
RACKXML(kestolIPMIName, "NrvIPMIName")
RACKXML(kestolIPMICaption, "Nrv IPMI version")
RACKXML(kestolManIDName, "NrvManIDName")
RACKXML(kestolManIDCaption, "Nrv Manufacturer ID")
RACKXML(kestolProdIDName, "NrvProdIDName")
RACKXML(kestolProdIDCaption, "Nrv Product ID")

// Blade enclosure controller.
RACKXML(vornaCurTempName, "curTemp")
RACKXML(vornaCurTempCaption, "Current Temp")
RACKXML(vornaVoltAName, "voldA")
RACKXML(vornaVoltACaption, "Volt A")
RACKXML(vornaVoltBName, "voltB")
RACKXML(vornaVoltBCaption, "Volt B")
RACKXML(vornaNetSlotTypeName, "netSlotType")
RACKXML(vornaNetSlotTypeCaption, "Network Slot Type")
RACKXML(vornaFuseStatAName, "fuseStatA")
RACKXML(vornaFuseStatACaption, "Fuse Status A")
RACKXML(vornaFuseStatBName, "fuseStatB")
RACKXML(vornaFuseStatBCaption, "Fuse Status B")
RACKXML(vornaNetFuseStatAName, "netFuseStatA")
RACKXML(vornaNetFuseStatACaption, "Network Fuse Status A")
RACKXML(vornaNetFuseStatBName, "netFuseStatB")
RACKXML(vornaNetFuseStatBCaption, "Network Fuse Status B")

// Power supply enclosure controller.
RACKXML(pimboCurTempName, "curTemp")
RACKXML(pimboCurTempCaption, "Current Temp")
RACKXML(pimboTempAName, "tempA")
RACKXML(pimboTempACaption, "Temp A")
RACKXML(pimboTempBName, "tempB")
RACKXML(pimboTempBCaption, "Temp B")
RACKXML(pimboBitBucketName, "bitBucket")
RACKXML(pimboBitButketCaption, "Status Bit")

// Power supplies.
RACKXML(quonCtrlRegName, "ctrlReg")
RACKXML(quonCtrlRegCaption, "Control Register")
RACKXML(quonOutCurName, "outCur")
RACKXML(quonOutCurCaption, "Output Current")
RACKXML(quonMaxOutCurName, "maxOutCur")
RACKXML(quonMaxOutCurCaption, "Max Output Current")
RACKXML(quonMinOutCurName, "minOutCur")
RACKXML(quonMinOutCurCaption, "Min Output Current")
RACKXML(quonLineVoltsName, "lineVolts")
RACKXML(quonLineVoltsCaption, "Line Voltage")
RACKXML(quonFwRevName, "fwRev")
RACKXML(quonFwRevCaption, "FW Revision")
RACKXML(quonInTempName, "inTemp")
RACKXML(quonInTempCaption, "Input Temp (curr, thresh, fail)")
RACKXML(quonOutTempName, "outTemp")
RACKXML(quonOutTempCaption, "Output Temp (curr, thresh, fail)")
RACKXML(quonBitBucketName, "bitBucket")
RACKXML(quonBitButketCaption, "Status Bit")

// Switches.
RACKXML(switchTypeName, "switchType")
RACKXML(switchTypeCaption, "Switch Type")
RACKXML(switchTypeValue1, "Ethernet Switch")
RACKXML(switchTypeValue2, "D-Link Switch")
RACKXML(switchBitBucketName, "bitBucket")
RACKXML(switchBitButketCaption, "Status Bit")

// Enclosure components (cached FRU data).
RACKXML(EnclosureName, "Enclosure")
RACKXML(EnclosureICMBAddrCaption, "ICMB Address")
RACKXML(EnclosureI2CAddr, "EnclosureI2CAddr")
RACKXML(EnclosureI2CAddrCaption, "I2C Address")
RACKXML(EnclosureIndex, "EnclosureIndex")
RACKXML(EnclosureIndexCaption, "Index")
RACKXML(EnclosureSerialNumber, "EnclosureSerialNumber")
RACKXML(EnclosureSerialNumberCaption, "Serial Number")
RACKXML(EnclosureAutorev, "EnclosureAutorev")
RACKXML(EnclosureAutorevCaption, "Autorev")
RACKXML(EnclosureAssemblyPartNumber, "EnclosureAssemblyPartNumber")
RACKXML(EnclosureAssemblyPartNumberCaption, "Assembly Part Number")
RACKXML(EnclosureSparePartNumber, "EnclosureSparePartNumber")
RACKXML(EnclosureSparePartNumberCaption, "Spare Part Number")

#undef RACKXML
}  // namespace rackxml
