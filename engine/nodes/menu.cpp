/*
 * Follows a single touch across a menu's items and runs the handler of the item it ends on. The
 * menu shares two pieces of state between its touch methods, the tracked touch id and the selected
 * item: a claimed touch sets both, a move changes only the item, and an end, a cancel or onExit
 * resets them. Items store their flags and then call updateAppearance, where an image item makes
 * one of its child nodes visible. A toggle passes presses on to its showing sub-item and steps to
 * the next one before the shared activation calls the handler.
 */
#include "engine/nodes/menu.h"

#include <nlohmann/json.hpp>

#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

// True when the node and every ancestor are visible.
bool visibleChain(const Node* n) {
    for (; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

// --- Menu ------------------------------------------------------------------------------------------

Menu::Menu() {
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    setTouchMode(TouchMode::Targeted);
    setTouchPriority(kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

RefPtr<Menu> Menu::create(std::initializer_list<RefPtr<MenuItem>> items) {
    auto menu = makeRef<Menu>();
    for (auto& item : items)
        if (item) menu->addItem(item);
    return menu;
}

// A tag of -1 counts as not given. An item tagged 7 keeps 7 when added without a tag, but is added
// under 3 when 3 is passed.
void Menu::addItem(const RefPtr<MenuItem>& item, int z, int tag) {
    if (item) addChild(RefPtr<Node>(item), z, tag == -1 ? item->tag() : tag);  // a tag set before stays
}

MenuItem* Menu::itemAt(Vec2 world) const {
    const auto& kids = children();
    // The test comes before the decrement takes effect in the body, so three children are visited
    // as 2, 1, 0 and an empty list ends at once, although the index is unsigned.
    for (size_t i = kids.size(); i-- > 0;) {  // the last drawn is on top
        auto* item = dynamic_cast<MenuItem*>(kids[i].get());
        // A disabled or hidden item is passed over rather than ending the search, so an enabled
        // item beneath it can still be hit.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->worldBoundingBox().contains(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(const Touch& touch) {
    // A tracked id of 0 or more means a touch is already held, so a second finger is refused until
    // the first ends. Ancestors are checked here because itemAt looks only at the item's own
    // visibility.
    if (!enabled_ || trackedTouch_ >= 0 || !isRunning() || !visibleChain(this)) return false;
    MenuItem* item = itemAt(touch.location);
    if (!item) return false;
    trackedTouch_ = touch.id;
    // The reference keeps the pressed item alive even if it is removed from the menu before the
    // touch ends.
    selected_ = item;
    item->selected();
    return true;
}

// Sliding off every item leaves the selection null but the touch stays tracked, so it can come
// back or select another item. While it stays on the same item nothing is called, which avoids
// repeated selected() calls.
void Menu::onTouchMoved(const Touch& touch) {
    if (touch.id != trackedTouch_) return;
    MenuItem* item = itemAt(touch.location);
    if (item == selected_.get()) return;
    if (selected_) selected_->unselected();
    selected_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(const Touch& touch) {
    if (touch.id != trackedTouch_) return;
    RefPtr<Menu> keep(this);  // the handler may remove the menu
    // The item is held locally and the menu's touch state is reset before any item code runs. A
    // handler that removes the menu then reaches clearSelection with nothing left to unselect.
    RefPtr<MenuItem> item = selected_;
    trackedTouch_ = -1;
    selected_ = nullptr;
    if (!item) return;
    item->unselected();
    // The item is checked again because it may have been disabled or removed during the press, and
    // the end point may differ from the last move. Comparing with itemAt also rejects an item that
    // another one now covers.
    if (enabled_ && item->isEnabled() && item->parent() == this && itemAt(touch.location) == item.get())
        item->activate();
}

void Menu::onTouchCancelled(const Touch& touch) {
    if (touch.id != trackedTouch_) return;
    clearSelection();
}

// Drops the press without activating anything. The local reference holds the item while its
// unselected() override runs.
void Menu::clearSelection() {
    RefPtr<MenuItem> item = std::move(selected_);
    trackedTouch_ = -1;
    if (item) item->unselected();
}

// A menu taken out during a press must let go of its touch id, since onTouchBegan refuses new
// touches while one is tracked.
void Menu::onExit() {
    clearSelection();
    Layer::onExit();
}

void Menu::describe(nlohmann::json& out) const {
    Layer::describe(out);
    out["enabled"] = enabled_;
    out["priority"] = touchPriority();
}

// --- MenuItem --------------------------------------------------------------------------------------

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

void MenuItem::setEnabled(bool on) {
    // Setting the same value again returns here, so updateAppearance runs only on a real change.
    // Disabling does not clear the selected flag.
    if (enabled_ == on) return;
    enabled_ = on;
    updateAppearance();
}

void MenuItem::selected() {
    selected_ = true;
    updateAppearance();
}

void MenuItem::unselected() {
    selected_ = false;
    updateAppearance();
}

void MenuItem::activate() {
    if (!enabled_ || !handler_) return;
    // The handler may release the last other reference to this item, so one is held until the call
    // returns.
    RefPtr<MenuItem> keep(this);
    Handler h = handler_;  // the handler may replace itself
    h(this);
}

void MenuItem::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["enabled"] = enabled_;
    out["selected"] = selected_;
}

// --- ImageItem -------------------------------------------------------------------------------------

RefPtr<ImageItem> ImageItem::create(RefPtr<Node> normal, RefPtr<Node> pressed, RefPtr<Node> disabled,
                                    Handler handler) {
    // The normal image is required because it gives the item its size and stands in for the other
    // two.
    if (!normal) return nullptr;
    auto item = makeRef<ImageItem>();
    item->setNormalImage(std::move(normal));
    item->setPressedImage(std::move(pressed));
    item->setDisabledImage(std::move(disabled));
    item->setHandler(std::move(handler));
    return item;
}

RefPtr<ImageItem> ImageItem::create(const std::string& normalFile, const std::string& pressedFile,
                                    const std::string& disabledFile, Handler handler) {
    RefPtr<Node> normal = Sprite::create(normalFile);
    if (!normal) {
        logWarning("menu item: no normal image %s", normalFile.c_str());
        return nullptr;
    }
    // An unnamed or unloadable pressed or disabled image leaves a null slot, and the item is still
    // created; only the normal image is essential.
    RefPtr<Node> pressed = pressedFile.empty() ? nullptr : RefPtr<Node>(Sprite::create(pressedFile));
    RefPtr<Node> disabled = disabledFile.empty() ? nullptr : RefPtr<Node>(Sprite::create(disabledFile));
    return create(normal, pressed, disabled, std::move(handler));
}

// Swaps the node in one image slot: the old child is removed, and the new one is detached from any
// former parent before it is added here. Passing null just empties the slot. The by-value
// parameter keeps the new node alive throughout, even if it is the one already in the slot.
void ImageItem::place(RefPtr<Node>& slot, RefPtr<Node> image) {
    if (slot) removeChild(slot.get(), true);
    slot = std::move(image);
    if (!slot) return;
    slot->removeFromParent(false);
    slot->setAnchorPoint({0, 0});
    slot->setPosition(0, 0);
    addChild(slot, slot->zOrder(), slot->tag());
}

// Null is ignored here, while the pressed and disabled setters accept it to clear their slots. The
// size follows the normal image alone, so showing another image does not resize the item.
void ImageItem::setNormalImage(RefPtr<Node> image) {
    if (!image) return;
    place(normal_, std::move(image));
    Node::setContentSize(normal_->contentSize());
    updateAppearance();
}

void ImageItem::setPressedImage(RefPtr<Node> image) {
    place(pressed_, std::move(image));
    updateAppearance();
}

void ImageItem::setDisabledImage(RefPtr<Node> image) {
    place(disabled_, std::move(image));
    updateAppearance();
}

bool ImageItem::setNormalImageFile(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s) return false;
    setNormalImage(s);
    return true;
}

bool ImageItem::setPressedImageFile(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s) return false;
    setPressedImage(s);
    return true;
}

bool ImageItem::setDisabledImageFile(const std::string& file) {
    auto s = Sprite::create(file);
    if (!s) return false;
    setDisabledImage(s);
    return true;
}

// The disabled state is tested first. A disabled item without a disabled image shows the normal
// one, even if its selected flag is still set.
Node* ImageItem::shownImage() const {
    if (!isEnabled() && disabled_) return disabled_.get();
    if (isEnabled() && isSelected() && pressed_) return pressed_.get();
    return normal_.get();
}

// Comparing pointers leaves only the chosen node visible. Empty slots are skipped, which also lets
// this run while create is still filling them.
void ImageItem::updateAppearance() {
    Node* shown = shownImage();
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()})
        if (n) n->setVisible(n == shown);
}

void ImageItem::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()})
        if (n) n->setOpacity(o);
}

