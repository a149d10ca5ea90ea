#pragma once
// The layout reader: turns a layout file (docs/formats/layout.md) into a node tree and its
// TimelinePlayer. The root is created through a registry of loader class names that the game
// fills; the engine knows none. A root that wants to take part implements LayoutOwner: it is asked
// for the handlers of menu-item selectors and timeline callbacks, handed the player, and told when
// its tree is complete. Any failure to resolve a class, a selector or a callback is logged and not
// fatal (the item or keyframe then does nothing; an unknown class gets a plain Layer). A file that
// cannot be read or is not a valid layout gives an empty result and one log line naming the file.
//
// read() in order: create the root; build the tree (selectors resolved as items are made); make the
// player and resolve the callbacks; setAnimationManager(player); start the autoplay timeline;
// onLayoutLoaded().

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/layout/layout_description.h"
#include "engine/layout/timeline_player.h"

namespace engine {

/// What a layout's root class implements to bind itself to its file.
class LayoutOwner {
  public:
    virtual ~LayoutOwner() = default;
    /// The handler of a menu-item selector ("OnPause"); null when the class has none.
    virtual std::function<void(Ref* sender)> resolveSelector(const std::string& name) { return nullptr; }
    /// The function a callback keyframe ("over") calls; null when the class has none.
    virtual std::function<void()> resolveCallback(const std::string& name) { return nullptr; }
    /// Hands over the file's timeline player (kept alive by the root; retain it to outlive the root).
    virtual void setAnimationManager(TimelinePlayer* player) {}
    /// The tree under the root is complete (called once per read).
    virtual void onLayoutLoaded() {}
};

/// A read layout: the root and its timeline player, both null when the file could not be read.
struct LayoutResult {
    RefPtr<Node> root;
    RefPtr<TimelinePlayer> player;
    explicit operator bool() const { return root != nullptr; }
};

/// Reads layout files; holds the process-wide registry of root classes.
class LayoutReader {
  public:
    /// Makes a new root of a registered class.
    using Factory = std::function<RefPtr<Node>()>;

    /// Registers (or replaces) the factory of a loader class name.
    static void registerLoader(const std::string& className, Factory factory);
    /// Forgets one class name.
    static void unregisterLoader(const std::string& className);
    /// Forgets every class name (tests).
    static void clearLoaders();
    /// True when a class name is registered.
    static bool hasLoader(const std::string& className);

    /// Reads a layout file through the search paths.
    static LayoutResult read(const std::string& file);
    /// Reads a layout held in memory; `name` names it in log lines.
    static LayoutResult readFromText(std::string_view text, const std::string& name);
    /// Builds the nodes of a parsed description (`name` names it in log lines).
    static LayoutResult build(const layout::LayoutDescription& layout, const std::string& name);
};

}  // namespace engine
