#include "editor/vest_editor.h"

#include "shell/cvest.h"

CVeSTView::CVeSTView(const CRect& size, CVeST* effect) : CView(size), effect(effect), size(size) {}

void CVeSTView::draw(CDrawContext* context) {
    if (!effect->callbacks.draw) {
        return;
    }
    effect->drawContext = context;
    effect->callbacks.draw(effect, size.right - size.left, size.bottom - size.top);
    effect->drawContext = nullptr;
}

namespace {

using MouseEntry = void (*)(CVeST*, double, double, VstInt32);

CMouseEventResult ForwardMouse(MouseEntry entry, CVeST* effect, const CPoint& where,
                               std::int32_t buttons) {
    if (entry) {
        entry(effect, where.x, where.y, buttons);
    }
    return kMouseEventHandled;
}

using KeyEntry = void (*)(CVeST*, VstInt32, unsigned char, unsigned char);

std::int32_t ForwardKey(KeyEntry entry, CVeST* effect, const VstKeyCode& key) {
    if (entry) {
        entry(effect, key.character, key.modifier, key.virt);
    }
    return 1;
}

}  // namespace

CMouseEventResult CVeSTView::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    return ForwardMouse(effect->callbacks.mouseDown, effect, where, buttons);
}

CMouseEventResult CVeSTView::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    return ForwardMouse(effect->callbacks.mouseUp, effect, where, buttons);
}

CMouseEventResult CVeSTView::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    return ForwardMouse(effect->callbacks.mouseMoved, effect, where, buttons);
}

std::int32_t CVeSTView::onKeyDown(VstKeyCode& key) {
    return ForwardKey(effect->callbacks.keyDown, effect, key);
}

std::int32_t CVeSTView::onKeyUp(VstKeyCode& key) {
    return ForwardKey(effect->callbacks.keyUp, effect, key);
}

CVeSTEditor::CVeSTEditor(CVeST* effect, std::int32_t width, std::int32_t height)
    : AEffGUIEditor(effect), effect(effect), width(width), height(height) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(height);
    rect.right = static_cast<VstInt16>(width);
}

CVeSTEditor::~CVeSTEditor() {
    close();
}

bool CVeSTEditor::open(void* parentWindow) {
    return parentWindow && openFrame(parentWindow);
}

std::vector<std::uint8_t> CVeSTEditor::render() {
    if (frame) {
        return frame->render();
    }
    openFrame(nullptr);
    // The window-less frame goes again however the paint ends.
    struct Closing {
        CVeSTEditor& editor;
        ~Closing() { editor.close(); }
    } closing{*this};
    return frame->render();
}

bool CVeSTEditor::openFrame(void* parentWindow) {
    close();
    CRect size{0, 0, static_cast<double>(width), static_cast<double>(height)};
    auto* newFrame = new CFrame(size, parentWindow, this);
    if (parentWindow && !newFrame->isOpen()) {
        newFrame->forget();  // not a usable parent window
        return false;
    }
    CVeSTView* newView = nullptr;
    try {
        newView = new CVeSTView(size, effect);
    } catch (...) {
        newFrame->forget();  // no frame without its view
        throw;
    }
    frame = newFrame;
    systemWindow = parentWindow;
    view = newView;
    frame->addView(view);
    return true;
}

void CVeSTEditor::close() {
    if (frame) {
        frame->forget();
        frame = nullptr;
        view = nullptr;
    }
    systemWindow = nullptr;
}

void CVeSTEditor::idle() {
    if (view && frame && effect->callbacks.idle) {
        effect->callbacks.idle(effect);
    }
    AEffGUIEditor::idle();
}
