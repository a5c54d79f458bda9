// A key event as the GUI layer hands it to a view: the character, the
// system's virtual key and the modifier keys' bits, each as the window
// system or the host reported it.
#pragma once

#include <cstdint>

struct CKeyCode {
    std::int32_t character;
    unsigned char virt;
    unsigned char modifier;
};
