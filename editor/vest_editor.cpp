#include "editor/vest_editor.h"

CVeSTView::CVeSTView(const CRect& size, CVeSTEditorClient* client)
    : CView(size), client(client), size(size) {}

void CVeSTView::draw(CDrawContext* context) {
    if (context) {
        client->paint(*context, size.right - size.left, size.bottom - size.top);
    }
}

CMouseEventResult CVeSTView::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    client->mouseDown(where.x, where.y, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CVeSTView::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    client->mouseUp(where.x, where.y, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CVeSTView::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    client->mouseMoved(where.x, where.y, buttons);
    return kMouseEventHandled;
}

std::int32_t CVeSTView::onKeyDown(VstKeyCode& key) {
    client->keyDown(key);
    return 1;
}

std::int32_t CVeSTView::onKeyUp(VstKeyCode& key) {
    client->keyUp(key);
    return 1;
}

CVeSTEditor::CVeSTEditor(AudioEffect* effect, CVeSTEditorClient* client, std::int32_t width,
                         std::int32_t height)
    : AEffGUIEditor(effect), client(client), width(width), height(height) {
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

bool CVeSTEditor::render(std::uint8_t* rgba, std::size_t stride) {
    if (frame) {
        return frame->render(rgba, stride);
    }
    openFrame(nullptr);
    // The window-less frame goes again however the paint ends.
    struct Closing {
        CVeSTEditor& editor;
        ~Closing() { editor.close(); }
    } closing{*this};
    return frame->render(rgba, stride);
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
        newView = new CVeSTView(size, client);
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
    if (view && frame) {
        client->editorIdle();
    }
    AEffGUIEditor::idle();
}
