#include "shell/instance.h"

#include "effect/runel_effect.h"
#include "shell/callbacks.h"
#include "shell/cvest.h"
#include "shell/host_services.h"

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

AEffect* CreatePluginInstance(audioMasterCallback audioMaster) {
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
