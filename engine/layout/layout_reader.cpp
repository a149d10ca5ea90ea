/*
 * Turns a validated layout description into a live node tree plus the player for its timelines. A
 * registry maps class names to factories that can supply the root; below the root, a recursive
 * walk creates each node, applies its shared properties and attaches it to its parent. Every node
 * is also stored under its pre-order index, which is how timeline tracks find their targets. The
 * order matters: the root comes first because it may be the object that resolves handler names,
 * then the children, then the player, and the root's loaded hook runs last.
 */
#include "engine/layout/layout_reader.h"

#include <map>

#include "engine/core/layer.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"

namespace engine {

using layout::LayoutDescription;
using layout::NodeDesc;
using layout::NodeKind;

namespace {

// The map is a function-local static, built on first use, so a loader can be registered from
// another file's static initialiser whatever the initialisation order.
std::map<std::string, LayoutReader::Factory>& registry() {
    static std::map<std::string, LayoutReader::Factory> loaders;
    return loaders;
}

// One build: the file name for messages, the root's binding interface and the nodes by pre-order index.
struct Builder {
    // Both strings are held by reference, so they must outlive the builder; build() keeps it on
    // its own stack for that reason.
    const std::string& file;
    const std::string& rootClass;
    // Null until the root exists, and still null afterwards if the root does not implement
    // LayoutOwner.
    LayoutOwner* owner = nullptr;
    std::vector<RefPtr<Node>> nodes;

    // An item without a selector gets no handler silently; a named one that cannot be resolved is
    // logged and also ends up without one. This runs while the tree is still being built, so
    // resolveSelector() must not count on finding the finished tree.
    MenuItem::Handler selector(const NodeDesc& d) {
        if (d.selector.empty()) return nullptr;
        MenuItem::Handler handler = owner ? owner->resolveSelector(d.selector) : nullptr;
        if (!handler)
            logWarning(
                "layout %s: line %d: selector '%s' is not handled by the root class '%s'; the item does "
                "nothing",
                file.c_str(), d.line, d.selector.c_str(), rootClass.c_str());
        return handler;
    }

    // An image node of a file, or an empty sprite when the image is missing (the sprite logged it):
    // the node stays so that the tree and its tags are whole.
    static RefPtr<Node> image(const std::string& name) {
        if (name.empty()) return nullptr;
        RefPtr<Node> sprite = Sprite::create(name);
        return sprite ? sprite : RefPtr<Node>(Sprite::create());
    }

    // A toggle's states are made with the toggle; they still count as nodes a track can address.
    RefPtr<MenuItem> state(const NodeDesc& d) {
        // children() does not descend into toggles, so everything it would do for a node happens
        // here: shared properties, tag and the slot in nodes.
        RefPtr<MenuItem> item = ImageItem::create(image(d.image), image(d.pressed), image(d.disabled));
        item->setEnabled(d.enabled);
        common(*item, d);
        item->setTag(d.tag);
        nodes[size_t(d.index)] = item;
        return item;
    }

