#include "plugin/instance.h"

#include <memory>

#include "effect/runel_effect.h"
#include "platform/os/no_throw.h"
#include "runtime/callbacks.h"
#include "shell/host_services.h"
#include "shell/vest_access.h"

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

// The runtime object and the effect around it; the runtime object is
// deleted again when no effect takes it.
AEffect* AssembleInstance(audioMasterCallback audioMaster) {
    auto script = std::make_unique<TRunelEffect>();
    Describe(*script);
    auto parameters = static_cast<VstInt32>(script->Sliders.size());
    CVeST* effect = CreateVeST(script.get(), RuntimeCallbacks(), audioMaster, 1, parameters);
    if (!effect) {
        return nullptr;  // the host cannot host: nothing is left behind
    }
    script.release()->HostEffect = effect;
    return VeSTGetAEffect(effect);
}

}  // namespace

AEffect* CreatePluginInstance(audioMasterCallback audioMaster) {
    return NoThrow<AEffect*>(nullptr, [&] { return AssembleInstance(audioMaster); });
}
