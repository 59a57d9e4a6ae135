// XML names of the mezzanine FRU inventory. Other parts of the component reopen the
// namespace with their own names.
#pragma once

namespace rackxml {
inline constexpr const char fruReadBufEmptyError[] = "fruReadBufEmptyError";
inline constexpr const char fruHeaderError[] = "fruHeaderError";
inline constexpr const char chassisPartNumber[] = "chassisPartNumber";
inline constexpr const char chassisSerialNumber[] = "chassisSerialNumber";
inline constexpr const char boardManufactureName[] = "boardManufactureName";
inline constexpr const char boardProductName[] = "boardProductName";
inline constexpr const char boardSerialNumber[] = "boardSerialNumber";
inline constexpr const char oEMAssemblyPartNumber[] = "oEMAssemblyPartNumber";
inline constexpr const char sparePartNumber[] = "SparePartNumber";
inline constexpr const char fruFileId[] = "fruFileId";
inline constexpr const char mezzPortID[] = "MezzPortID";
}  // namespace rackxml
