// The runtime's link back to the host-facing effect that owns it.
#pragma once

#include "runtime/memory.h"

class CVeST;

class CRunelVeST : public CRunelMemory {
public:
    CVeST* HostEffect = nullptr;  // not owned; null until the effect exists
};
