#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/core/director.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/ui/util.h"

namespace {
// A field that is a plain decimal number (an optional "-", then digits) in the int range.
std::optional<int> StrictDecimal(const std::string& field) {
    if (field.empty() || field.size() > 11) return std::nullopt;
    size_t i = field[0] == '-' ? 1 : 0;
    if (i == field.size()) return std::nullopt;
    for (size_t k = i; k < field.size(); ++k)
        if (field[k] < '0' || field[k] > '9') return std::nullopt;
    errno = 0;
    long value = std::strtol(field.c_str(), nullptr, 10);
    if (errno != 0 || value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}
// While the pump delivers a batch, sound-switch messages only change the switches; the pump then
// saves them once. A host that flips the switch a thousand times between two frames so costs one
// save, and the last word wins.
bool g_batching = false;
bool g_voiceChanged = false;

void SaveVoiceNowOrAfterTheBatch() {
    if (g_batching)
        g_voiceChanged = true;
    else
        GameApp::SaveVoice();
}

}  // namespace

void GameApp::GetPayContent(const std::string& text) {
    if (text.size() > kMaxHostMessageBytes) {
        engine::log("host message of %zu bytes refused (at most %zu)", text.size(), kMaxHostMessageBytes);
        return;
    }
    std::vector<std::string> fields;
    util::StringSplit(text, ';', fields);
    if (fields.empty()) return;
    std::optional<int> code = StrictDecimal(fields[0]);
    if (!code) return;
    switch (*code) {
        case 101: {  // the host's sound switch: 0 off, anything else on
            std::optional<int> value = fields.size() > 1 ? StrictDecimal(fields[1]) : std::nullopt;
            if (!value) return;
            if (*value != 0) {
                // Switching on does not restart music that was stopped.
                s_VoiceOpen = 1;
                s_EffectOpen = 1;
                SaveVoiceNowOrAfterTheBatch();
            } else {
                s_VoiceOpen = 0;
                s_EffectOpen = 0;
                SaveVoiceNowOrAfterTheBatch();
                AudioStopBgm();
            }
            return;
        }
        case 102:  // the host's variant number: accepted, nothing depends on it
            return;
        default:
            return;
    }
}

int GameApp::InstallHostMessagePump() {
    return engine::director().addInputPump([] {
        g_batching = true;
        engine::hostMessages().deliverPending(GetPayContent);
        g_batching = false;
        if (g_voiceChanged) {
            g_voiceChanged = false;
            SaveVoice();
        }
    });
}