    // Sets only what is specific to the kind. Apart from toggle states, the caller still has to
    // apply common(), fill the node's slot and attach it.
    RefPtr<Node> create(const NodeDesc& d) {
        switch (d.kind) {
            case NodeKind::Node:
            case NodeKind::Container:
                return makeRef<Node>();
            case NodeKind::Layer:
                return Layer::create();
            case NodeKind::ColorLayer: {
                // Unset values give a black, fully opaque layer of zero size. The colour is final
                // here, since common() skips it for this kind.
                Color3B c = d.color.value_or(Color3B(0, 0, 0));
                Size s = d.size.value_or(Size{});
                return ColorLayer::create(c.r, c.g, c.b, uint8_t(d.opacity.value_or(255)), s.width, s.height);
            }
            case NodeKind::Sprite: {
                RefPtr<Sprite> s = d.image.empty() ? Sprite::create() : Sprite::create(d.image);
                if (!s) s = Sprite::create();
                s->setFlipX(d.flipX);
                s->setFlipY(d.flipY);
                return s;
            }
            case NodeKind::NineSlice: {
                RefPtr<NineSliceSprite> s;
                if (!d.image.empty())
                    s = d.insets ? NineSliceSprite::create(d.image, (*d.insets)[0], (*d.insets)[1],
                                                           (*d.insets)[2], (*d.insets)[3])
                                 : NineSliceSprite::create(d.image);
                if (!s) s = makeRef<NineSliceSprite>();
                return s;
            }
            case NodeKind::Label:
                return TextLabel::create(d.text, d.font, d.fontSize, d.dimensions.value_or(Size{}), d.alignH,
                                         d.alignV);
            case NodeKind::BitmapFontLabel:
                return BitmapFontLabel::create(d.text, d.font, d.fontSize);
            case NodeKind::AtlasLabel: {
                RefPtr<AtlasLabel> l =
                    AtlasLabel::create(d.text, d.image, d.glyphWidth, d.glyphHeight, d.firstChar);
                return l ? l : makeRef<AtlasLabel>();
            }
            case NodeKind::Menu: {
                RefPtr<Menu> m = Menu::create();
                m->setEnabled(d.enabled);
                if (d.priority) m->setTouchPriority(*d.priority);
                return m;
            }
            case NodeKind::MenuItem: {
                RefPtr<MenuItem> i = ImageItem::create(image(d.image), image(d.pressed), image(d.disabled));
                i->setEnabled(d.enabled);
                if (d.selector.size()) i->setHandler(selector(d));
                return i;
            }
            case NodeKind::Toggle: {
                // The first state goes in at creation, so the toggle needs at least one child. The
                // rest follow in file order, which makes a state's index its child position.
                RefPtr<ToggleItem> t = ToggleItem::create({state(d.children[0])}, selector(d));
                for (size_t i = 1; i < d.children.size(); ++i) t->addSubItem(state(d.children[i]));
                // Must follow the loop: with three states, index 2 exists only once the last one
                // has been added.
                t->setSelectedIndex(d.selectedIndex);
                t->setEnabled(d.enabled);
                return t;
            }
            case NodeKind::ScrollView: {
                RefPtr<ScrollView> v = ScrollView::create(d.viewSize);
                v->setDirection(d.direction);
                v->setBounceable(d.bounce);
                return v;
            }
        }
        return makeRef<Node>();
    }

    // The properties every kind shares; only what the file sets is touched.
    static void common(Node& n, const NodeDesc& d) {
        if (d.anchor) n.setAnchorPoint(*d.anchor);
        if (d.position) n.setPosition(*d.position);
        if (d.scale) n.setScale(d.scale->x, d.scale->y);
        if (d.rotation) n.setRotation(*d.rotation);
        if (d.visible) n.setVisible(*d.visible);
        if (d.opacity) n.setOpacity(uint8_t(*d.opacity));
        if (d.color && d.kind != NodeKind::ColorLayer) n.setColor(*d.color);
        // For the three label kinds a size in the file is ignored; a Label takes its text box from
        // dimensions instead.
        if (d.size && d.kind != NodeKind::Label && d.kind != NodeKind::BitmapFontLabel &&
            d.kind != NodeKind::AtlasLabel)
            n.setContentSize(*d.size);
    }

