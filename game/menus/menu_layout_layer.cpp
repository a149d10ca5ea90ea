#include "game/menus/menu_layout_layer.h"

#include <cstdlib>

#include "engine/nodes/sprite.h"

std::string TextObject::Of(const engine::Ref* node) {
    const auto* n = dynamic_cast<const engine::Node*>(node);
    const auto* t = n ? dynamic_cast<const TextObject*>(n->userObject()) : nullptr;
    return t ? t->text : std::string();
}

int TextObject::IntOf(const engine::Ref* node, int fallback) {
    const std::string text = Of(node);
    // strtol would read an empty text as 0, so it is caught first.
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number within a million either way: "12" gives 12, "12a" stops at
    // the letter and gives the fallback.
    return end && *end == 0 && v >= -1000000 && v <= 1000000 ? static_cast<int>(v) : fallback;
}

engine::RefPtr<engine::ImageItem> MakeImageItem(const std::string& normal, const std::string& pressed,
                                                engine::Size size) {
    engine::RefPtr<engine::ImageItem> item = engine::ImageItem::create(normal, pressed);
    if (item) return item;
    engine::RefPtr<engine::Node> box = engine::makeRef<engine::Node>();
    box->setContentSize(size);
    return engine::ImageItem::create(box);
}

engine::RefPtr<engine::Sprite> MakeSprite(const std::string& file) {
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create(file);
    return sprite ? sprite : engine::Sprite::create();
}

bool MenuLayoutLayer::RunTimeline(const std::string& name) {
    // A layer built in code has no player, so each request returns false.
    if (!m_animationManager || !m_animationManager->hasTimeline(name)) return false;
    return m_animationManager->run(name);
}

std::function<void(engine::Ref*)> MenuLayoutLayer::resolveSelector(const std::string& name) {
    auto it = m_selectors.find(name);
    return it == m_selectors.end() ? nullptr : it->second;
}

void MenuLayoutLayer::AddSelector(const std::string& name, std::function<void(engine::Ref*)> handler) {
    m_selectors[name] = std::move(handler);
}

engine::MenuItem* MenuLayoutLayer::AddButton(int tag, const std::string& image, engine::Vec2 position,
                                             const std::string& name) {
    engine::RefPtr<engine::ImageItem> item = engine::ImageItem::create(image, image);
    if (!item) {
        // Without its image the button is a plain box of a usual button size, still tappable.
        engine::RefPtr<engine::Node> box = engine::makeRef<engine::Node>();
        box->setContentSize({160, 60});
        item = engine::ImageItem::create(box);
    }
    item->setPosition(position);
    // The selector must be registered before this call; an unknown name leaves the button without
    // a handler.
    if (auto handler = resolveSelector(name)) item->setHandler(handler);
    engine::RefPtr<engine::Menu> menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    addChild(menu, 1, tag);
    return item.get();
}
