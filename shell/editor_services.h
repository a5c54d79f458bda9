// The shell's editor services: create the editor, report its size, ask for
// a repaint. Each answers 1 when it did its work and 0 otherwise.
//
// One group of the runtime's interface for effects, of which this meter
// calls some: the README's table says which, and which are kept for others.
#pragma once

#include <cstdint>

class CVeST;

int VeSTCreateEditor(CVeST* effect, std::int32_t width, std::int32_t height);
int VeSTGetEditorSize(CVeST* effect, std::int32_t* width, std::int32_t* height);
int VeSTRedraw(CVeST* effect);
