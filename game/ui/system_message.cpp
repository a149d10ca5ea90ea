// Toasts and the confirmation box.

#include "game/ui/system_message.h"

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"

namespace {

// Shows short messages and a modal confirmation over the running scene. A request through Toast
// finds or makes the scene's message layer; addMessageInfo then drops the oldest toast if the
// stack is full, slides the others up, and builds a new one sized to its content, which removes
// itself by timer. One static pointer remembers the layer without owning it; the scene holds it.
// The confirmation box is built in a single pass, each part of its text line placed from the width
// of the one before, and afterwards only reacts to its buttons. Fixed texts come from the language
// table by id.
constexpr const char* kToastImage = "shop/img_tsk.png";
constexpr const char* kShortToastImage = "shop/img_bg.png";  // "not enough gold / medals"
constexpr const char* kFont = "Arial";
constexpr float kToastInsetX = 30, kToastInsetY = 25;
constexpr engine::Vec2 kScreenCentre{400, 240};
constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kRed{255, 0, 0};
constexpr engine::Color3B kGreen{0, 255, 0};

// Every label here, the box's included, takes its size from SystemMessageInfo::kFontSize.
engine::RefPtr<engine::TextLabel> MakeLabel(const std::string& text, engine::Color3B color,
                                            engine::Vec2 anchor) {
    engine::RefPtr<engine::TextLabel> label =
        engine::TextLabel::create(text, kFont, SystemMessageInfo::kFontSize);
    label->setColor(color);
    label->setAnchorPoint(anchor);
    return label;
}

// A missing node counts as width 0, so a row whose image failed to load closes up instead of
// crashing.
float Width(const engine::Node* node) {
    return node ? node->contentSize().width : 0;
}

float Height(const engine::Node* node) {
    return node ? node->contentSize().height : 0;
}

// The price text: language 1010 is a printf format taking the amount. It comes from a data file,
// so only a format with exactly one integer conversion is used as one; any other is refused (logged)
// and the plain amount is shown.
std::string PriceText(int amount) {
    std::string format = LanguageText(1010);
    // A text without '%' is returned unchanged, without the amount; this includes the empty text
    // of a missing id.
    if (format.find('%') == std::string::npos) return format;
    // An empty result is taken as the sign that the format was refused.
    std::string price = engine::animation::formatNumbered(format, amount);
    if (price.empty()) {
        engine::logWarning("message box: price format \"%s\" refused", format.c_str());
        price = std::to_string(amount);
    }
    return price;
}

}  // namespace

std::string LanguageText(uint32_t id) {
    const Language* text = ItemsConfigs::GetInstance()->FindLanguage(id);
    return text ? text->info : std::string();
}

// --- SystemMessageInfo ---------------------------------------------------------------------------

engine::RefPtr<SystemMessageInfo> SystemMessageInfo::createMessageInfo(const std::string& text) {
    auto info = engine::makeRef<SystemMessageInfo>();
    info->m_background = engine::NineSliceSprite::create(kToastImage);
    if (info->m_background) {
        info->m_background->setAnchorPoint({0.5f, 0.5f});
        info->addChild(info->m_background, 0);
    }
    info->m_label = MakeLabel(text, kWhite, {0.5f, 0.5f});
    info->addChild(info->m_label, 1);

    // The timer keeps a plain pointer to the toast, so it does not add a reference that would
    // prolong the toast's life.
    engine::Node* self = info.get();
    info->scheduleOnce(
        "remove", [self](float) { self->removeFromParent(true); }, kLifeSeconds);
    // The scale has to be 0 before the action starts, since scaleTo grows from the current scale
    // to 1.
    info->setScale(0);
    info->runAction(engine::easeIn(engine::scaleTo(kAppearSeconds, 1)));
    return info;
}

void SystemMessageInfo::setBackgroundImage(const std::string& file) {
    engine::RefPtr<engine::NineSliceSprite> replacement = engine::NineSliceSprite::create(file);
    // If the new image cannot be loaded, the old background stays in place.
    if (!replacement) return;
    replacement->setAnchorPoint({0.5f, 0.5f});
    if (m_background) {
        // Size, insets and position are copied before the old sprite is removed, so the swap
        // changes only the picture.
        replacement->setInsets(m_background->insetLeft(), m_background->insetTop(),
                               m_background->insetRight(), m_background->insetBottom());
        replacement->setPreferredSize(m_background->preferredSize());
        replacement->setPosition(m_background->position());
        removeChild(m_background.get(), true);
    }
    // Stored in the member so that background() hands out the new sprite; z 0 keeps it below the
    // label at z 1.
    m_background = replacement;
    addChild(m_background, 0);
}

