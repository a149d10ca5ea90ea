// The controller's drop and item stages: what broken boxes drop, the pickups under the hero and
// their flights to the HUD, and the escort companion's per-frame step.
#include "game/battle/items.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/armature/armature.h"
#include "engine/armature/armature_data_manager.h"
#include "engine/core/actions.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/battle/weapons.h"
#include "game/ui/common.h"

namespace {

// The z values belong to different parents: items and the sparkle are children of the front map's
// world and scroll with it, while the flying copies are children of the controller and stay in
// screen points. Equal numbers for the sparkle and the flights therefore don't compete.
constexpr int kItemZ = 3;
constexpr int kSparkleZ = 5;
constexpr int kFlightZ = 5;
constexpr float kFlightSeconds = 0.5f;
constexpr float kFadeSeconds = 0.3f;           // pictures without a counter fade where they lay
constexpr engine::Vec2 kSkillButton{35, 310};  // where energy flies: the skill item button
// The gun id is packed into the kind, so rounds for gun 7 are kind 37 and subtracting 30 gives the
// id back. Because of this, tests for the plain kinds need an upper bound below 30.
constexpr int kBulletKinds = 30;               // kinds 30 + w: rounds of gun w
constexpr int kMaxRounds = 999;
constexpr int kMaxStock = 99;  // grenades and heal boxes

// Where each kind's flying copy goes on the screen; false for kinds that do not fly there.
bool FlightTarget(int kind, engine::Vec2& to) {
    // The targets are screen points, matching the start point PickUpItem works out. When the
    // result is false, `to` is left as the caller passed it, so it must not be read.
    if (kind >= 2 && kind <= 4)
        to = {219, 441};
    else if (kind == 6)
        to = {660, 120};
    else if (kind == 7 || kind == 8)
        to = {174, 410};
    else if (kind == 9)
        to = {550, 35};
    else if (kind == 11)
        to = {50, 440};
    else if (kind >= kBulletKinds)
        to = {197, 374};
    else
        return false;
    return true;
}

// Grows a count by `amount` up to `cap`; a count already above the cap (a profile from an older
// build, rounds bought beyond it) is left as it is rather than cut down.
void AddCapped(int& value, int amount, int cap) {
    // With a cap of 999, 980 rounds plus 60 gives 999.
    if (value >= cap) return;
    value = std::min(cap, value + amount);
}

// The pointer is taken by reference so that the caller's own field becomes null. ItemCheck and
// PickUpItem test these fields to know whether a node still exists, and a second call on the same
// field does nothing.
void RemoveNode(engine::Node*& node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParent(true);
    node = nullptr;
}

}  // namespace

namespace items {

int DropKind(int roll) {
    // Each bound is the first roll past its kind, so a kind's chance is the gap to the bound
    // before it: rolls 0 to 4 give kind 0, 5 to 34 give kind 2, 35 to 49 give kind 3. Kind 1
    // repeats the bound of kind 0 and so is never rolled. The bounds must stay in ascending order,
    // because the first match wins.
    static constexpr int kBounds[10] = {5, 5, 35, 50, 55, 60, 65, 85, 95, 100};
    for (int k = 0; k < 10; ++k)
        if (roll < kBounds[k]) return k;
    // Reached only by a roll of 100 or more, which then counts as no drop.
    return 5;
}

int RoundsPerPickup(int w) {
    switch (w) {
        case 3:
            return 20;
        case 4:
            return 100;
        case 5:
            return 60;
        case 7:
            return 50;
        case 8:
            return 60;
        case 9:
            return 55;
        case 10:
            return 100;
        case 11:
            return 45;
        case 12:
            return 30;
        case 16:
            return 150;
        case 17:
            return 60;
        case 18:
            return 30;
        case 19:
            return 100;
        case 20:
            return 55;
        case 21:
            return 55;
        // A zero passes through AddCapped without changing the count, so such a pickup still flies
        // and sparkles but loads nothing.
        default:
            return 0;
    }
}

std::string Picture(int kind) {
    // Tested first, because every kind from 30 up is rounds. The other branches cover only kinds
    // below that.
    if (kind >= kBulletKinds) return kind == kBulletKinds + 3 ? "item/bullet/1.png" : "item/bullet/0.png";
    if ((kind >= 2 && kind <= 4) || (kind >= 6 && kind <= 9)) {
        char name[32];
        // File names count from one: kind 2 shows item3.png and kind 9 shows item10.png.
        std::snprintf(name, sizeof name, "item/item%d.png", kind + 1);
        return name;
    }
    if (kind >= 11 && kind <= 25) return "tu3/qiang2/3.png";
    if (kind == kEnergy || kind == kSmallEnergy) return "item/0/1.png";
    return "";
}

}  // namespace items

