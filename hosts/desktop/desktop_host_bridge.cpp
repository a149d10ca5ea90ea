/*
 * Prints each outgoing call as one line, flushed at once so a reader on a pipe sees it, and
 * latches the quit flag that the window loop polls.
 */
#include "hosts/desktop/desktop_host_bridge.h"

namespace hosts {

bool DesktopHostBridge::callStaticVoid(const std::string& cls, const std::string& method, const std::string&,
                                       const std::string* arg) {
    if (arg) {
        std::fprintf(out_, "[host] %s\n", arg->c_str());
        // The closing semicolon is part of the match, so "CommandID=990;" does not quit.
        if (arg->find("CommandID=99;") != std::string::npos) quit_ = true;
    } else {
        std::fprintf(out_, "[host] %s.%s()\n", cls.c_str(), method.c_str());
    }
    std::fflush(out_);
    return true;
}

}  // namespace hosts