void SystemMessageInfo::setRestPosition(engine::Vec2 p) {
    // A move still running would carry the toast away from the position set here.
    stopActionByTag(kMoveActionTag);
    setPosition(p);
    m_rest = p;
}

void SystemMessageInfo::MoveUp(float dy, float seconds) {
    stopActionByTag(kMoveActionTag);
    // The step is added to the resting place, not to the current position. A toast at y 275 on its
    // way from 240 to 310 is sent to 380; counting from 275 would leave it at 345 and break the
    // even spacing.
    m_rest.y += dy;
    engine::Action* move = runAction(engine::moveTo(seconds, m_rest));
    // The tag lets the next MoveUp or setRestPosition find and stop this move without touching the
    // grow-in.
    if (move) move->setTag(kMoveActionTag);
}

// --- SystemMessageLayer --------------------------------------------------------------------------

SystemMessageLayer* SystemMessageLayer::s_messageLayer = nullptr;

SystemMessageLayer* SystemMessageLayer::GetInstance() {
    engine::Scene* scene = engine::director().runningScene();
    // A layer left in a scene that is going away (a transition in progress) is not this scene's.
    if (s_messageLayer && s_messageLayer->parent() == scene && scene) return s_messageLayer;
    if (!scene) {
        engine::log("toast layer: no running scene");
        return nullptr;
    }
    auto layer = engine::makeRef<SystemMessageLayer>();
    scene->addChild(layer, kZOrder);
    // Only a plain pointer is kept; the scene's reference is what keeps the layer alive after this
    // function returns.
    s_messageLayer = layer.get();
    return s_messageLayer;
}

SystemMessageLayer::~SystemMessageLayer() {
    // A newer layer may already have taken the pointer while the old scene was fading out, so it
    // is cleared only if it still means this one.
    if (s_messageLayer == this) s_messageLayer = nullptr;
}

int SystemMessageLayer::ToastCount() const {
    int n = 0;
    // Only toasts count towards the limit; a child of another type is passed over.
    for (const auto& child : children())
        if (dynamic_cast<SystemMessageInfo*>(child.get())) ++n;
    return n;
}

void SystemMessageLayer::updateChildrenPosition() {
    forEachChild([](engine::Node& child) {
        if (auto* toast = dynamic_cast<SystemMessageInfo*>(&child)) toast->MoveUp(kStackStep, kStackSeconds);
    });
}

void Toast(int text) {
    if (SystemMessageLayer* layer = SystemMessageLayer::GetInstance()) layer->addMessageInfo(text);
}

