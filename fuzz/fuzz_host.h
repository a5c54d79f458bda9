// The fuzz targets' host: the tools' stand-in host without its log, so that
// an input's many requests cost no allocation, holding one instance made
// through the plug-in's entry in this process.
#pragma once

#include "plugin/instance.h"
#include "tools/host/test_host.h"

inline AEffect* StartInstance(mv::host::TestHost& host) {
    host.setLogging(false);
    return host.instantiate(CreatePluginInstance);
}
