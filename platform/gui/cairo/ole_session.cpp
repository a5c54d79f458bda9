// There is no OLE here: nothing to begin or end.
#include "platform/gui/ole_session.h"

namespace platform {

OleSession::OleSession() = default;
OleSession::~OleSession() = default;

}  // namespace platform
