#pragma once
// Common ground of the menu screens: a layer bound to a layout file (it keeps the file's timeline
// player and answers its selectors), or built in code when its layout file is not shipped.

#include <functional>
#include <map>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/layout/layout_reader.h"
#include "engine/nodes/menu.h"
#include "engine/platform/log.h"

namespace engine {
class ImageItem;
class Sprite;
}  // namespace engine

/// A text carried by a button as its user object (a level id, a supply row ...).
class TextObject : public engine::Ref {
  public:
    explicit TextObject(std::string text) : text(std::move(text)) {}
    /// The text of a node's user object, or "" when it has none of this kind.
    static std::string Of(const engine::Ref* node);
    /// The text read as a number, or `fallback` when it is not one.
    static int IntOf(const engine::Ref* node, int fallback = -1);
    std::string text;
};

/// An image button; without its image a plain box of `size`, still tappable.
engine::RefPtr<engine::ImageItem> MakeImageItem(const std::string& normal, const std::string& pressed,
                                                engine::Size size = {90, 90});
/// A sprite of an image; without the image an empty sprite that keeps the name for later changes.
engine::RefPtr<engine::Sprite> MakeSprite(const std::string& file);

/// A layer read from a layout file. Subclasses register their selectors in their constructor and
/// build a minimal screen in BuildWithoutLayout() for when the file is missing.
class MenuLayoutLayer : public engine::Layer, public engine::LayoutOwner {
  public:
    /// Registers T's loader under `className`, reads `file` and returns its root; when the file
    /// cannot be read (or its root is of another class) a T built in code takes its place.
    template <class T>
    static engine::RefPtr<T> Load(const std::string& file, const std::string& className) {
        engine::LayoutReader::registerLoader(className, [] { return engine::makeRef<T>(); });
        engine::LayoutResult result = engine::LayoutReader::read(file);
        if (auto* root = dynamic_cast<T*>(result.root.get())) return engine::RefPtr<T>(root);
        engine::log("%s: no usable layout, %s built in code", file.c_str(), className.c_str());
        engine::RefPtr<T> layer = engine::makeRef<T>();
        layer->BuildWithoutLayout();
        return layer;
    }

    /// Runs a timeline of the layout when it has one of that name; false otherwise.
    bool RunTimeline(const std::string& name);
    /// The layout's timeline player (retained), null for a layer built in code.
    engine::TimelinePlayer* animationManager() const { return m_animationManager.get(); }

    void setAnimationManager(engine::TimelinePlayer* player) override { m_animationManager = player; }
    std::function<void(engine::Ref*)> resolveSelector(const std::string& name) override;
    /// Builds the screen's minimal content in code (the layout file is missing).
    virtual void BuildWithoutLayout() {}

  protected:
    /// Makes `handler` the answer to the selector `name`.
    void AddSelector(const std::string& name, std::function<void(engine::Ref*)> handler);
    /// Adds a menu holding one image button at `position` that calls the selector `name`; returns the item.
    engine::MenuItem* AddButton(int tag, const std::string& image, engine::Vec2 position,
                                const std::string& name);

  private:
    engine::RefPtr<engine::TimelinePlayer> m_animationManager;
    std::map<std::string, std::function<void(engine::Ref*)>> m_selectors;
};
