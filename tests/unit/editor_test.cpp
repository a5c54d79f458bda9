#include <gtest/gtest.h>

#include "editor/vest_editor.h"
#include "effect_probe.h"
#include "recording_context.h"
#include "shell/editor_services.h"

namespace {

CDrawContext* contextSeenByDraw = nullptr;
int draws = 0;

void RecordDraw(CVeST* effect, double width, double height) {
    contextSeenByDraw = effect->paintContext();
    draws += width == 400 && height == 400;
}

struct Editor : ::testing::Test {
    CVeST* host() { return static_cast<CVeST*>(instance.aeffect->object); }
    CVeSTEditor* editor() { return static_cast<CVeSTEditor*>(host()->getEditor()); }
    EffectInstance instance;
};

}  // namespace

TEST_F(Editor, TheDrawEntrySeesThePaintsContextOnlyWhileItRuns) {
    CVeSTProbe::Callbacks(*host()).draw = RecordDraw;
    CVeSTView view(CRect{0, 0, 400, 400}, host());
    RecordingContext context;
    view.draw(&context);
    EXPECT_EQ(contextSeenByDraw, &context);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(host()->paintContext(), nullptr);

    CVeSTProbe::Callbacks(*host()).draw = nullptr;  // no draw entry: the area stays as it is
    view.draw(&context);
    EXPECT_EQ(draws, 1);
}

TEST_F(Editor, KeysAreAnsweredAndChangeNothing) {
    CVeSTView view(CRect{0, 0, 400, 400}, host());
    CKeyCode key{'a', 0, 0};
    EXPECT_EQ(view.onKeyDown(key), 1);
    EXPECT_EQ(view.onKeyUp(key), 1);
    CPoint where{12, -3};
    EXPECT_EQ(view.onMouseDown(where, kRButton | kAlt), kMouseEventHandled);
    EXPECT_EQ(instance.effect().MouseButtons, 18);
    EXPECT_EQ(instance.effect().MouseY, -3);
}

TEST_F(Editor, OneEditorOfAFixedSizeAndNoRepaintWhileClosed) {
    EXPECT_EQ(VeSTCreateEditor(host(), 200, 100), 0);  // the first one stays
    std::int32_t width = 0, height = 0;
    EXPECT_EQ(VeSTGetEditorSize(host(), &width, &height), 1);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(VeSTRedraw(host()), 0);
    EXPECT_EQ(VeSTRedraw(nullptr), 0);
    EXPECT_EQ(VeSTGetEditorSize(nullptr, &width, &height), 0);
    EXPECT_EQ(instance.dispatch(effEditOpen, 0, 0, nullptr), 0);  // no parent window
    EXPECT_EQ(editor()->getFrame(), nullptr);
    instance.dispatch(effEditClose);
    instance.dispatch(effEditClose);
    instance.dispatch(effEditIdle);
}

TEST_F(Editor, AClosedEditorStillRendersItsPicture) {
    std::vector<std::uint8_t> pixels(400 * 400 * 4);
    ASSERT_TRUE(editor()->render(pixels.data(), 400 * 4));
    EXPECT_EQ(pixels[3], 255);                 // opaque
    EXPECT_EQ(editor()->getFrame(), nullptr);  // and closed again
}
