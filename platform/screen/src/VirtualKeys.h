// Windows virtual-key codes, in which the recorder's hot-key codes and key
// snapshots are written, and their X key symbols.
#pragma once

namespace screen {

enum VirtualKey : int {
    kVkLButton = 0x01, kVkRButton = 0x02, kVkMButton = 0x04, kVkXButton1 = 0x05, kVkXButton2 = 0x06,
    kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkSnapshot = 0x2C, kVkF1 = 0x70,
};

// The key symbol of a virtual key (letters as their lower-case symbol);
// 0 when the key has none.
unsigned long KeysymForVirtualKey(int vk);

// The virtual key of a key symbol (either case of a letter); 0 when none.
int VirtualKeyForKeysym(unsigned long keysym);

} // namespace screen
