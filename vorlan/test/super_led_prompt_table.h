// The super-LED prompt's device kinds: caption (translated when shown), picture and hot key.
// Pictures are plain file names that the host resolves in its own image folder; kinds that
// look alike share one (the two power LEDs; DVD and DVD-RW; CD-ROM and combo drives).
#pragma once

#include <cstddef>

#include "util/text_marker.h"

struct SuperLedRow {
    const char* caption;
    const char* picture;
    const char* hotkey;
};

inline constexpr SuperLedRow kSuperLedTable[] = {
    {N_("Keyboard"), "keyboard.png", "k"},      {N_("Hard Drive"), "harddrive.png", "h"},
    {N_("CDROM Drive"), "cdrom.png", "c"},      {N_("Floppy Drive"), "floppy.png", "f"},
    {N_("Tape Drive"), "tape.png", "t"},        {N_("Zip Drive"), "zip.png", "z"},
    {N_("DVD Drive"), "dvd.png", "v"},          {N_("Green Power LED"), "powerled.png", "p"},
    {N_("Red Power LED"), "powerled.png", "l"}, {N_("CDRW Drive"), "cdrw.png", "r"},
    {N_("DVDRW Drive"), "dvd.png", "w"},        {N_("Combo Drive"), "cdrom.png", "m"},
};
inline constexpr size_t kSuperLedRows = sizeof(kSuperLedTable) / sizeof(kSuperLedTable[0]);