nlohmann::json ItemToJson(const ItemObject& item) {
    // The library turns a braced list of pairs that each begin with a string into a JSON object,
    // not an array.
    return {{"kind", item.kind}, {"x", item.x}, {"y", item.y}, {"age", item.age}};
}

void CGameControler::CreateItem(float& x, float& y, int item, int spread) {
    auto record = std::make_unique<ItemObject>();
    record->x = x;
    record->y = y;
    // A box item is one higher than the kind it names, which leaves 0 and below to mean a random
    // drop: item 3 gives kind 2, item 0 rolls the table.
    int kind = item >= 1 ? item - 1 : items::DropKind(engine::randomMod(100));
    if (kind == 0 || kind == 1) {
        // Rounds for one of the owned guns among ids 0..16, counted round from id 1.
        bool anyGun = false;
        // This check has to come before the search below, which has no end condition of its own
        // and would spin forever if no gun in 0 to 16 were owned.
        for (int w = 0; w <= 16; ++w) anyGun = anyGun || (weapons::IsGun(w) && InOwnWeapon(w));
        if (!anyGun) return;  // nothing to load: no drop
        int n = engine::randomMod(17) + 1;
        int w = 0;
        // Walks ids 1 to 16, then 0, then 1 again, and stops at the n-th owned gun. With guns 3
        // and 7 owned and n = 3 it meets 3, 7, 3 and picks gun 3.
        for (int id = 1;; id = (id + 1) % 17) {
            if (weapons::IsGun(id) && InOwnWeapon(id) && --n == 0) {
                w = id;
                break;
            }
        }
        kind = kBulletKinds + w;
    } else if (kind >= 10 && kind <= 19) {
        // Moves kinds 10 to 19 up by one, which keeps a map value from ever producing kind 10, the
        // small energy. Box item 11 becomes kind 11 and item 20 becomes kind 20; item 21 arrives
        // as kind 20 already and isn't shifted.
        ++kind;  // the pictures 11..19, and 20: hero piece 0
    } else if (kind == 5 || kind >= 26 || kind < 0) {
        // Nothing (kind 5), or a box item that names no drop: the energy kinds and the rounds'
        // kinds 30 + w come only from their own rules, never straight from a map value.
        return;
    }
    record->kind = kind;
    if (kind == 2) record->spare = spread;
    PlaceItem(std::move(record));
}

void CGameControler::CreateEnergyItem(float x, float y, int kind) {
    // Any other kind is dropped silently, so this path can't be used to place ordinary items.
    if (kind != items::kEnergy && kind != items::kSmallEnergy) return;
    auto record = std::make_unique<ItemObject>();
    record->x = x;
    record->y = y;
    record->kind = kind;
    PlaceItem(std::move(record));
}

