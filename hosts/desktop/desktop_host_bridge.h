#pragma once
// The desktop's host bridge: every static method exists; each outgoing command is printed
// ("[host] CommandID=...") and the quit command ("CommandID=99;") asks the window to close.

#include <cstdio>
#include <string>

#include "engine/host/host_bridge.h"

namespace hosts {

/// Prints what the game sends to its host.
class DesktopHostBridge : public engine::HostBridge {
  public:
    /// Prints to `out` (standard output by default).
    explicit DesktopHostBridge(std::FILE* out = stdout) : out_(out) {}
    bool hasStaticMethod(const std::string&, const std::string&, const std::string&) override { return true; }
    bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& signature,
                        const std::string* arg) override;
    /// True once the quit command was sent.
    bool quitRequested() const { return quit_; }

  private:
    std::FILE* out_;
    bool quit_ = false;
};

}  // namespace hosts
