// The render request's work: the editor painted, as a window paint would,
// into the pixels the request names.
#pragma once

#include "editor/vest_editor.h"
#include "shell/render_request.h"

// 1 once the picture is written; 0, with nothing written, for a request
// that does not fit the editor (see RenderEditorRequest).
int RenderEditorInto(CVeSTEditor& editor, const RenderEditorRequest& request);