void CGameControler::PlaceItem(std::unique_ptr<ItemObject> record) {
    const float x = record->x, y = record->y;
    const int kind = record->kind;
    const std::string picture = items::Picture(kind);
    // True for gold, grenade, health, heal box and rounds, the kinds whose two sprites ItemCheck
    // shows in turn. The rest get a single sprite at half size.
    const bool twin = kind >= kBulletKinds || (kind < 10 && kind != items::kEnergy);
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    if (world && !picture.empty()) {
        if (twin) {
            if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create(picture)) {
                s->setPosition(x, y);
                world->addChild(s, kItemZ, -1);
                // The record keeps a plain pointer; once the local RefPtr goes out of scope, the
                // sprite is held by the world node it was added to.
                record->twin = s.get();
            }
        }
        if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create(picture)) {
            s->setPosition(x, y);
            if (!twin) s->setScale(0.5f);
            world->addChild(s, kItemZ, -1);
            record->picture = s.get();
        }
    }
    // The record is stored even when there is no world or no picture. Such an item can't be seen
    // but still ages and can be picked up, which is why later code tests both sprite pointers.
    m_vItems.push_back(std::move(record));
}

void CGameControler::PickUpItem(const ItemObject& item) {
    const int kind = item.kind;
    if (kind == 2)
        GetMoney(20);
    else if (kind == 3)
        GetMoney(80);
    else if (kind == 4)
        GetMoney(150);
    else if (kind == 6)
        AddCapped(m_iGrenades, 1, kMaxStock);
    else if (kind == 7)
        m_iHp = std::min(kMaxHp, m_iHp + 30);
    else if (kind == 8)
        m_iHp = std::min(kMaxHp, m_iHp + 60);
    else if (kind == 9) {
        // With the stock already full, the box is used at once and fills the hero's health, so the
        // pickup isn't wasted.
        if (m_iHealBoxes >= kMaxStock) {
            m_iHealBoxes = kMaxStock;
            m_iHp = kMaxHp;
        } else {
            ++m_iHealBoxes;
        }
        ShowHealBox();
    } else if (kind >= 20 && kind <= 25) {
        const int piece = kind - 20;
        // A piece counts only the first time it is found; picking up a duplicate changes neither
        // the array nor s_Hero3, which drops by one for each new piece and stops at zero.
        if (GameApp::s_Hero3Array[piece] == 0) {
            GameApp::s_Hero3Array[piece] = 1;
            GameApp::s_Hero3 = std::max(0, GameApp::s_Hero3 - 1);
        }
    } else if (kind >= kBulletKinds && kind - kBulletKinds < GameApp::kWeaponCount) {
        const int w = kind - kBulletKinds;
        const int rounds = items::RoundsPerPickup(w);
        // The gun in hand keeps its count in m_iClipLeft, the others in s_BulletNum, so the rounds
        // must go to whichever one is live for that gun.
        if (w == m_iGunWeapon)
            AddCapped(m_iClipLeft, rounds, kMaxRounds);
        else
            AddCapped(GameApp::s_BulletNum[w], rounds, kMaxRounds);
    }

    // The flying copy, from where the item lay on the screen.
    const engine::Vec2 from{item.x - m_fHeroX + m_fScreenX, item.y + m_fOffsetY};
    // Converts map points to screen points relative to the hero: an item 30 to his right, with him
    // at screen x 400, starts its flight at x 430.
    if (kind == items::kEnergy || kind == items::kSmallEnergy) {
        PickUpEnergy(item, from);
    } else {
        FlyToHud(item, from);
    }

    // One sparkle at the hero's feet, shared by the pickups while it runs.
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    // The pointer doubles as the "sparkle running" flag. GetItemEffectOver clears it when the
    // animation ends, and until then further pickups add no second one.
    if (!m_pItemSparkle && world) {
        if (engine::RefPtr<engine::Sprite> sparkle = engine::Sprite::create("Animation/GetItem/1.png")) {
            sparkle->setAnchorPoint({0.5f, 0});
            sparkle->setPosition(m_fHeroX, m_fHeroY);
            world->addChild(sparkle, kSparkleZ, -1);
            m_pItemSparkle = sparkle.get();
            common::RunNewAnimation(sparkle.get(), "Animation/GetItem/", 6, {0, 0, 66, 113}, false, false,
                                    0.1f, [this](engine::Node*) { GetItemEffectOver(); });
        }
    }
}

