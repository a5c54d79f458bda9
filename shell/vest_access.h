// The host-facing effect as the layers above the shell reach it, without its
// class: shell/cvest.h needs the editor and the system's locks, which those
// layers may not see. Each function is safe with a null effect.
#pragma once

#include <cstdint>
#include <mutex>

#include "shell/callbacks.h"

class CDrawContext;
class CFontDesc;
class CVeST;
class TRunel;

// Builds the host-facing effect around a runtime object, or null when the
// host cannot host (it answers 0 to audioMasterVersion). The effect owns the
// runtime object once it is returned; until then it stays the caller's.
CVeST* CreateVeST(TRunel* script, const TVeSTCallbacks& table, audioMasterCallback audioMaster,
                  VstInt32 numPrograms, VstInt32 numParams);

// Holds the instance's control lock for the caller's scope; owns nothing for
// a null effect.
std::unique_lock<std::recursive_mutex> VeSTLockControl(CVeST* effect);
// In how many milliseconds the frame timer is due again, -1 while it has
// none, for the editor's own timer.
void VeSTSetFrameTimerDue(CVeST* effect, std::int32_t milliseconds);
// The context of the paint in progress; null outside a paint.
CDrawContext* VeSTGetPaintContext(CVeST* effect);
// The font description of that face from the instance's cache.
CFontDesc* VeSTGetFont(CVeST* effect, const char* face);
