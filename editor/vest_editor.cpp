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

std::int32_t CVeSTView::onKeyDown(CKeyCode& key) {
    client->keyDown(key);
    return 1;
}

std::int32_t CVeSTView::onKeyUp(CKeyCode& key) {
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
    // Without the lock: the effect, which holds it, closed the editor before
    // it went.
    closeFrame();
}

bool CVeSTEditor::open(void* parentWindow) {
    // An open frame goes first, before the lock, which its window's thread
    // may need to close it.
    close();
    // The frame comes and goes under the control lock: the frame's timer,
    // a paint or a render request on another thread sees it whole or not.
    auto lock = client->lockControl();
    if (!parentWindow || !openFrame(parentWindow)) {
        return false;
    }
    // Frames come at the frame timer's rate whatever the host's idle does.
    frame->startTimer();
    return true;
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
    // Only the thread of the frame's window may destroy it: from another
    // thread the close is handed to that one, without the lock held here,
    // since a paint there may be waiting for it. When that thread does not
    // take it in time the close is done here and the window left to it.
    if (frame && frame->runOnWindowThread([this] { closeHere(); })) {
        return;
    }
    closeHere();
}

void CVeSTEditor::closeHere() {
    auto lock = client->lockControl();
    closeFrame();
}

void CVeSTEditor::closeFrame() {
    if (frame) {
        frame->forget();
        frame = nullptr;
        view = nullptr;
    }
    systemWindow = nullptr;
}

void CVeSTEditor::idle() {
    auto lock = client->lockControl();
    runIdle();
}

std::int32_t CVeSTEditor::runIdle() {
    std::int32_t frameTimerDue = -1;
    if (view && frame) {
        frameTimerDue = client->editorIdle();
    }
    AEffGUIEditor::idle();
    return frameTimerDue;
}

platform::TimerTurn CVeSTEditor::timerIdle() {
    // Never waits for the lock: whoever holds it may be stopping this timer.
    auto lock = client->tryLockControl();
    if (!lock.owns_lock()) {
        return platform::TimerTurn{false, 1};
    }
    std::int32_t frameTimerDue = runIdle();
    // Without a frame timer, look again now and then: it may start later.
    constexpr int kNoFrameTimerCheckMs = 100;
    return platform::TimerTurn{true, frameTimerDue >= 0 ? frameTimerDue : kNoFrameTimerCheckMs};
}
