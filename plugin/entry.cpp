// The exported entry points, and nothing else exported.
#include "plugin/instance.h"

#ifdef _WIN32
#define MV_EXPORT  // the module-definition file names the exports
#else
#define MV_EXPORT __attribute__((visibility("default")))
#endif

extern "C" MV_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    return CreatePluginInstance(audioMaster);
}

extern "C" MV_EXPORT AEffect* MAIN(audioMasterCallback audioMaster) {
    return VSTPluginMain(audioMaster);
}

#ifndef _WIN32
// Older Linux hosts look for "main"; C++ allows no such function, so the
// name is bound to the entry at the assembler level.
asm(".globl main\n.set main, VSTPluginMain");
#endif
