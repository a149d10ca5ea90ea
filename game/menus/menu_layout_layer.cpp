#include "game/menus/menu_layout_layer.h"

bool MenuLayoutLayer::RunTimeline(const std::string& name) {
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
    if (auto handler = resolveSelector(name)) item->setHandler(handler);
    engine::RefPtr<engine::Menu> menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    addChild(menu, 1, tag);
    return item.get();
}
