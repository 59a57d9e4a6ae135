// Symbol visibility of the host's common services library. Everything is hidden by
// default; the names the component and the host program use are exported explicitly.
#pragma once

#if defined(VEX_BUILDING_LIBRARY)
#define VEX_EXPORT __attribute__((visibility("default")))
#else
#define VEX_EXPORT __attribute__((visibility("default")))
#endif
