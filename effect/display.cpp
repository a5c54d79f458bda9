// The graph display, drawn once per frame of the editor.
#include "effect/runel_effect.h"

void TRunelEffect::DoGfx(double, double) {
    HistoryStep();
}
