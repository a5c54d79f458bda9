// Assembly of one plug-in instance: a runtime object with a host-facing
// effect around it.
#pragma once

#include "platform/vst/vst_abi.h"

// The new instance's AEffect, or null when the host cannot host.
AEffect* CreatePluginInstance(audioMasterCallback audioMaster);
