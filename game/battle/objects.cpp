// The controller's scene-object stages: the objects' pictures come and go with the hero's distance
// (asleep far away, awake near), and the prison's drain.
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/data/resource_catalogue.h"
#include "game/ui/common.h"

namespace {

// An asleep object wakes when the hero is nearer than this (x and y); an awake one sleeps again
// (and drops its second node) once he is farther than kSleepX in x.
constexpr float kWakeX = 800;
constexpr float kWakeY = 600;
constexpr float kSleepX = 1000;
constexpr int kLastKind = 20;
// The depths on the tile map: objects under the monsters (3) and the hero (4); spikes and pickups
// at the hero's depth, barricades over him.
constexpr int kObjectZ = 2;

engine::Sprite* AddSprite(engine::Node* world, const std::string& image, engine::Vec2 at, engine::Vec2 anchor,
                          int z) {
    if (!world || image.empty()) return nullptr;
    engine::RefPtr<engine::Sprite> s = engine::Sprite::create(image);
    if (!s) return nullptr;  // the sprite reader has said which file
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    world->addChild(s, z, -1);
    return s.get();
}

// A health bar: the frame "Monster/xue1.png" holding a full bar "Monster/xue2.png" that fills
// from the left.
engine::Sprite* AddHealthBar(engine::Node* parent, engine::Vec2 at, int z) {
    engine::Sprite* frame = AddSprite(parent, "Monster/xue1.png", at, {0.5f, 0.5f}, z);
    if (!frame) return nullptr;
    if (engine::RefPtr<engine::Sprite> fill = engine::Sprite::create("Monster/xue2.png")) {
        engine::RefPtr<engine::ProgressBar> bar = engine::ProgressBar::create(fill);
        bar->setType(engine::ProgressType::Bar);
        bar->setMidpoint({0, 0.5f});
        bar->setBarChangeRate({1, 0});
        bar->setPercentage(100);
        bar->setPosition(frame->contentSize().width / 2, frame->contentSize().height / 2);
        frame->addChild(bar, 1, -1);
    }
    return frame;
}

void RemoveNode(engine::Node*& node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParent(true);
    node = nullptr;
}

// Spikes have a picture in the first two chapters (and the tutorial, level 25 and the index 30).
const char* SpikeImage(int level) {
    if ((level >= -5 && level <= 5) || level == 30) return "Tile/a4.png";
    if ((level >= 6 && level <= 11) || level == 25) return "Tile/b4.png";
    return "";
}

bool InLevelTable(int level) {
    return level >= 0 && level < GameApp::kLevelSlots;
}

}  // namespace

// Scene objects (boxes, platforms, traps, gates, pickups) near the hero get their pictures; far
// away they sleep. What each kind does while awake comes with the scene objects' behaviour.
void CGameControler::ObjectRun() {
    if (!m_pFrontground) return;
    for (MapObject& o : m_pFrontground->GetMapObjects()) {
        if (o.id < 0 || o.id > kLastKind) continue;
        const float dx = std::fabs(m_fHeroX - o.x);
        if (!o.flag1) {
            if (dx < kWakeX && std::fabs(m_fHeroY - o.y) < kWakeY) WakeObject(o);
            continue;
        }
        if (o.state2 && dx > kSleepX) RemoveNode(o.state2);
        if (!o.state1 && !o.state3) continue;
        if (dx > kSleepX) {
            o.flag1 = false;
            RemoveNode(o.state1);
            if (o.state3) {
                o.state3->setVisible(false);
                o.state3->pauseSchedulerAndActions();
            }
            continue;
        }
    }
}

