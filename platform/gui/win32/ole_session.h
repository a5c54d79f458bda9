// OLE for the thread that makes an editor: up from the session's start
// until it goes, when it goes on the thread that began it. A thread whose
// COM already runs in another mode refuses; nothing is undone for it.
#pragma once

namespace platform {

class OleSession {
public:
    OleSession();
    ~OleSession();
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;

private:
    // The thread that began it; 0 when not begun.
    unsigned long thread = 0;
};

}  // namespace platform
