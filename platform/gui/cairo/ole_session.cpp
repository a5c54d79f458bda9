// There is no OLE here: nothing to begin or end.
#include "platform/gui/ole_session.h"

namespace platform {

void BeginOleSession() {}
void EndOleSession() {}

}  // namespace platform
