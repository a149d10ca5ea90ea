#pragma once
// The headless runner (`outbreak --headless`): no window and no audio device. It installs a
// virtual clock that moves exactly 1000/60 ms per frame from the start time (integer arithmetic,
// no drift), the recording audio and host back ends, the SQLite store, seeds the C library
// generator, starts the game (or the demo), then runs the frames, feeding the input script and
// writing the screenshots and dumps it is asked for. Same options, start time, seed and script:
// the same dump, byte for byte.

#include <string>

#include <nlohmann/json.hpp>

#include "hosts/headless/check_assets.h"
#include "hosts/headless/options.h"

namespace engine {
class RecordingAudioEngine;
class RecordingHostBridge;
}  // namespace engine

namespace hosts {

struct ScriptSettings;
/// The options with a script's "#@" settings filled in where the command line gave none.
HostOptions withScriptSettings(HostOptions options, const ScriptSettings& settings);

/// Runs the headless session the options describe; returns the process exit code (0 success,
/// 1 a failure while running, 2 a bad input script).
int runHeadless(const HostOptions& options);

/// The state dump: {"frame", "directorFrames", "scene", "audio", "host", "log"} plus the
/// registered sections. Keys are sorted; nothing in it depends on pointers or wall time.
nlohmann::json buildStateDump(int frame, const engine::RecordingAudioEngine& audio,
                              const engine::RecordingHostBridge& host);
/// Writes a dump as indented JSON with a final newline; false (logged) on failure.
bool writeStateDump(const std::string& path, const nlohmann::json& dump);

/// Prints the configuration tables as JSON on standard output (--dump-config); the exit code.
int dumpConfig(const HostOptions& options);
/// Runs the content check over the content folders and the names the code refers to, and prints
/// its report (--check-assets); the exit code: 0 all good, 1 anything missing or broken.
int runAssetCheck(const HostOptions& options, const std::vector<AssetReference>& references);

}  // namespace hosts