SystemMessageInfo* SystemMessageLayer::addMessageInfo(int number, const std::string& text) {
    // Room is made first, so that at most kMaxToasts are present once the new one is added.
    if (ToastCount() >= kMaxToasts) {
        for (const auto& child : children()) {
            if (dynamic_cast<SystemMessageInfo*>(child.get())) {
                removeChild(child.get(), true);  // the oldest: children keep insertion order
                // Removing a child changes the list being walked, so the loop must end here.
                break;
            }
        }
    }
    // Runs before the new toast is added, so that one stays at the centre. With three toasts the
    // resting heights are 380, 310 and 240, oldest first.
    updateChildrenPosition();

    engine::RefPtr<SystemMessageInfo> toast;
    engine::Size size;
    if (text.empty()) {
        toast = SystemMessageInfo::createMessageInfo(LanguageText(static_cast<uint32_t>(number)));
        engine::Size label = toast->label()->contentSize();
        // These two ids get the other background and half the vertical margin: a label of 200 by
        // 28 gives a toast of 280 by 48, where other ids give 280 by 68.
        bool shortage = number == 1001 || number == 1002;
        if (shortage) toast->setBackgroundImage(kShortToastImage);
        size = {label.width + 80, label.height + (shortage ? 20.f : 40.f)};
    } else {
        // An achievement line: icon, prefix, the achievement, medal icon, reward, in one row.
        toast = SystemMessageInfo::createMessageInfo("");
        auto row = engine::makeRef<engine::Node>();
        row->setAnchorPoint({0.5f, 0.5f});
        engine::RefPtr<engine::Sprite> icon = engine::Sprite::create("img_cjxx.png");
        engine::RefPtr<engine::TextLabel> prefix = MakeLabel(LanguageText(1027), kWhite, {0, 0.5f});
        engine::RefPtr<engine::TextLabel> name = MakeLabel(text, kGreen, {0, 0.5f});
        engine::RefPtr<engine::Sprite> medal = engine::Sprite::create("shop/item_zs.png");
        engine::RefPtr<engine::TextLabel> reward = MakeLabel(std::to_string(number), kRed, {0, 0.5f});

        float x = 0;
        // Lays the items out from left to right, x being the right edge so far. A missing item
        // adds no width, but its gap still counts.
        auto place = [&](const engine::RefPtr<engine::Node>& item, float gapBefore) {
            x += gapBefore;
            if (item) {
                item->setAnchorPoint({0, 0.5f});
                item->setPosition(x, 0);
                row->addChild(item);
            }
            x += Width(item.get());
        };
        place(icon, 0);
        place(prefix, 10);
        place(name, 0);
        place(medal, 10);
        place(reward, 10);
        // Sums the items without their gaps. Widths of 40, 60, 100, 30 and 20 put the items at x
        // 0, 50, 110, 220 and 260 and give a total of 250, so the toast is 350 wide; the added 100
        // has to cover the 30 of gaps as well as the margins.
        float widths = Width(icon.get()) + Width(prefix.get()) + Width(name.get()) + Width(medal.get()) +
                       Width(reward.get());
        size = {widths + 100, Height(icon.get()) + 30};
        row->setContentSize(size);
        row->setPosition(25, 35);
        toast->addChild(row, 1, kRowTag);
    }
    // Read only now because setBackgroundImage may have replaced the sprite; insets and size must
    // go to the one that is shown.
    if (engine::NineSliceSprite* background = toast->background()) {
        background->setInsets(kToastInsetX, kToastInsetY, kToastInsetX, kToastInsetY);
        background->setPreferredSize(size);
    }
    toast->setRestPosition(kScreenCentre);
    addChild(toast, kToastZOrder);
    // The layer's reference keeps the toast alive after the local one ends. The pointer is good
    // only until the toast times out or is pushed out, so callers should not store it.
    return toast.get();
}

// --- SystemMessageBox ----------------------------------------------------------------------------

engine::RefPtr<SystemMessageBox> SystemMessageBox::createMessageBox(int amount, int kind, bool secondCurrency,
                                                                    const std::string& text,
                                                                    CGameControler* controler) {
    auto box = engine::makeRef<SystemMessageBox>();
    // Both members are set before Build, which reads m_kind to choose the tail, the icon and
    // whether the box can be closed.
    box->m_kind = kind;
    box->m_controler = controler;
    box->Build(amount, secondCurrency, text);
    return box;
}