// Energy: its particles fly to the skill button and charge the skill when they arrive; where the
// item lay, its burst plays once.
void CGameControler::PickUpEnergy(const ItemObject& item, engine::Vec2 from) {
    const int kind = item.kind;
    if (engine::RefPtr<engine::ParticleSystem> p = engine::ParticleSystem::create("item/0/particle.plist")) {
        p->setAnchorPoint({0.5f, 0});
        p->setPosition(from);
        addChild(p, 2, kind);
        // The callback captures the kind by value because ItemCheck erases the item's record right
        // after the pickup, half a second before the particles arrive. A captured reference to the
        // item would dangle.
        p->runAction(engine::sequence(
            engine::moveTo(kFlightSeconds, kSkillButton),
            engine::callFuncN([this, kind](engine::Node* n) { CallBackRemoveSelfP(n, kind); })));
    } else {
        CallBackRemoveSelfP(nullptr, kind);  // no particles to fly: the charge comes at once
    }
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    if (!world) return;
    if (engine::RefPtr<engine::Sprite> burst = engine::Sprite::create("item/0/1.png")) {
        // The burst is a child of the map, so it takes the item's map position and not the screen
        // point `from`.
        burst->setPosition(item.x, item.y);
        world->addChild(burst, kItemZ, -1);
        common::RunNewAnimation(burst.get(), "item/0/", 7, {0, 0, 88, 92}, false, false, 0.1f,
                                [](engine::Node* n) { n->removeFromParent(true); });
    }
}

void CGameControler::FlyToHud(const ItemObject& item, engine::Vec2 from) {
    const int kind = item.kind;
    std::string picture = items::Picture(kind);
    if (kind >= kBulletKinds) {
        const int w = kind - kBulletKinds;
        // Among the ids CreateItem can choose, 0 to 16, only gun 3 gets 1.png, the same as on the
        // ground.
        picture = (w == 3 || w == 17 || w == 19) ? "item/bullet/1.png" : "item/bullet/0.png";
    }
    if (engine::RefPtr<engine::Sprite> copy = engine::Sprite::create(picture)) {
        copy->setPosition(from);
        if (kind >= 11 && kind <= 25) copy->setScale(0.5f);
        addChild(copy, kFlightZ, -1);
        engine::Vec2 to;
        // Hero pieces have no place on the HUD. Their copy starts at half size, grows in place to
        // scale 10 and removes itself.
        if (kind >= 20 && kind <= 25) {
            copy->runAction(engine::sequence(engine::scaleTo(kFlightSeconds, 10), engine::removeSelf()));
        } else if (FlightTarget(kind, to)) {
            copy->runAction(engine::sequence(engine::moveTo(kFlightSeconds, to),
                                             engine::callFuncN([this](engine::Node* n) { ItemLanded(n); })));
        } else {
            // Pictures without a counter fade where they were picked up.
            copy->runAction(engine::sequence(engine::fadeOut(kFadeSeconds), engine::removeSelf()));
        }
    }
}

void CGameControler::ItemLanded(engine::Node* node) {
    if (!node) return;
    const engine::Vec2 at = node->position();
    // Sets the shake unless the copy ends within 80 points in x and 10 in y of (665, 447). Every
    // target in FlightTarget lies outside that box; gold at (219, 441), for example, is 446 points
    // away in x.
    if (std::fabs(at.x - 665) > 80 || std::fabs(at.y - 447) > 10) m_iShake = 10;
    node->removeFromParent(true);
}

void CGameControler::GetItemEffectOver() {
    RemoveNode(m_pItemSparkle);
}

