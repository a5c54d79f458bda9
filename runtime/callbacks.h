// The runtime's side of the callback table: the entries through which the
// host-facing effect reaches the runtime object.
#pragma once

#include "shell/callbacks.h"

// The runtime's entries, filled in table order; keyDown and keyUp are null.
TVeSTCallbacks RuntimeCallbacks();