void SystemMessageBox::Build(int amount, bool secondCurrency, const std::string& text) {
    // The box's origin is the screen centre, so the offsets below run from -400 to 400 and from
    // -240 to 240.
    setPosition(kScreenCentre);

    // A full-screen item that takes every touch and does nothing: what lies below gets none.
    engine::RefPtr<engine::ImageItem> cover = engine::ImageItem::create("shop/img_80mb.png", "");
    if (!cover) {
        // Without its image the backdrop still has to block the screen.
        auto blank = engine::makeRef<engine::Node>();
        blank->setContentSize({800, 480});
        cover = engine::ImageItem::create(blank);
    } else {
        engine::Size image = cover->contentSize();
        // Stretches the image over the screen: one of 80 by 80 is scaled by 10 and 6. The size
        // test avoids a division by zero.
        if (image.width > 0 && image.height > 0) cover->setScale(800 / image.width, 480 / image.height);
    }
    cover->setAnchorPoint({0, 0});
    // With its anchor at the lower left corner, this offset puts the cover exactly over the 800 by
    // 480 screen.
    cover->setPosition(-400, -240);
    m_backdrop = engine::Menu::create({cover});
    m_backdrop->setPosition(0, 0);
    addChild(m_backdrop, 0);

    m_background = engine::NineSliceSprite::create("shop/img_tyk.png", 60, 70, 60, 70);
    if (m_background) {
        m_background->setPreferredSize({400, 200});
        m_background->setPosition(0, 0);
        addChild(m_background, 2);
    }

    // The handlers capture a plain this: the box holds its buttons, and a counted reference back
    // to the box would keep both alive forever.
    m_close = engine::ImageItem::create("shop/img_tsktc.png", "shop/img_tsktc_down.png", "",
                                        [this](engine::Ref* sender) { OnClose(sender); });
    m_ok = engine::ImageItem::create("shop/img_qd.png", "shop/img_qd_down.png", "",
                                     [this](engine::Ref* sender) { OnOk(sender); });
    m_buttons = engine::Menu::create({m_close, m_ok});
    m_buttons->setPosition(0, 0);
    if (m_close) m_close->setPosition(218, 50);
    if (m_ok) m_ok->setPosition(0, -45);
    addChild(m_buttons, 3);
    // Without a close button, OK is the player's only way out, and OnOk does not remove the box,
    // so the callback of a kind 3 box has to.
    if (m_kind == 3 && m_close) {
        m_close->setVisible(false);
        m_close->setEnabled(false);
    }

    std::string tail = LanguageText(m_kind == 2 ? 1012 : 1009);
    std::string icon = "shop/item_zs.png";
    if (m_kind == 1 || m_kind == 3) {
        tail = text;
        icon = secondCurrency ? "shop/item_zs.png" : "shop/item_zb.png";
    }

    m_title = MakeLabel(LanguageText(1008), kWhite, {0, 0.5f});
    m_title->setPosition(-145, 10);
    addChild(m_title, 3);

    m_icon = engine::Sprite::create(icon);
    // An empty sprite stands in for a missing image, because the price is placed from the icon
    // without a null check.
    if (!m_icon) m_icon = engine::Sprite::create();
    m_icon->setAnchorPoint({0, 0.5f});
    // The line is chained from left to right and laid out only here. With a title 100 wide, an
    // icon 40 wide and a price 60 wide, the icon starts at -25, the price at -5 (the icon's
    // middle) and the tail at 55.
    m_icon->setPosition(m_title->positionX() + Width(m_title.get()) + 20, m_title->positionY());
    addChild(m_icon, 3);

    m_price = MakeLabel(PriceText(amount), kRed, {0, 0.5f});
    m_price->setPosition(m_icon->positionX() + Width(m_icon.get()) / 2, m_icon->positionY());
    addChild(m_price, 3);

    m_tail = MakeLabel(tail, kWhite, {0, 0.5f});
    m_tail->setPosition(m_price->positionX() + Width(m_price.get()), m_price->positionY());
    addChild(m_tail, 3);
}

void SystemMessageBox::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["boxKind"] = m_kind;
    out["title"] = m_title ? m_title->text() : "";
    out["price"] = m_price ? m_price->text() : "";
    out["tail"] = m_tail ? m_tail->text() : "";
}

void SystemMessageBox::SetOkCallBack(engine::Ref* target, OkCallBack callback) {
    // The target is not held from here on, only while OnOk runs, so it must still exist when OK is
    // pressed.
    m_okTarget = target;
    m_okCallBack = std::move(callback);
}

void SystemMessageBox::OnOk(engine::Ref* sender) {
    // A purchase must not run twice because its callback caused a second press.
    if (m_inOkCallBack) return;
    GameApp::AudioPlayEffect(kClickSound);
    if (!m_okCallBack) return;
    // The callback may drop the last other reference to the box or the target; without these two,
    // the flag below would be reset in a destroyed object.
    engine::RefPtr<engine::Node> keepBox(this);
    engine::RefPtr<engine::Ref> keepTarget(m_okTarget);
    OkCallBack callback = m_okCallBack;  // the callback may replace itself or remove the box
    m_inOkCallBack = true;
    callback(sender);
    m_inOkCallBack = false;
}

void SystemMessageBox::OnClose(engine::Ref* sender) {
    GameApp::AudioPlayEffect(kClickSound);
    // Only the live battle is resumed: a controller that has gone is never touched.
    if (m_controler && m_controler == CGameControler::GetGameControler()) m_controler->ResumeGame();
    // Keeps the box alive until this handler returns, as leaving the parent may release its last
    // reference.
    engine::RefPtr<engine::Node> keep(this);
    removeFromParent(true);
}