void CGameControler::WakeObject(MapObject& o) {
    engine::Node* world = m_pFrontground->GetWorld();
    auto picture = [&](const std::string& image, engine::Vec2 at, engine::Vec2 anchor, int z) {
        o.flag1 = true;
        if (engine::Sprite* s = AddSprite(world, image, at, anchor, z)) o.state1 = s;
    };
    switch (o.id) {
        case 1:  // box: the box texture kept since the battle began, around its centre
            picture("Tile/xiangzi.png", {o.x + o.width / 2, o.y + o.height / 2 + 8}, {0.5f, 0.6f}, kObjectZ);
            break;
        case 2:
        case 3:
        case 6:  // platforms: their own picture (a platform without one stays unseen)
            picture(o.image, {o.x, o.y}, {0, 0}, kObjectZ);
            break;
        case 4:
            picture("Tile/a3.png", {o.x, o.y}, {0, 0}, kObjectZ);
            break;
        case 5:
            picture(SpikeImage(m_iLevel), {o.x, o.y}, {0, 0}, 4);
            break;
        case 9:  // barricade, with its health bar over it
            if (!o.flag2) break;
            picture(catalogue::ObjectStateImage1(o.index), {o.x, o.y}, {0, 0.05f}, 5);
            if (!o.state2) o.state2 = AddHealthBar(world, {o.x + 50, o.y + o.height + 70}, 5);
            break;
        case 10:  // destructible wall, its health bar, and the hint that it can be broken
            if (!o.flag2) break;
            picture(catalogue::ObjectStateImage2(o.index), {o.x, o.y}, {0, 0.05f}, kObjectZ);
            if (o.state1) AddHealthBar(o.state1, {o.state1->contentSize().width / 2, o.height}, 1);
            if (!o.state2) {
                if (engine::Sprite* tip = AddSprite(world, "Animation/walltip/1.png", {o.x - 50, o.y + 150},
                                                    {0.5f, 0.6f}, kObjectZ)) {
                    common::RunNewAnimation(tip, "Animation/walltip/", 5, {0, 0, 103, 93}, true, false, 0.1f);
                    o.state2 = tip;
                }
            }
            break;
        case 11:
            picture(catalogue::ObjectStateImage3(o.index), {o.x, o.y}, {0, 0}, kObjectZ);
            break;
        case 13:
            picture("Tile/c1.png", {o.x, o.y}, {0, 0}, kObjectZ);
            break;
        case 14:
            picture("Animation/oilcan/you1.png", {o.x, o.y}, {0.5f, 0}, kObjectZ);
            if (o.state1) o.state1->setScale(0.8f);
            break;
        case 16:
            if (o.solid)
                picture("Tile/men1.png", {o.x, o.y}, {0, 0}, kObjectZ);
            else
                picture("Tile/men2.png", {o.x + 100, o.y}, {0, 0}, kObjectZ);
            break;
        case 17:  // the hidden collectible, until it has been found in this level
            if (InLevelTable(m_iLevel) && GameApp::s_LevelKey[m_iLevel] != 0) break;
            picture("Tile/xun.png", {o.x + o.width / 2, o.y + o.height / 2 + 8}, {0.5f, 0.6f}, kObjectZ);
            if (o.state1) o.state1->setScale(0.4f);
            break;
        case 20: {  // a gun to try, unless owned or the level already won
            const bool gun = o.index >= 0 && o.index < GameApp::kWeaponCount;
            if (!gun || GameApp::s_WeaponOwn[o.index] != 0) break;
            if (InLevelTable(m_iLevel) && GameApp::s_LevelStar[m_iLevel] >= 1) break;
            char image[48];
            std::snprintf(image, sizeof image, "tu3/qiang/%d.png", o.index);
            picture(image, {o.x, o.y}, {0.5f, 0}, 4);
            if (!o.state1) break;
            o.state1->setScale(0.5f);
            o.state1->runAction(engine::repeatForever(engine::orbitCamera(2, 0, 360)));
            if (engine::RefPtr<engine::Sprite> glow = engine::Sprite::create()) {
                glow->setPosition(o.x, o.y + 20);
                world->addChild(glow, 5, -1);
                common::RunNewAnimation(glow.get(), "Animation/guntry/", 10, {0, 0, 162, 92}, true, false,
                                        0.1f);
                o.state2 = glow.get();
            }
            break;
        }
        default:
            // Area gates (0) wake with the areas' kill counts, drips (7) and vents (8) on their timers,
            // the plant (12), keys (15) and the fish (18) with their own parts; kind 19 has no picture.
            break;
    }
}

nlohmann::json CGameControler::MapObjectsJson() const {
    nlohmann::json list = nlohmann::json::array();
    if (!m_pFrontground) return list;
    for (const MapObject& o : m_pFrontground->GetMapObjects()) {
        list.push_back({{"id", o.id},
                        {"x", o.x},
                        {"y", o.y},
                        {"width", o.width},
                        {"height", o.height},
                        {"value1", o.value1},
                        {"value2", o.value2},
                        {"value3", o.value3},
                        {"value4", o.value4},
                        {"index", o.index},
                        {"amount", o.amount},
                        {"item", o.item},
                        {"direction", o.direction},
                        {"flag1", o.flag1},
                        {"flag2", o.flag2},
                        {"flag3", o.flag3},
                        {"flag4", o.flag4},
                        {"flag5", o.flag5},
                        {"image", o.image},
                        {"solid", o.solid},
                        {"shown", o.state1 != nullptr}});
    }
    return list;
}

void CGameControler::PrisonStep() {
    // Held in the prison: one health point every 10 frames (the prison's effect comes with the objects).
    if (!m_bInPrison) return;
    if (++m_iPrisonFrames % 10 == 0) --m_iHp;
}
