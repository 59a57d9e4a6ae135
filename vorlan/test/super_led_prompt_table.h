// The super-LED prompt's device kinds: caption (untranslated), picture and hot key.
// Pictures are plain file names that the host resolves in its own image folder; kinds that
// look alike share one (the two power LEDs; DVD and DVD-RW; CD-ROM and combo drives).
#pragma once

#include <cstddef>

struct SuperLedRow {
    const char* caption;
    const char* picture;
    const char* hotkey;
};

inline constexpr SuperLedRow kSuperLedTable[] = {
    {"Keyboard", "keyboard.png", "k"},      {"Hard Drive", "harddrive.png", "h"},
    {"CDROM Drive", "cdrom.png", "c"},      {"Floppy Drive", "floppy.png", "f"},
    {"Tape Drive", "tape.png", "t"},        {"Zip Drive", "zip.png", "z"},
    {"DVD Drive", "dvd.png", "v"},          {"Green Power LED", "powerled.png", "p"},
    {"Red Power LED", "powerled.png", "l"}, {"CDRW Drive", "cdrw.png", "r"},
    {"DVDRW Drive", "dvd.png", "w"},        {"Combo Drive", "cdrom.png", "m"},
};
inline constexpr size_t kSuperLedRows = sizeof(kSuperLedTable) / sizeof(kSuperLedTable[0]);
