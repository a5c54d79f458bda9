// The exported entry: one call builds one instance, a runtime object with a
// host-facing effect around it.
#include "effect/runel_effect.h"
#include "shell/callbacks.h"
#include "shell/cvest.h"
#include "shell/host_services.h"

#ifdef _WIN32
#define MV_EXPORT  // the module-definition file names the exports
#else
#define MV_EXPORT __attribute__((visibility("default")))
#endif

namespace {

void Describe(TRunelEffect& effect) {
    const char* name = "VARNHOLME - Morrowvantage - 20260721";
    effect.EffectName = name;
    effect.ProductString = name;
    effect.ProgramName = name;
    effect.VendorString = "VARNHOLME";
    effect.VendorVersion = 1000;
    effect.UniqueID = 6248;
    effect.ChannelCount = 2;
}

}  // namespace

extern "C" MV_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    TVeSTCallbacks callbacks = RuntimeCallbacks();
    auto* script = new TRunelEffect();
    Describe(*script);
    auto parameters = static_cast<VstInt32>(script->Sliders.size());
    CVeST* effect = CreateVeST(script, callbacks, audioMaster, 1, parameters);
    script->HostEffect = effect;
    if (!effect) {
        delete script;  // the host cannot host: nothing is left behind
        return nullptr;
    }
    return VeSTGetAEffect(effect);
}

extern "C" MV_EXPORT AEffect* MAIN(audioMasterCallback audioMaster) {
    return VSTPluginMain(audioMaster);
}

#ifndef _WIN32
// Older Linux hosts look for "main"; C++ allows no such function, so the
// name is bound to the entry at the assembler level.
asm(".globl main\n.set main, VSTPluginMain");
#endif