// Ages the items, picks up those under the hero, lets old ones go, and bobs and blinks the rest.
void CGameControler::ItemCheck() {
    // The index moves on only when the item stays. After an erase the next item has slid into slot
    // i, and stepping forward would skip it for this frame.
    for (size_t i = 0; i < m_vItems.size();) {
        ItemObject& item = *m_vItems[i];
        ++item.age;
        const bool under =
            std::fabs(item.x - m_fHeroX) < items::kPickupX && std::fabs(item.y - m_fHeroY) < items::kPickupY;
        if (under || item.age > items::kLifetime) {
            // Being under the hero is tested apart from age, so an item reached on its very last
            // frame is still picked up.
            if (under) PickUpItem(item);
            RemoveNode(item.picture);
            RemoveNode(item.twin);
            m_vItems.erase(m_vItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A triangle wave over 100 frames, changing one point every 5 frames: height 10 at age 0,
        // 0 at age 50, 5 at age 75.
        const float bob = static_cast<float>(std::abs(10 - (item.age / 5) % 20));
        if (item.picture) item.picture->setPosition(item.x, item.y + bob);
        if (item.twin) {
            item.twin->setPosition(item.x, item.y + bob);
            const int period = item.age >= items::kFastBlinkAge ? 15 : 30;
            // Integer division splits the age into equal turns: ages 0 to 29 show the first
            // picture, 30 to 59 the twin. From the fast age on, each turn lasts 15 frames.
            const bool first = (item.age / period) % 2 == 0;
            if (item.picture) item.picture->setVisible(first);
            item.twin->setVisible(!first);
        }
        ++i;
    }
}

nlohmann::json CGameControler::ItemsJson() const {
    // Made an array explicitly so that an empty item list is dumped as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : m_vItems) list.push_back(ItemToJson(*item));
    return list;
}

// --- the escort companion ----------------------------------------------------------------------------

engine::RefPtr<engine::Armature> CHero::CreateVIP() {
    // The armature data has to be registered before an armature can be created from it by name.
    engine::armatureData().addFile("Role/vip.png", "Role/vip.plist", "Role/vip.json");
    return engine::Armature::create("nvrenzhidongzuo");
}

void CGameControler::CreateEscort() {
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    if (!world) return;
    // The middle of the map, whose width is counted in screens of 800 points: a width of 3 puts
    // the companion at x 1200.
    const float cx = m_iMapWidth * 0.5f * 800;
    const int chapter = m_iLevel / 6;
    // Levels 12 to 17 give chapter 2, where the companion stands 10 points lower.
    const float g = chapter == 2 ? 90.0f : 100.0f;
    // The glow under the companion, the companion, its bar (hidden until the first hit).
    if (engine::RefPtr<engine::Sprite> glow = engine::Sprite::create("Animation/vip/1.png")) {
        glow->setPosition(cx + 3, g + 2);
        world->addChild(glow, 2, -1);
        common::RunNewAnimation(glow.get(), "Animation/vip/", 6, {0, 0, 166, 59}, true, false, 0.1f);
    }
    if (engine::RefPtr<engine::Armature> vip = CHero::CreateVIP()) {
        vip->setPosition(cx, g);
        world->addChild(vip, 2, -1);
        m_pVip = vip.get();
    } else {
        engine::log("battle level %d: the escort companion could not be made", m_iLevel);
    }
    if (engine::RefPtr<engine::Sprite> frame = engine::Sprite::create("Monster/xue1.png")) {
        frame->setPosition(cx, g + 100);
        frame->setVisible(false);
        world->addChild(frame, 2, -1);
        m_pVipBarFrame = frame.get();
        if (engine::RefPtr<engine::ProgressBar> bar = common::CreateFillBar("Monster/xue2.png")) {
            bar->setPosition(frame->contentSize().width / 2, frame->contentSize().height / 2);
            // The bar is a child of the frame, so showing or hiding the frame does the same for
            // the bar.
            frame->addChild(bar, 1, -1);
            m_pVipBar = bar.get();
        }
    }
    // The monster indicators at the screen's edges and the two blinking warnings.
    for (int i = 0; i < 2; ++i) {
        if (engine::RefPtr<engine::Sprite> tip = engine::Sprite::create("Role/enemytip.png")) {
            tip->setPosition(i == 0 ? 50.0f : 750.0f, 140);
            if (i == 0) tip->setScaleX(-1);
            tip->setVisible(false);
            addChild(tip, 4, -1);
            m_pVipSide[i] = tip.get();
        }
        if (engine::RefPtr<engine::Sprite> warn =
                engine::Sprite::create(i == 0 ? "Role/viptip1.png" : "Role/viptip2.png")) {
            warn->setPosition(400, 300);
            warn->setVisible(false);
            addChild(warn, 4, -1);
            // The blinking runs all the time, even while the sprite is hidden. Only visibility
            // decides whether the warning is seen, so showing it needs no new action.
            warn->runAction(
                engine::repeatForever(engine::sequence(engine::fadeIn(0.1f), engine::fadeOut(0.1f))));
            m_pVipWarn[i] = warn.get();
        }
    }
}

// The escort companion: its hit movement back to idle, the warnings, its bar and the indicators
// of monsters coming from either side.
void CGameControler::VIPCheck() {
    if (m_iVipHitTimer < 0) return;  // the companion has fallen
    if (m_iVipHitTimer > 0) --m_iVipHitTimer;
    // The flag makes the idle movement start once, on the frame the hit timer runs out. Without it
    // the movement would restart every frame while the timer rests at zero.
    if (m_iVipHitTimer == 0 && m_iVipHitFlag != 0) {
        if (auto* vip = dynamic_cast<engine::Armature*>(m_pVip))
            vip->animation().playByIndex(0, -1, 30, engine::kLoopForever);
        m_iVipHitFlag = 0;
    }
    // The timer is lowered only while above zero, so the warnings are hidden exactly once, on the
    // step from 1 to 0.
    if (m_iVipWarnTimer > 0 && --m_iVipWarnTimer == 0) {
        for (engine::Node* warn : m_pVipWarn)
            if (warn) warn->setVisible(false);
    }
    if (m_iVipHp != kEscortHp && m_pVipBarFrame) {
        m_pVipBarFrame->setVisible(true);
        // Health below zero is shown as an empty bar, and the float factor keeps the division from
        // being cut to whole numbers.
        if (m_pVipBar) m_pVipBar->setPercentage(std::max(0, m_iVipHp) * 100.0f / kEscortHp);
    }
    // Zero stands for "no monster on this side", so that side's indicator stays hidden. Distances
    // are measured from the hero, not from the companion.
    float nearest[2] = {0, 0};  // left, right
    for (const auto& m : m_vMonsters) {
        const float d = m->x - m_fHeroX;
        const int side = d < 0 ? 0 : 1;
        const float dist = std::fabs(d);
        if (nearest[side] == 0 || dist < nearest[side]) nearest[side] = dist;
    }
    for (int side = 0; side < 2; ++side) {
        engine::Node* tip = m_pVipSide[side];
        if (!tip) continue;
        const float d = nearest[side];
        tip->setVisible(d > 400);
        // The farther the nearest monster, the higher the indicator: at 700 points it sits at y
        // 215, and from 1040 points on it stays at 300.
        if (d > 400) tip->setPositionY(std::min(300.0f, (d - 400) / 1200 * 300 + 140));
    }
}

nlohmann::json CGameControler::EscortJson() const {
    // Gives a JSON null on levels of any other type, so a reader can tell "no escort" from an
    // escort with no health left.
    if (m_iLevelType != 2) return nullptr;
    nlohmann::json j;
    j["hp"] = m_iVipHp;
    j["state"] = m_iVipHp < 1 ? "fallen" : (m_iVipHitTimer > 0 ? "hit" : "idle");
    j["barShown"] = m_pVipBarFrame && m_pVipBarFrame->isVisible();
    j["x"] = m_pVip ? m_pVip->position().x : 0.0f;
    j["y"] = m_pVip ? m_pVip->position().y : 0.0f;
    for (int side = 0; side < 2; ++side) {
        const char* name = side == 0 ? "leftTip" : "rightTip";
        // Zero means the indicator is hidden or was not created; a shown one is placed above y
        // 140, so the two can't be confused.
        j[name] = m_pVipSide[side] && m_pVipSide[side]->isVisible() ? m_pVipSide[side]->position().y : 0.0f;
    }
    return j;
}
