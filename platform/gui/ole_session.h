// OLE for the thread that makes an editor, where the system has it.
#pragma once

namespace platform {

void BeginOleSession();
void EndOleSession();

}  // namespace platform
