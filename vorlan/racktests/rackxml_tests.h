// XML names of the rack tests: test and parameter names, option values, and the element
// and attribute names of the FRU input file and the firmware list file. The namespace is
// reopened from rack/rackxml.h.
#pragma once

namespace rackxml {
#define RACKXML(id, text) inline constexpr const char id[] = text;

// Test names.
RACKXML(RackLEDTest, "RackLEDTest")
RACKXML(UIDTest, "UIDTest")
RACKXML(firmwareValidationTest, "firmwareValidationTest")
RACKXML(chassisPowerZoneTest, "chassisPowerZoneTest")
RACKXML(noFaultsFoundTest, "NoFaultsFoundTest")
RACKXML(VerifyUpdateFruTest, "VerifyUpdateFruTest")
RACKXML(serialNumberFormatTest, "serialNumberFormatTest")

// Parameters and their option values.
RACKXML(chassisNo, "chassisNo")
RACKXML(chassisCntlrFWRev, "chassisCntlrFWRev")
RACKXML(firmwareFileName, "firmwareFileName")
RACKXML(chassisPowerZone, "chassisPowerZone")
RACKXML(options, "options")
RACKXML(verifyFruData, "verifyFRUdata")
RACKXML(updateFruData, "updateFRUdata")
RACKXML(inputFileName, "inputFileName")
RACKXML(LedSelection, "LedSelection")
RACKXML(PowerZoneUp, "PowerZoneUp")
RACKXML(PowerZoneDown, "PowerZoneDown")
RACKXML(UidLed, "UidLed")

// FRU input file and firmware list file.
RACKXML(chassis, "CHASSIS")
RACKXML(value, "value")
RACKXML(Enclosure, "Enclosure")
RACKXML(icmb, "ICMB")
RACKXML(i2c, "I2C")
RACKXML(serialno, "SERIALNO")
RACKXML(address, "address")
RACKXML(exclude, "EXCLUDE")
RACKXML(firmware, "firmware")

// Names of a FRU script format that nothing in the component reads; kept as exported
// names for hosts that share them.
RACKXML(scriptFileName, "scriptFileName")
RACKXML(factorySerialNo, "FactorySerialNo")
RACKXML(keywordAttr, "keyword")
RACKXML(keyLogFileName, "LogFile")
RACKXML(keyComment, "Comment")
RACKXML(keyIgnoreCommand, "Ignore_Command_If_Test_String_At_Offset")
RACKXML(keyChassis, "Chassis")
RACKXML(keySlave, "Slave")
RACKXML(keyDevice, "Device")
RACKXML(keyDataType, "DataType")
RACKXML(keyWriteData, "WriteData")
RACKXML(keySkuList, "SkuList")
RACKXML(keyDataOffset, "DataOffset")
RACKXML(keyFieldLength, "FieldLength")
RACKXML(keyCommand, "Command")
RACKXML(keyChecksumOffset, "ChecksumOffset")
RACKXML(localChassis, "Mine")
RACKXML(localSlave, "PowerSupplyController/BladeController")
RACKXML(localKestol, "MyNrv")
RACKXML(cmdRead, "Read")
RACKXML(cmdWrite, "Write")
RACKXML(cmdWriteFill, "WriteFill")
RACKXML(cmdWriteChecksum, "WriteChecksum")
RACKXML(keyValueNone, "None")
RACKXML(kqTestPattern, "KQTESTTESTTEST")
RACKXML(dataTypeStrings, "Strings")
RACKXML(dataTypeBinary, "Binary")
RACKXML(dataTypeBcdPlus, "BcdPlus")
RACKXML(dataTypeAscii6Bit, "Ascii6Bit")
RACKXML(dataTypeNoXlate, "NoXlate")
RACKXML(writeTypeSerial, "SerialNo")
RACKXML(writeTypeFILE, "FILE: ")

#undef RACKXML
}  // namespace rackxml
