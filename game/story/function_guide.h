#pragma once
// The feature guides: after the tutorial, the weapon upgrade (due after the first battle on level
// index 0) and the heal boxes (after the first battle on level index 1) are each explained once by
// a sequence of highlighted buttons on the level map and in the weapon shop. FunctionGuide is the
// overlay that shows a guide step: the tutorial overlay's parts with a darkened screen and no
// text. A guide in the profile is 0 (not due), 1 (due) or 2 (done); the guide step is shared by
// both guides and not saved, so a guide left half-way starts again at step 1 in the next run.
//
// At most one overlay is live (s_FunctionGuide); it is owned by the layer it was added to, and
// the destructor clears s_FunctionGuide when it still points at the dying overlay.

#include <nlohmann/json.hpp>

#include "engine/core/ref.h"
#include "game/story/guide_overlay.h"

namespace engine {
class Node;
}

class FunctionGuide : public GuideOverlay {
  public:
    /// The mask's alpha: everything but the hole is darkened.
    static constexpr uint8_t kMaskAlpha = 180;

    /// The upgrade guide is active.
    static bool isUpgradeFunction;
    /// The heal-box guide is active.
    static bool isHealthFunction;
    /// The guide step, shared by both guides (1 at process start; not saved).
    static int currentFunctionGuideIndex;
    /// The live overlay, or null.
    static FunctionGuide* s_FunctionGuide;

    /// Removes the live overlay and makes a new one the live one (its initialisation sets both
    /// flags from the profile). The caller calls setCurrentTouchArea(step) and adds it.
    static engine::RefPtr<FunctionGuide> create();
    /// create() + setCurrentTouchArea(step) + adding it to `parent` at kZOrder. Returns the
    /// overlay (null without a parent).
    static FunctionGuide* ShowStep(engine::Node* parent, int step, int tag = -1);
    /// A screen opens at guide step `step` (the level map 1, the weapon shop 2): the flags are set
    /// from the profile and, at that step, one overlay per active guide is added to `parent`.
    static void ShowOnAppear(engine::Node* parent, int step);
    /// A guide step shown by a button of the shop: the overlay for `step` when a guide is active
    /// (`upgrade` / `heal` say which guides the moment belongs to) at that guide step.
    static void ShowAtStep(engine::Node* parent, int step, bool upgrade, bool heal);
    /// Sets both flags from the profile (a guide at 1 is active).
    static void ReadFlags();
    /// The result screen's hook: the first battle on level index 0 makes the upgrade guide due,
    /// the first on level index 1 the heal-box guide (saved with the status by the caller).
    static void BattleEnded(int level);
    /// Back to the process-start values (tests).
    static void ResetStatics();

    FunctionGuide();
    ~FunctionGuide() override;
    const char* kind() const override { return "FunctionGuide"; }

    /// Sets the overlay up for a guide step; completes a guide whose steps are all passed.
    void setCurrentTouchArea(int step);
    /// The touch rule: true swallows, false passes the touch on to the highlighted button.
    bool checkIsTouchCurrentButton(const engine::Touch& touch);

    bool onTouchBegan(const engine::Touch& touch) override;
    void onTouchMoved(const engine::Touch&) override {}
    void onTouchEnded(const engine::Touch&) override {}
    void onEnter() override;

    /// Both guides for the dump: the profile values, the flags, the step and the live overlay.
    static nlohmann::json StateToJson();

  protected:
    void OnRemoved() override;

  private:
    bool ApplyRow(bool upgrade, int step);
    static int64_t s_lastTouchMs;  ///< when the last accepted touch on a guide overlay began
};
