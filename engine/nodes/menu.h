#pragma once
// Menus and their items. A menu is a layer that claims single touches at −128 by default (ahead of
// every layer at −127 and above) and swallows the touches it claims. The item under a touch is
// selected when the touch begins, unselected when the touch moves off it, and activated when the
// touch ends on it. Items are hit-tested by their world bounding box; an item must be enabled, and
// it, the menu and every ancestor visible. Opacity plays no part: a transparent full-screen item
// still catches and swallows touches (modal backdrops rely on that).

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/core/layer.h"

namespace engine {

class MenuItem;

/// A container of menu items taking touches (see the top of this file). Position and anchor
/// (0, 0) by default; its position is its bottom-left corner, like every layer's.
class Menu : public Layer {
  public:
    Menu();
    /// A menu holding the given items (null entries are skipped).
    static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items = {});
    const char* kind() const override { return "Menu"; }
    void describe(nlohmann::json& out) const override;

    /// Adds an item (any node may be added; only MenuItems take touches).
    void addItem(const RefPtr<MenuItem>& item, int z = 0, int tag = -1);
    /// A disabled menu claims no touches.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    /// The item currently pressed, or null.
    MenuItem* selectedItem() const { return selected_.get(); }
    /// The enabled, visible item whose world bounding box holds the point (topmost first), or null.
    MenuItem* itemAt(Vec2 world) const;

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void onExit() override;

  private:
    void clearSelection();

    bool enabled_ = true;
    int trackedTouch_ = -1;
    RefPtr<MenuItem> selected_;
};

/// The base of menu items: enabled flag, selection state and a handler called with the item.
class MenuItem : public Node {
  public:
    /// Called with the item when it is activated.
    using Handler = std::function<void(Ref* sender)>;

    MenuItem();
    const char* kind() const override { return "MenuItem"; }
    void describe(nlohmann::json& out) const override;

    /// Sets the function called on activation.
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    /// A disabled item takes no touches (and shows its disabled image, if any).
    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    /// True while a touch presses it.
    bool isSelected() const { return selected_; }
    /// The touch went down on it (or came back onto it).
    virtual void selected();
    /// The touch left it, ended or was cancelled.
    virtual void unselected();
    /// The touch ended on it: calls the handler with this item as the sender.
    virtual void activate();

  protected:
    /// Called when the enabled or selected state changed, so images can follow.
    virtual void updateAppearance() {}

  private:
    Handler handler_;
    bool enabled_ = true;
    bool selected_ = false;
};

/// A button of images: normal, pressed (shown while selected) and disabled (shown while disabled).
/// The images are nodes (usually sprites) placed at the item's origin; the item's content size is
/// the normal image's. Missing pressed or disabled images fall back to the normal one.
class ImageItem : public MenuItem {
  public:
    /// An item of image nodes; null when `normal` is null.
    static RefPtr<ImageItem> create(RefPtr<Node> normal, RefPtr<Node> pressed = nullptr,
                                    RefPtr<Node> disabled = nullptr, Handler handler = nullptr);
    /// An item of image files ("" for none); null (logged) when the normal image cannot be loaded.
    static RefPtr<ImageItem> create(const std::string& normalFile, const std::string& pressedFile,
                                    const std::string& disabledFile = "", Handler handler = nullptr);
    const char* kind() const override { return "ImageItem"; }
    void describe(nlohmann::json& out) const override;

    /// Replaces the normal image (the content size follows it).
    void setNormalImage(RefPtr<Node> image);
    void setPressedImage(RefPtr<Node> image);
    void setDisabledImage(RefPtr<Node> image);
    /// Replaces an image by file; false (logged, image kept) when the file cannot be loaded.
    bool setNormalImageFile(const std::string& file);
    bool setPressedImageFile(const std::string& file);
    bool setDisabledImageFile(const std::string& file);
    Node* normalImage() const { return normal_.get(); }
    Node* pressedImage() const { return pressed_.get(); }
    Node* disabledImage() const { return disabled_.get(); }
    /// The image showing now.
    Node* shownImage() const;
    /// Opacity and colour reach the images.
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;

  protected:
    void updateAppearance() override;

  private:
    void place(RefPtr<Node>& slot, RefPtr<Node> image);

    RefPtr<Node> normal_, pressed_, disabled_;
};

/// An item of two or more sub-items of which one shows; activation moves to the next one (wrapping)
/// and then calls the handler. The selected index can be read and set.
class ToggleItem : public MenuItem {
  public:
    /// A toggle over the given sub-items (null entries skipped); null when none is left.
    static RefPtr<ToggleItem> create(std::initializer_list<RefPtr<MenuItem>> items,
                                     Handler handler = nullptr);
    const char* kind() const override { return "ToggleItem"; }
    void describe(nlohmann::json& out) const override;

    /// Adds one more state.
    void addSubItem(const RefPtr<MenuItem>& item);
    /// Shows sub-item i (out-of-range values are ignored).
    void setSelectedIndex(int i);
    int selectedIndex() const { return index_; }
    /// The sub-item showing, or null.
    MenuItem* selectedSubItem() const;
    int subItemCount() const { return static_cast<int>(items_.size()); }

    void selected() override;
    void unselected() override;
    void activate() override;
    void setEnabled(bool on) override;
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;

  private:
    RefArray<MenuItem> items_;
    int index_ = 0;
};

}  // namespace engine