    // Attaches each child before descending into it, so a parent is already in the tree when its
    // own children are made.
    void children(Node& parent, const NodeDesc& d) {
        if (d.kind == NodeKind::Toggle) return;  // its states were made with it
        for (const auto& c : d.children) {
            RefPtr<Node> child = create(c);
            common(*child, c);
            nodes[size_t(c.index)] = child;
            if (c.kind == NodeKind::Container) {
                // A container is handed over as the view's content instead of through addChild(),
                // so its z is unused and its tag has to be set separately.
                static_cast<ScrollView&>(parent).setContainer(child);
                if (c.size) static_cast<ScrollView&>(parent).setContentSize(*c.size);
                child->setTag(c.tag);
            } else {
                parent.addChild(child, c.z, c.tag);
            }
            children(*child, c);
        }
    }
};

}  // namespace

// Registering a name again replaces the earlier factory.
void LayoutReader::registerLoader(const std::string& className, Factory factory) {
    registry()[className] = std::move(factory);
}

// Does nothing if the name was never registered.
void LayoutReader::unregisterLoader(const std::string& className) {
    registry().erase(className);
}

void LayoutReader::clearLoaders() {
    registry().clear();
}

bool LayoutReader::hasLoader(const std::string& className) {
    return registry().count(className) != 0;
}

// On failure the result is empty and loadLayout() has already logged the reason, so nothing is
// logged here.
LayoutResult LayoutReader::read(const std::string& file) {
    auto layout = layout::loadLayout(file);
    if (!layout) return {};
    return build(*layout, file);
}

LayoutResult LayoutReader::readFromText(std::string_view text, const std::string& name) {
    auto layout = layout::parseLayout(text, name);
    if (!layout) return {};
    return build(*layout, name);
}

LayoutResult LayoutReader::build(const LayoutDescription& layout, const std::string& name) {
    Builder b{name, layout.rootClass, nullptr, {}};
    // One slot per pre-order index: a tree of 5 nodes uses 0 to 4, with the root in 0.
    b.nodes.resize(size_t(layout.nodeCount));

    RefPtr<Node> root;
    if (!layout.rootClass.empty()) {
        auto it = registry().find(layout.rootClass);
        if (it == registry().end()) {
            logWarning("layout %s: root class '%s' is not registered; a plain layer stands in", name.c_str(),
                       layout.rootClass.c_str());
            root = Layer::create();
        } else {
            // With a root class the factory decides the root's type, and the kind in the file is
            // not used to create it. An empty factory is treated like one that returned null.
            root = it->second ? it->second() : nullptr;
            if (!root) {
                logWarning("layout %s: the loader of '%s' made no root; a plain layer stands in",
                           name.c_str(), layout.rootClass.c_str());
                root = Layer::create();
            }
        }
    } else {
        root = b.create(layout.root);
    }
    // Has to come before children(), which resolves item selectors through the owner.
    b.owner = dynamic_cast<LayoutOwner*>(root.get());
    Builder::common(*root, layout.root);
    // Without a tag in the file, one set by the factory is kept.
    if (layout.root.tag != -1) root->setTag(layout.root.tag);
    b.nodes[0] = root;
    b.children(*root, layout.root);

    // Created after the walk, when the slots its tracks refer to have been filled.
    auto player = makeRef<TimelinePlayer>(name, layout.timelines, root.get(), b.nodes);
    for (const auto& callback : player->callbackNames()) {
        std::function<void()> fn = b.owner ? b.owner->resolveCallback(callback) : nullptr;
        if (fn)
            player->setCallback(callback, std::move(fn));
        else
            logWarning(
                "layout %s: callback '%s' is not handled by the root class '%s'; the keyframe does nothing",
                name.c_str(), callback.c_str(), layout.rootClass.c_str());
    }
    // The root keeps its player alive; the hook lets go of it when the root goes.
    root->addDestroyHook([player] { player->detachRoot(); });

    // The owner gets the player first, so it can already use it when a timeline starts. Autoplay
    // comes before onLayoutLoaded(), which therefore runs with that timeline already started; an
    // autoplay of 1 starts the second timeline in the list.
    if (b.owner) b.owner->setAnimationManager(player.get());
    if (layout.autoplay >= 0) player->run(layout.timelines[size_t(layout.autoplay)].name);
    if (b.owner) b.owner->onLayoutLoaded();
    return {root, player};
}

}  // namespace engine
