#include "shell/cvest.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/gui/font.h"
#include "shell/editor_render.h"

namespace {

bool SameFace(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && !b[i];
}

}  // namespace

CVeST::CVeST(TRunel* script, const TVeSTCallbacks& table, audioMasterCallback audioMaster,
             VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams), script(script), callbacks(table) {}

CVeST::~CVeST() {
    // A host may destroy the effect with its editor still open: the window
    // goes first, so that no paint or mouse event reaches a runtime that is gone.
    if (AEffEditor* openEditor = getEditor()) {
        openEditor->close();
    }
    for (CFontDesc*& font : fonts) {
        font->forget();
        font = nullptr;
    }
    if (callbacks.destroy) {
        callbacks.destroy(this);
        script = nullptr;
    }
}

void CVeST::open() {
    if (callbacks.open) {
        callbacks.open(this);
    }
}

void CVeST::close() {
    if (callbacks.close) {
        callbacks.close(this);
    }
}

void CVeST::suspend() {
    if (callbacks.suspend) {
        callbacks.suspend(this);
    }
}

void CVeST::resume() {
    AudioEffectX::resume();
    if (callbacks.resume) {
        callbacks.resume(this);
    }
}

void CVeST::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    if (callbacks.processReplacing) {
        callbacks.processReplacing(this, inputs, outputs, frames);
    }
}

void CVeST::processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) {
    if (callbacks.processDoubleReplacing) {
        callbacks.processDoubleReplacing(this, inputs, outputs, frames);
    }
}

void CVeST::setParameter(VstInt32 index, float value) {
    if (callbacks.setParameter) {
        callbacks.setParameter(this, index, value);
    }
}

float CVeST::getParameter(VstInt32 index) {
    return callbacks.getParameter ? static_cast<float>(callbacks.getParameter(this, index)) : 0.0f;
}

void CVeST::setProgramName(char* name) {
    if (callbacks.setProgramName) {
        callbacks.setProgramName(this, name);
    }
}

void CVeST::getProgramName(char* name) {
    if (callbacks.getProgramName) {
        callbacks.getProgramName(this, name);
    }
}

void CVeST::getParameterLabel(VstInt32 index, char* label) {
    if (callbacks.getParameterLabel) {
        callbacks.getParameterLabel(this, index, label);
    }
}

void CVeST::getParameterDisplay(VstInt32 index, char* text) {
    if (callbacks.getParameterDisplay) {
        callbacks.getParameterDisplay(this, index, text);
    }
}

void CVeST::getParameterName(VstInt32 index, char* text) {
    if (callbacks.getParameterName) {
        callbacks.getParameterName(this, index, text);
    }
}

VstInt32 CVeST::getChunk(void** data, bool isPreset) {
    return callbacks.getChunk ? callbacks.getChunk(this, data, isPreset) : 0;
}

VstInt32 CVeST::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
    return callbacks.setChunk ? callbacks.setChunk(this, data, byteSize, isPreset) : 0;
}

bool CVeST::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
    return callbacks.getProgramNameIndexed &&
           callbacks.getProgramNameIndexed(this, category, index, text) != 0;
}

VstInt32 CVeST::processEvents(VstEvents* events) {
    // The host allocates room for numEvents pointers, more than the two the
    // record declares: they are read through a pointer, not the array.
    VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType || !midiRing) {
            continue;
        }
        std::memcpy(&midiRing[static_cast<std::size_t>(midiWrite)], event, sizeof(VstMidiEvent));
        midiWrite = (midiWrite + 1) % kMidiRingSize;
    }
    return 1;
}

bool CVeST::getEffectName(char* name) {
    return callbacks.getEffectName && callbacks.getEffectName(this, name) != 0;
}

bool CVeST::getVendorString(char* text) {
    return callbacks.getVendorString && callbacks.getVendorString(this, text) != 0;
}

bool CVeST::getProductString(char* text) {
    return callbacks.getProductString && callbacks.getProductString(this, text) != 0;
}

VstInt32 CVeST::getVendorVersion() {
    return callbacks.getVendorVersion ? callbacks.getVendorVersion(this) : 0;
}

VstInt32 CVeST::canDo(char* text) {
    return std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1;
}

VstIntPtr CVeST::vendorSpecific(VstInt32 index, VstIntPtr, void* ptr, float) {
    auto* editor = static_cast<CVeSTEditor*>(getEditor());
    if (index != kRenderEditorRequest || !ptr || !editor) {
        return 0;
    }
    // The whole render holds the control lock, so that no other paint runs
    // between the making of its frame and the reading of its pixels.
    std::lock_guard<std::recursive_mutex> lock(controlLock);
    return RenderEditorInto(*editor, *static_cast<RenderEditorRequest*>(ptr));
}

bool CVeST::receiveMidi(VstMidiEvent& event) {
    if (midiRead == midiWrite) {
        return false;
    }
    event = midiRing[static_cast<std::size_t>(midiRead)];
    midiRead = (midiRead + 1) % kMidiRingSize;
    return true;
}

std::unique_lock<std::recursive_mutex> CVeST::lockControl() {
    return std::unique_lock<std::recursive_mutex>(controlLock);
}

std::unique_lock<std::recursive_mutex> CVeST::tryLockControl() {
    return std::unique_lock<std::recursive_mutex>(controlLock, std::try_to_lock);
}

void CVeST::paint(CDrawContext& context, double width, double height) {
    std::lock_guard<std::recursive_mutex> lock(controlLock);
    if (!callbacks.draw) {
        return;
    }
    currentPaint = &context;
    callbacks.draw(this, width, height);
    currentPaint = nullptr;
}

void CVeST::mouseDown(double x, double y, std::int32_t buttons) {
    if (callbacks.mouseDown) {
        callbacks.mouseDown(this, x, y, buttons);
    }
}

void CVeST::mouseUp(double x, double y, std::int32_t buttons) {
    if (callbacks.mouseUp) {
        callbacks.mouseUp(this, x, y, buttons);
    }
}

void CVeST::mouseMoved(double x, double y, std::int32_t buttons) {
    if (callbacks.mouseMoved) {
        callbacks.mouseMoved(this, x, y, buttons);
    }
}

void CVeST::keyDown(const CKeyCode& key) {
    if (callbacks.keyDown) {
        callbacks.keyDown(this, key.character, key.modifier, key.virt);
    }
}

void CVeST::keyUp(const CKeyCode& key) {
    if (callbacks.keyUp) {
        callbacks.keyUp(this, key.character, key.modifier, key.virt);
    }
}

std::int32_t CVeST::editorIdle() {
    if (!callbacks.idle) {
        return -1;
    }
    frameTimerDue = -1;
    callbacks.idle(this);
    return frameTimerDue;
}

CFontDesc* CVeST::fontFor(const char* face) {
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font) {
        if (SameFace((*font)->getName(), face)) {
            return *font;
        }
    }
    fonts.push_back(new CFontDesc(face, 0, 0));
    return fonts.back();
}
