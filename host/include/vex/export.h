// Symbol visibility of the host's common services library. Everything is hidden by
// default; the names the component and the host program use are exported explicitly. An
// ELF library and its users see the same attribute, so one definition serves both.
#pragma once

#define VEX_EXPORT __attribute__((visibility("default")))
