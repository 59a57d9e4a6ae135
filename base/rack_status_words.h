// The words of the status bits of the rack's controllers, power supplies and switches, and
// which of them report a fault. The component writes these words into the rack's
// identification (CRackIpmb::GenBitString, index = bit number; an empty text stands for
// nothing); vexhost reads them back and marks the faults (docs/json.md, "Faults"). Both
// include this one header, and each fault list is made of the tables' own entries, so the
// component and vexhost cannot come to disagree about a word.
#pragma once

namespace rackstatus {
inline constexpr int kFuseBits = 8;
inline constexpr int kNetFuseBits = 2;
inline constexpr int kNetFuseFirst = 8;  // the "A" and "B" entries of the fuse tables
inline constexpr int kSlotBits = 2;
inline constexpr int kLoadBits = 2;
inline constexpr int kRedundancyBits = 10;
inline constexpr int kPowerSupplyBits = 3;
inline constexpr int kSwitchBits = 16;

inline constexpr const char* const fuseOk[10] = {"1(OK)", "2(OK)", "3(OK)", "4(OK)", "5(OK)",
                                                 "6(OK)", "7(OK)", "8(OK)", "A(OK)", "B(OK)"};
inline constexpr const char* const fuseFailed[10] = {"1(KO)", "2(KO)", "3(KO)", "4(KO)", "5(KO)",
                                                     "6(KO)", "7(KO)", "8(KO)", "A(KO)", "B(KO)"};
inline constexpr const char* const slotActive[2] = {"A(Active)", "B(Active)"};
inline constexpr const char* const slotPassive[2] = {"A(Passive)", "B(Passive)"};
inline constexpr const char* const loadSet[2] = {"LoadBalance", "Master"};
inline constexpr const char* const loadClear[2] = {"NoLoadBalance", "Slave"};
inline constexpr const char* const redundancyFaults[10] = {"PowerSupplyEnclosureNotRedundant",
                                                           "PowerSupplyNotRedundant",
                                                           "BusNotRedundant",
                                                           "BreakerNotRedundant",
                                                           "PowerSubSysNotRedundant",
                                                           "PowerSubSysANotBalanced",
                                                           "PowerSubSysBNotBalanced",
                                                           "MisConfiguredPowerSubSys",
                                                           "NoLoadShare",
                                                           "UnknownPowerConsumption"};
inline constexpr const char* const redundancyGood[10] = {"PowerSupplyEnclosureIsRedundant",
                                                         "PowerSupplyIsRedundant",
                                                         "BusIsRedundant",
                                                         "BreakerIsRedundant",
                                                         "PowerSubSysIsRedundant",
                                                         "PowerSubSysAIsBalanced",
                                                         "PowerSubSysBIsBalanced",
                                                         "PowerSubSysConfiguredOK",
                                                         "LoadShare",
                                                         "PowerConsumptionOK"};
inline constexpr const char* const powerSupplyStatus[3] = {"PSON", "ACOK", "Fail"};
inline constexpr const char* const switchType2Set[16] = {"SwitchPassedPost",
                                                         "SwitchProcessorFault",
                                                         "",
                                                         "PowerOK",
                                                         "OverCurrent",
                                                         "Fan1Failed",
                                                         "OverHeat(75C)",
                                                         "OverHeat(80C)",
                                                         "ReqPowerOn",
                                                         "VRMDisable",
                                                         "RJ-45InterconnectModuleInstalled",
                                                         "Fan2Failed",
                                                         "",
                                                         "",
                                                         "NoMainPowerMgmt",
                                                         "FullPowerDenied"};
inline constexpr const char* const switchType2Clear[16] = {"SwitchFailedPost",
                                                           "SwitchProcessorOK",
                                                           "",
                                                           "PowerFault",
                                                           "",
                                                           "Fan1OK",
                                                           "",
                                                           "",
                                                           "",
                                                           "VRMEnabled",
                                                           "RJ-45InterconnectModuleMissing",
                                                           "Fan2OK",
                                                           "",
                                                           "",
                                                           "MainPowerMgmt",
                                                           "FullPowerGranted"};
inline constexpr const char* const switchType1Set[16] = {"RJ45-10Absent",
                                                         "RJ45-6Absent",
                                                         "",
                                                         "Fan1OK",
                                                         "Fan2OK",
                                                         "Fan1Absent",
                                                         "Fan2Absent",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         ""};
inline constexpr const char* const switchType1Clear[16] = {"RJ45-10Present",
                                                           "RJ45-6Present",
                                                           "",
                                                           "Fan1Failed",
                                                           "Fan2Failed",
                                                           "Fan1Present",
                                                           "Fan2Present",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           ""};

// The words that report a failed or degraded part, by the part's kind: of a blade
// enclosure controller every fuseFailed word in its fuse groups, of a power supply enclosure
// controller every redundancyFaults word, of a power supply and of a switch the lists
// below. No other word is a fault: "Fan1Absent", "RJ-45InterconnectModuleMissing",
// "NoLoadBalance" and "Slave" describe a configuration, not a failure.
inline constexpr const char* const powerSupplyFaults[] = {powerSupplyStatus[2]};
inline constexpr const char* const switchFaults[] = {
    switchType2Clear[0],  // SwitchFailedPost
    switchType2Set[1],    // SwitchProcessorFault
    switchType2Clear[3],  // PowerFault
    switchType2Set[4],    // OverCurrent
    switchType2Set[5],    // Fan1Failed (a type 1 switch says it with the bit clear)
    switchType2Set[11],   // Fan2Failed
    switchType2Set[6],    // OverHeat(75C)
    switchType2Set[7],    // OverHeat(80C)
    switchType2Set[15],   // FullPowerDenied
};
}  // namespace rackstatus