void ImageItem::setColor(Color3B c) {
    MenuItem::setColor(c);
    for (Node* n : {normal_.get(), pressed_.get(), disabled_.get()})
        if (n) n->setColor(c);
}

namespace {
// Sprites are reported by image name, other nodes by their kind, and null as an empty string.
std::string imageNameOf(const Node* n) {
    if (auto* s = dynamic_cast<const Sprite*>(n)) return s->imageName();
    return n ? n->kind() : "";
}
}  // namespace

void ImageItem::describe(nlohmann::json& out) const {
    MenuItem::describe(out);
    out["normal"] = imageNameOf(normal_.get());
    if (pressed_) out["pressed"] = imageNameOf(pressed_.get());
    if (disabled_) out["disabled"] = imageNameOf(disabled_.get());
}

// --- ToggleItem ------------------------------------------------------------------------------------

RefPtr<ToggleItem> ToggleItem::create(std::initializer_list<RefPtr<MenuItem>> items, Handler handler) {
    auto toggle = makeRef<ToggleItem>();
    for (auto& item : items)
        if (item) toggle->addSubItem(item);
    if (toggle->items_.empty()) return nullptr;
    toggle->setHandler(std::move(handler));
    return toggle;
}

// Takes the item from any former parent and reapplies the current index. The first sub-item is
// thus shown at index 0 and sets the size, while a second one is hidden at once.
void ToggleItem::addSubItem(const RefPtr<MenuItem>& item) {
    if (!item) return;
    item->removeFromParent(false);
    item->setAnchorPoint({0, 0});
    item->setPosition(0, 0);
    items_.push_back(item);
    addChild(RefPtr<Node>(item), item->zOrder(), item->tag());
    setSelectedIndex(index_);
}

