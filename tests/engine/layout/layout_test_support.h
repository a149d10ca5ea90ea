#pragma once
// Shared pieces of the layout tests: a root class that records how the reader binds it, and
// in-memory images of chosen sizes.

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/texture.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/layout/layout_reader.h"

namespace engine::testing {

/// A layout root that handles the names it is given and records every request and call.
class RecordingRoot : public Layer, public LayoutOwner {
  public:
    /// Names of selectors and callbacks it resolves (empty: it resolves every name).
    std::set<std::string> handles;
    bool handlesAll = true;

    std::vector<std::string> selectorsAsked, callbacksAsked;
    std::vector<std::pair<std::string, Ref*>> selectorCalls;
    std::vector<std::string> callbackCalls;
    /// Extra work a callback does after it is recorded (name → action).
    std::function<void(const std::string&)> onCallback;
    TimelinePlayer* player = nullptr;
    int loadedCalls = 0;
    bool playerBeforeLoaded = false;
    size_t childrenAtLoaded = 0;
    std::string runningAtLoaded;

    std::function<void(Ref*)> resolveSelector(const std::string& name) override {
        selectorsAsked.push_back(name);
        if (!handlesAll && !handles.count(name)) return nullptr;
        return [this, name](Ref* sender) { selectorCalls.emplace_back(name, sender); };
    }
    std::function<void()> resolveCallback(const std::string& name) override {
        callbacksAsked.push_back(name);
        if (!handlesAll && !handles.count(name)) return nullptr;
        return [this, name] {
            callbackCalls.push_back(name);
            if (onCallback) onCallback(name);
        };
    }
    void setAnimationManager(TimelinePlayer* p) override { player = p; }
    void onLayoutLoaded() override {
        ++loadedCalls;
        playerBeforeLoaded = player != nullptr;
        childrenAtLoaded = childCount();
        runningAtLoaded = player ? player->runningName() : "";
    }
};

/// Puts an in-memory image of w × h pixels in the texture cache under an asset name.
inline void fakeImage(const std::string& name, int w, int h) {
    textures().addTexture(
        name, makeRef<Texture>(name, ImageSize{w, h}, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255)));
}

}  // namespace engine::testing
