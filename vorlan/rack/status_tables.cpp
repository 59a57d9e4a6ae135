/*
 * Supplies constant text arrays with no logic, indexed by bit number. Most come in pairs with
 * opposite wording, where the same index in both arrays describes the same condition, so an entry
 * moved in one must move in the other. Including the header matters for linkage: const arrays at
 * namespace scope are internal to their source file unless an extern declaration comes first.
 */
#include "rack/status_tables.h"

namespace rackstatus {
// Index and label differ by one for the first eight entries: index 3 reads "4(OK)" here and
// "4(KO)" in fuseFailed. Indexes 8 and 9 leave the numbering for "A" and "B", which is where
// kNetFuseFirst points.
const char* const fuseOk[10] = {"1(OK)", "2(OK)", "3(OK)", "4(OK)", "5(OK)",
                                "6(OK)", "7(OK)", "8(OK)", "A(OK)", "B(OK)"};
const char* const fuseFailed[10] = {"1(KO)", "2(KO)", "3(KO)", "4(KO)", "5(KO)",
                                    "6(KO)", "7(KO)", "8(KO)", "A(KO)", "B(KO)"};
const char* const slotActive[2] = {"A(Active)", "B(Active)"};
const char* const slotPassive[2] = {"A(Passive)", "B(Passive)"};
// Each index is a separate choice: 0 pairs LoadBalance with NoLoadBalance in loadClear, 1 pairs
// Master with Slave.
const char* const loadSet[2] = {"LoadBalance", "Master"};
const char* const loadClear[2] = {"NoLoadBalance", "Slave"};
// Runs parallel to redundancyGood; index 8, for example, is NoLoadShare here and LoadShare there.
const char* const redundancyFaults[10] = {
    "PowerSupplyEnclosureNotRedundant", "PowerSupplyNotRedundant", "BusNotRedundant",
    "BreakerNotRedundant",              "PowerSubSysNotRedundant", "PowerSubSysANotBalanced",
    "PowerSubSysBNotBalanced",          "MisConfiguredPowerSubSys", "NoLoadShare",
    "UnknownPowerConsumption"};
const char* const redundancyGood[10] = {
    "PowerSupplyEnclosureIsRedundant", "PowerSupplyIsRedundant", "BusIsRedundant",
    "BreakerIsRedundant",              "PowerSubSysIsRedundant", "PowerSubSysAIsBalanced",
    "PowerSubSysBIsBalanced",          "PowerSubSysConfiguredOK", "LoadShare",
    "PowerConsumptionOK"};
// Has no opposite table, unlike the other arrays here.
const char* const powerSupplyStatus[3] = {"PSON", "ACOK", "Fail"};
// Empty texts hold a position so that later entries keep their bit number. Bits 2, 12 and 13 are
// empty in both type 2 tables, while bits 4, 6, 7 and 8 have a text only here. A set bit is not
// uniformly good or bad: bit 3 set is PowerOK, bit 5 set is Fan1Failed.
const char* const switchType2Set[16] = {"SwitchPassedPost",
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
const char* const switchType2Clear[16] = {"SwitchFailedPost",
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
// The fan sense is the reverse of type 2: a set bit 3 means Fan1OK here. The trailing empty texts
// are spelled out because omitted elements would be null pointers, not empty strings.
const char* const switchType1Set[16] = {"RJ45-10Absent", "RJ45-6Absent", "", "Fan1OK",
                                        "Fan2OK", "Fan1Absent", "Fan2Absent", "", "", "", "",
                                        "", "", "", "", ""};
const char* const switchType1Clear[16] = {"RJ45-10Present", "RJ45-6Present", "", "Fan1Failed",
                                          "Fan2Failed", "Fan1Present", "Fan2Present", "", "",
                                          "", "", "", "", "", "", ""};
}  // namespace rackstatus