// The range check guards the indexing below and keeps the index from going negative. Unlike an
// image item, a toggle takes the size of whichever sub-item shows.
void ToggleItem::setSelectedIndex(int i) {
    if (i < 0 || i >= static_cast<int>(items_.size())) return;
    index_ = i;
    for (size_t k = 0; k < items_.size(); ++k) items_[k]->setVisible(static_cast<int>(k) == i);
    Node::setContentSize(items_[i]->contentSize());
}

MenuItem* ToggleItem::selectedSubItem() const {
    // The index starts at 0, so this test also covers a toggle that has no sub-items yet.
    return index_ < static_cast<int>(items_.size()) ? items_[index_].get() : nullptr;
}

void ToggleItem::selected() {
    MenuItem::selected();
    if (auto* s = selectedSubItem()) s->selected();
}

void ToggleItem::unselected() {
    MenuItem::unselected();
    if (auto* s = selectedSubItem()) s->unselected();
}

// The old sub-item is unselected before the index moves, or it would stay pressed while hidden.
// The handler runs last and therefore reads the new index: with three states, index 2 becomes (2 +
// 1) % 3 = 0. The sub-items' own handlers are not called.
void ToggleItem::activate() {
    if (!isEnabled()) return;
    if (auto* s = selectedSubItem()) s->unselected();
    if (!items_.empty()) setSelectedIndex((index_ + 1) % static_cast<int>(items_.size()));
    MenuItem::activate();
}

// Hidden sub-items get the flag too, so each already looks right when its turn comes to show.
void ToggleItem::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    for (auto& item : items_) item->setEnabled(on);
}

void ToggleItem::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    for (auto& item : items_) item->setOpacity(o);
}

void ToggleItem::setColor(Color3B c) {
    MenuItem::setColor(c);
    for (auto& item : items_) item->setColor(c);
}

void ToggleItem::describe(nlohmann::json& out) const {
    MenuItem::describe(out);
    out["selectedIndex"] = index_;
    out["states"] = items_.size();
}

}  // namespace engine
