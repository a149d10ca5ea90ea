// The controller's scene-object stages: the objects' pictures come and go with the hero's distance
// (asleep far away, awake near), and the prison's drain.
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
#include "game/battle/map_layers.h"
#include "game/battle/weapons.h"
#include "game/data/resource_catalogue.h"
#include "game/ui/common.h"

namespace {

// An asleep object wakes when the hero is nearer than this (x and y); an awake one sleeps again
// (and drops its second node) once he is farther than kSleepX in x.
constexpr float kWakeX = 800;
constexpr float kWakeY = 600;
// The gap between 800 and 1000 stops an object near the limit from being built and removed again
// on every step of the hero. At a distance of 900 a sleeping object stays asleep and an awake one
// stays awake.
constexpr float kSleepX = 1000;
constexpr int kLastKind = 20;
// The brief of the map objects on screen takes in this much either side of it.
constexpr float kBriefMargin = 100;
// The depths on the tile map: objects under the monsters (3) and the hero (4); spikes and pickups
// at the hero's depth, barricades over him.
constexpr int kObjectZ = 2;

// Gives null when there is no parent, no image name or no readable picture, so callers test the
// result before using it. The local reference ends with the call; from then on the parent keeps
// the sprite alive, and the returned raw pointer is good only while the sprite stays in the tree.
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
    if (engine::RefPtr<engine::ProgressBar> bar = common::CreateFillBar("Monster/xue2.png")) {
        bar->setPosition(frame->contentSize().width / 2, frame->contentSize().height / 2);
        // The bar has to be the first child of the frame. RunObject finds it again by that place:
        // as the front child of a barricade's state2, and two levels below the picture of a wall.
        frame->addChild(bar, 1, -1);
    }
    return frame;
}

// Takes the pointer by reference so that the caller's own field becomes null together with the
// node. The records hold raw pointers, and the rest of the code reads a null state1 as "no picture
// any more". Stopping the actions first keeps a pending animation callback from running on a node
// that is leaving.
void RemoveNode(engine::Node*& node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParent(true);
    node = nullptr;
}

// Spikes have a picture in the first two chapters (and the tutorial, level 25 and the index 30).
const char* SpikeImage(int level) {
    // Levels outside these ranges, for example 12, give an empty name, which AddSprite turns into
    // no sprite. Spikes there wake without a picture, and ObjectRun then passes them over, so they
    // neither slow nor hurt the hero.
    if ((level >= -5 && level <= 5) || level == 30) return "Tile/a4.png";
    if ((level >= 6 && level <= 11) || level == 25) return "Tile/b4.png";
    return "";
}

// Guards the per-level tables. Levels can be negative (SpikeImage handles -5 and up), and such a
// level must not be used as an index into s_LevelKey or s_LevelStar.
bool InLevelTable(int level) {
    return level >= 0 && level < GameApp::kLevelSlots;
}

}  // namespace

// Scene objects (boxes, platforms, traps, gates, pickups) near the hero get their pictures; far
// away they sleep. What each kind does while awake comes with the scene objects' behaviour.
void CGameControler::ObjectRun() {
    if (!m_pFrontground) return;
    for (MapObject& o : m_pFrontground->GetMapObjects()) {
        if (o.id < 0 || o.id > kLastKind) {
            // Unknown kinds stay inert; said once (flag1 marks it said).
            if (!o.flag1) {
                o.flag1 = true;
                engine::log("battle map %s: object of unknown kind %d at (%g, %g) ignored", MapName().c_str(),
                            o.id, o.x, o.y);
            }
            continue;
        }
        const float dx = std::fabs(m_fHeroX - o.x);
        if (!o.flag1) {
            // Waking needs the hero near in both x and y, while falling asleep below looks at x
            // alone. An object woken here is run for the first time in the next frame.
            if (dx < kWakeX && std::fabs(m_fHeroY - o.y) < kWakeY) WakeObject(o);
            continue;
        }
        // Done before the test for a missing picture, so that a second node is dropped even when
        // the object's first one has already gone.
        if (o.state2 && dx > kSleepX) RemoveNode(o.state2);
        // An awake object with neither picture nor body is finished: it is not run, and because
        // flag1 stays set it is not woken again either. This is what keeps a broken box or a taken
        // key from coming back, so code that uses an object up removes state1 and leaves flag1
        // alone.
        if (!o.state1 && !o.state3) continue;
        if (dx > kSleepX) {
            // Sleeping throws the picture away, to be rebuilt by WakeObject, but only hides and
            // pauses an armature in state3. The record's own fields (position, counters, health)
            // are not reset, so the object carries on from them when it wakes.
            o.flag1 = false;
            RemoveNode(o.state1);
            if (o.state3) {
                o.state3->setVisible(false);
                o.state3->pauseSchedulerAndActions();
            }
            continue;
        }
        RunObject(o);
    }
}

// Called every frame for each sleeping object near the hero until a case sets flag1. Cases that
// break without setting it are therefore polled: the drip and the vent count their timers that
// way, and a gate waits for its area.
void CGameControler::WakeObject(MapObject& o) {
    engine::Node* world = m_pFrontground->GetWorld();
    auto picture = [&](const std::string& image, engine::Vec2 at, engine::Vec2 anchor, int z) {
        // Set before the sprite is tried, so a picture that cannot be loaded is attempted once and
        // not every frame. state1 then stays as it was, and the cases below test it before they
        // use it.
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
            // The width of the hero's ride and the turning points come from the record, not from
            // the picture. Still, a platform whose image is empty also stands still, since
            // ObjectRun runs only objects that have a picture or a body.
            picture(o.image, {o.x, o.y}, {0, 0}, kObjectZ);
            break;
        case 4:
            picture("Tile/a3.png", {o.x, o.y}, {0, 0}, kObjectZ);
            break;
        case 5:
            picture(SpikeImage(m_iLevel), {o.x, o.y}, {0, 0}, 4);
            break;
        case 9:  // barricade, with its health bar over it
            // While flag2 is off the barricade stays asleep and is looked at again in the next
            // frame, so it appears as soon as flag2 is set and the hero is near.
            if (!o.flag2) break;
            picture(catalogue::ObjectStateImage1(o.index), {o.x, o.y}, {0, 0.05f}, 5);
            if (!o.state2) o.state2 = AddHealthBar(world, {o.x + 50, o.y + o.height + 70}, 5);
            break;
        case 10:  // destructible wall, its health bar, and the hint that it can be broken
            if (!o.flag2) break;
            picture(catalogue::ObjectStateImage2(o.index), {o.x, o.y}, {0, 0.05f}, kObjectZ);
            // The wall's bar hangs inside the wall's own picture, so removing state1 takes it
            // along. That leaves state2 free for the hint, unlike the barricade, whose bar stands
            // on the map by itself and is kept in state2.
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
            // flag3 limits this check to the first look at the door. KeysWithin adds the keys in
            // hand to the drawn ones still lying on the map: one in hand and one left make 2, so
            // the door opens for good. With flag1 set and no picture, ObjectRun passes it over
            // from then on.
            if (o.solid && !o.flag3 && KeysWithin() < 3) {
                // Three keys can never be had here (no key numbers drawn, too few keys on the
                // map): the door would be a wall for ever, so it stays out of the way.
                o.flag1 = o.flag3 = true;
                o.solid = false;
                engine::log(
                    "battle map %s: door at (%g, %g) needs three keys, and only %d can be found; "
                    "the door stays open",
                    MapName().c_str(), o.x, o.y, KeysWithin());
                break;
            }
            o.flag3 = true;  // looked at once
            // A door opened earlier keeps solid off, so when the hero comes back after it slept it
            // is shown with the open picture.
            if (o.solid)
                picture("Tile/men1.png", {o.x, o.y}, {0, 0}, kObjectZ);
            else
                picture("Tile/men2.png", {o.x + 100, o.y}, {0, 0}, kObjectZ);
            break;
        case 17:  // the hidden collectible, until it has been found in this level
            // Any value but 0 in the level's slot means found. Levels outside the table have no
            // slot, so there the collectible is shown.
            if (InLevelTable(m_iLevel) && GameApp::s_LevelKey[m_iLevel] != 0) break;
            picture("Tile/xun.png", {o.x + o.width / 2, o.y + o.height / 2 + 8}, {0.5f, 0.6f}, kObjectZ);
            if (o.state1) o.state1->setScale(0.4f);
            break;
        case 20: {  // a gun to try, unless owned or the level already won
            // Set before the checks, so that each early break below leaves the pickup awake
            // without a picture: it is settled, and the log line is not repeated every frame.
            o.flag1 = true;
            if (!weapons::IsGun(o.index)) {
                engine::log(
                    "battle map %s: weapon pickup at (%g, %g) offers weapon %d, which is no gun; ignored",
                    MapName().c_str(), o.x, o.y, o.index);
                break;
            }
            // The number comes from the map, so it may serve as an index only after IsGun has
            // accepted it above; keep this order.
            if (GameApp::s_WeaponOwn[o.index] != 0) break;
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
        case 0: {  // area gate or trigger
            // Two cases bring a gate up: its area is the current one and it has not been shown
            // yet, or it was still closed when it went to sleep. A gate that has been opened has
            // flag3 set and solid off, fails both and stays away.
            if (!((o.index == m_iArea && !o.flag3) || o.solid)) break;
            // A plain gate (amount 0) does not close when there is nothing to kill. flag1 and
            // flag3 stay off, so it is tested again each frame and closes if the kill count rises
            // while its area is still current.
            if (o.amount == 0 && m_iNeedKill <= 0) {
                o.solid = false;
                break;
            }
            o.flag1 = o.solid = o.flag3 = true;
            o.flag4 = false;
            picture("Tile/z0.png", {o.x, o.y}, {0, 0}, kObjectZ);
            if (engine::Sprite* bars = AddSprite(world, "Tile/z1.png", {o.x, o.y + 50}, {0, 0}, kObjectZ)) {
                bars->runAction(engine::repeatForever(
                    engine::sequence(engine::moveBy(1.5f, {0, 200}), engine::moveBy(1.5f, {0, -200}))));
                o.state2 = bars;
            }
            // Odd gates are mirrored in place. With the anchor on the right edge, a picture 40
            // wide at x 100 would cover 60..100; scaling x by -1 turns it over that edge to
            // 100..140, the same strip an unmirrored gate fills.
            if (o.index % 2 != 0) {
                for (engine::Node* n : {o.state1, o.state2}) {
                    if (!n) continue;
                    n->setAnchorPoint({1, 0});
                    n->setScaleX(-1);
                }
            }
            break;
        }
        case 7:  // acid drip: grows on its timer; its floor mark once
            // value1 is the height of the floor under the drip. The mark is made at once, before
            // the drop itself shows, and the test keeps it from being added again on each polled
            // frame.
            if (!o.state2)
                o.state2 =
                    AddSprite(world, "Animation/drops/di.png", {o.x, o.value1}, {0.5f, 0.6f}, kObjectZ);
            // The drop appears on the 151st polled frame. amount is not cleared: RunObject counts
            // it on to 250, where the drop swells and then falls. The clamp keeps the picture
            // number in 1..5, so index 0 uses picture 1 and index 9 uses picture 5.
            if (++o.amount > 150) {
                const int frame = std::clamp(o.index + 1, 1, 5);
                picture("Animation/drops/tou" + std::to_string(frame) + ".png", {o.x, o.y}, {0.5f, 0.1f},
                        kObjectZ);
            }
            break;
        case 8:  // poison vent: a puff every 151 frames
            // The count runs only while the vent sleeps with the hero near. CallBackGasOver sets
            // it back to 0 when a puff ends, so the 151 frames lie between the end of one puff and
            // the start of the next.
            if (++o.amount <= 150) break;
            GameApp::AudioPlayEffect("MS/Sound/EfGas.mp3");
            // Allows one hurt for the new puff; RunObject sets flag2 when the gas has touched the
            // hero.
            o.flag2 = false;
            o.flag1 = true;
            if (engine::Sprite* gas =
                    AddSprite(world, "Animation/poisongas/1.png", {o.x, o.y}, {0.5f, 0.12f}, 4)) {
                o.state1 = gas;
                const MapObjectRef self = m_pFrontground->RefOf(o);
                common::RunNewAnimation(gas, "Animation/poisongas/", 6, {0, 0, 201, 342}, false, false, 0.1f,
                                        [this, self](engine::Node* n) { CallBackGasOver(n, self); });
            }
            break;
        case 15: {  // key: only the three drawn numbers show
            o.flag1 = true;
            if (!IsDrawnKey(o.index)) break;
            picture("Tile/key.png", {o.x, o.y}, {0, 0}, kObjectZ);
            if (o.state1)
                o.state1->runAction(engine::repeatForever(engine::sequence(
                    engine::moveBy(1, {0, 50}), engine::delayTime(0.3f), engine::moveBy(1, {0, -50}))));
            break;
        }
        case 12:    // man-eating plant
        case 18: {  // fish
            o.flag1 = true;
            // The body was only hidden when the object went to sleep, so it is shown again with
            // its movement and its counters as they were. Only the first waking loads the
            // armature.
            if (o.state3) {
                o.state3->setVisible(true);
                o.state3->resumeSchedulerAndActions();
                break;
            }
            const char* name = o.id == 12 ? "shirenhua" : "js12dz";
            const std::string base = std::string("Monster/") + name;
            engine::armatureData().addFile(base + ".png", base + ".plist", base + ".json");
            engine::RefPtr<engine::Armature> body = engine::Armature::create(name);
            if (!body) break;  // the reader has said which file
            body->setPosition(o.x, o.y);
            if (o.id == 12) {
                body->setAnchorPoint({0.5f, 0.08f});
                world->addChild(body, kObjectZ, -1);
            } else {
                body->setScale(0.7f);
                // Must follow setScale, which sets both axes and would undo the mirroring.
                body->setScaleX(-0.7f);
                body->setAnchorPoint({0.5f, 0.6f});
                world->addChild(body, 3, -1);
                body->animation().playByIndex(0, -1, 30, engine::kLoopForever);
                // value1 and value2 keep the place the fish returns to after each jump, index is
                // the wait in frames before it jumps, and value3 and value4 are its speed in x and
                // y. flag3 means stunned and flag5 means it may still bite in this jump.
                o.value1 = o.x;
                o.value2 = o.y;
                o.index = 100;
                o.value3 = -4;
                o.value4 = 8.8f;
                o.flag3 = false;
                o.flag5 = true;
            }
            o.state3 = body.get();
            break;
        }
        default:  // kind 19 has no picture
            o.flag1 = true;
            break;
    }
}

// --- awake objects, once a frame --------------------------------------------------------------------

namespace {

// The test box of an attack: x from `left` over `width`, y from `bottom` over `height`.
struct AttackBox {
    // BoxOf fills these by position, so changing their order would silently mix up the values.
    float left, width, bottom, height;
};

// A swing starts at the hero and a flame at the attack's own x; both reach out in the facing
// direction. A swing 80 wide with the hero at 300 facing left covers 220..300. Other types are
// centred on the attack's position. Hero place and facing are those of the test, not those of the
// moment the attack began.
AttackBox BoxOf(const AttackingObject& a, float heroX, float heroY, float facing) {
    switch (a.type) {
        case kAttackSwing:
            return {facing < 0 ? heroX - a.width : heroX, a.width, heroY, a.height};
        case kAttackFlame:
            return {facing < 0 ? a.x - a.width : a.x, a.width, a.y, a.height};
        default:
            return {a.x - a.width / 2, a.width, a.y - a.height / 2, a.height};
    }
}

bool Overlaps(const AttackBox& b, float x, float w, float y, float h) {
    return CGameControler::RectInRect(b.left, b.width, x, w) &&
           CGameControler::RectInRect(b.bottom, b.height, y, h);
}

// The hero stands 88 high from heroY up. The left edge is the caller's choice: pickups pass 20
// left of his x with a width of 40, which centres the box on him, while the door passes his x
// itself.
bool HeroBoxTouches(float heroLeft, float heroWidth, float heroY, float x, float w, float y, float h) {
    return CGameControler::RectInRect(heroLeft, heroWidth, x, w) &&
           CGameControler::RectInRect(heroY, 88, y, h);
}

// Particles beside a broken object, gone after `seconds`.
void Splinters(engine::Node* world, const std::string& file, engine::Vec2 at, float seconds) {
    if (!world) return;
    engine::RefPtr<engine::ParticleSystem> p = engine::ParticleSystem::create(file);
    if (!p) return;  // the reader has said which file
    p->setAnchorPoint({0.5f, 0});
    p->setPosition(at);
    world->addChild(p, 3, -1);
    // No field keeps this node, so it has to remove itself once its time is up.
    p->runAction(engine::sequence(engine::delayTime(seconds), engine::removeSelf()));
}

}  // namespace

std::string CGameControler::MapName() const {
    engine::TileMap* map = m_pFrontground ? m_pFrontground->GetTileMap() : nullptr;
    return map ? map->fileName() : std::string("(no map)");
}

// Tells whether an attack may hurt an object of this kind in the current frame. An attack lives
// for many frames but is tested in each of them, so most cases accept a single value of life and
// the attack counts once. Callers have to test blasts themselves before they ask here.
bool CGameControler::AttackCounts(const AttackingObject& a, int kind) const {
    if (a.type == kAttackBlast) return false;  // blasts are tested by distance
    if (a.type != kAttackSwing) return a.life == 10;
    const int f = a.life;
    const int w = m_iSpecialWeapon;
    // A box has no health and breaks at the first hit, so a whole range of frames can count
    // without harm being added twice. The upper end depends on weapon and hero type: weapon 6
    // counts up to 20, weapon 13 up to 16, and hero type 2 counts from 8 to 19 with any weapon.
    if (kind == 1) {
        // Boxes take a swing over the swing's hit window.
        if (f > 20) return false;
        const int heroType = GameApp::s_HeroType;
        return (w == 2 && heroType == 0) || (f < 18 && w == 14 && heroType == 1) ||
               (f >= 8 && f <= 19 && heroType == 2) || w == 6 || (w == 13 && f <= 16);
    }
    // Oil cans and fish take a swing at life 32 as well as at 10, and with weapon 6 or 13 at any
    // life below 32. At life 25 a swing of weapon 6 therefore counts for a can but not for a wall.
    if (kind == 14 || kind == 18) {
        if (f == 32 || (f < 32 && (w == 6 || w == 13))) return true;
    }
    return f == 10;
}

void CGameControler::BreakBox(MapObject& o) {
    GameApp::AudioPlayEffect("MS3/BoxBroken.mp3");
    // flag1 is left set, so the box without its picture counts as used up and does not wake again.
    // The null state1 also ends the attack loop in RunObject, so two hits in one frame break it
    // once.
    RemoveNode(o.state1);
    float x = o.x, y = o.y;
    CreateItem(x, y, o.item, 5);
    Splinters(m_pFrontground->GetWorld(), "Tile/boxBroken.plist",
              {o.x + o.width / 2, o.y + o.height / 2 + 40}, 1);
}

void CGameControler::BreakWall(MapObject& o) {
    GameApp::AudioPlayEffect("MS2/wallbroken.mp3");
    // Clearing flag2 also bars the wall from WakeObject. The zero amount is what MapObjectsBrief
    // reports as its health.
    o.solid = o.flag2 = false;
    o.amount = 0;
    engine::Node* world = m_pFrontground->GetWorld();
    for (int part : {1, 2}) {
        char file[32];
        // Each wall has two splinter files named after its index less one: index 3 uses
        // "Tile/2_1.plist" and "Tile/2_2.plist".
        std::snprintf(file, sizeof file, "Tile/%d_%d.plist", o.index - 1, part);
        Splinters(world, file, {o.x + 80, o.y + 50}, 1.5f);
    }
    RemoveNode(o.state1);
    RemoveNode(o.state2);
}

// Swaps the can's picture for a burning one that the record does not hold. With state1 empty the
// can is no longer run or put to sleep, so the fuse burns down and explodes even if the hero walks
// far away. The depth has to be read before the old picture is removed.
void CGameControler::LightOilcan(MapObject& o) {
    engine::Node* world = m_pFrontground->GetWorld();
    const int z = o.state1 ? o.state1->zOrder() : kObjectZ;
    RemoveNode(o.state1);
    engine::Sprite* can = AddSprite(world, "Animation/oilcan/you1.png", {o.x, o.y}, {0.5f, 0}, z);
    if (!can) return;
    can->setScale(0.8f);
    // Burning 2.4 s, flickering faster and faster, then the explosion.
    engine::RefArray<engine::Action> steps;
    // Each delay plays two frames twice: 4 x 0.3 + 4 x 0.2 + 4 x 0.1 = 2.4 seconds. If the frames
    // cannot be loaded, a plain wait of the same length takes their place, so the explosion still
    // comes on time.
    for (float delay : {0.3f, 0.2f, 0.1f}) {
        engine::RefPtr<engine::Animation> burn =
            common::CreateAnimationFrame("Animation/oilcan/you", 2, {0, 0, 47, 84}, delay);
        for (int i = 0; i < 2; ++i) {
            if (burn)
                steps.push_back(engine::animate(burn));
            else
                steps.push_back(engine::delayTime(2 * delay));
        }
    }
    steps.push_back(engine::callFuncN([this](engine::Node* n) { OilcanBomb(n); }));
    can->runAction(engine::sequence(steps));
}

// Last step of the burning can. The explosion becomes an ordinary entry in the attack list, where
// boxes, walls, fish and other cans find it when they are run, so one can may set off the next.
// The same node then plays the explosion and removes itself.
void CGameControler::OilcanBomb(engine::Node* node) {
    if (!node) return;
    auto blast = std::make_unique<AttackingObject>();
    blast->type = kAttackBlast;
    blast->x = node->position().x;
    blast->y = node->position().y;
    blast->damage = 250;
    blast->hitsLeft = 1;
    blast->alive = true;
    blast->flameLife = -1;
    AddAttack(std::move(blast));
    node->stopAllActions();
    node->setAnchorPoint({0.5f, 0.1f});
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        common::RunNewAnimation(sprite, "Animation/oilcan/", 5, {0, 0, 115, 181}, false, false, 0.1f,
                                [](engine::Node* n) { n->removeFromParent(true); });
    } else {
        node->removeFromParent(true);
    }
}

// The end of an animation finds its record again by its place in the list; a record read again
// or dropped meanwhile (its pictures went with it) is left alone.
MapObject* CGameControler::AnimatedObject(engine::Node* node, MapObjectRef object) {
    MapObject* o = m_pFrontground ? m_pFrontground->Find(object) : nullptr;
    // Comparing the node as well as the record rejects a callback from a picture that the record
    // no longer shows.
    return o && o->state1 == node ? o : nullptr;
}

void CGameControler::CallBackGasOver(engine::Node* node, MapObjectRef object) {
    MapObject* o = AnimatedObject(node, object);
    if (!o) return;
    RemoveNode(o->state1);
    // Back to sleep with the count at 0, so WakeObject starts the pause before the next puff from
    // the beginning.
    o->flag1 = false;
    o->amount = 0;
}

void CGameControler::CallBackDropOver(engine::Node* node, MapObjectRef object) {
    MapObject* o = AnimatedObject(node, object);
    if (!o) return;
    RemoveNode(o->state1);
    // flag2 marked the drop as landed. Clearing it together with flag1 and the count, and putting
    // y back to the start height in value2, begins the next round in WakeObject.
    o->flag1 = o->flag2 = false;
    o->amount = 0;
    o->y = o->value2;
}

bool CGameControler::IsDrawnKey(int number) const {
    // The drawn numbers are 0 on levels without a draw, so a key numbered 0 has to be refused or
    // it would match there.
    return number != 0 &&
           (number == m_iKeyNumbers[0] || number == m_iKeyNumbers[1] || number == m_iKeyNumbers[2]);
}

// The largest number of keys the hero can still reach: those in hand plus the drawn ones not yet
// taken. A key that is awake without a picture counts as taken; a sleeping one still counts. With
// numbers 2, 5 and 7 drawn, key 2 in hand, key 5 on the map and no key 7, the result is 2.
int CGameControler::KeysWithin() const {
    int keys = m_iKeys;
    if (!m_pFrontground) return keys;
    for (const MapObject& o : m_pFrontground->GetMapObjects())
        if (o.id == 15 && IsDrawnKey(o.index) && !(o.flag1 && !o.state1)) ++keys;  // not taken yet
    return keys;
}

void CGameControler::KeyTip() {
    RemoveNode(m_pKeyTip);
}

void CGameControler::CreateInPrisonPlist() {
    // The trap calls this every frame while it hurts. The pointer lets only one effect run at a
    // time; CallBackInPrison clears it after 0.8 + 0.2 = 1 second, and the next call may start
    // another.
    if (m_pPrisonEffect || !m_pFrontground) return;
    engine::RefPtr<engine::ParticleSystem> p = engine::ParticleSystem::create("inPrison.plist");
    if (!p) return;
    p->setAnchorPoint({0.5f, 0.5f});
    p->setPosition(m_fHeroX, m_fHeroY + 80);
    p->setScale(2);
    m_pFrontground->GetWorld()->addChild(p, 4, -1);
    m_pPrisonEffect = p.get();
    p->runAction(engine::sequence(engine::moveBy(0.8f, {0, 60}), engine::delayTime(0.2f),
                                  engine::callFunc([this] { CallBackInPrison(); })));
}

void CGameControler::CallBackInPrison() {
    RemoveNode(m_pPrisonEffect);
}

void CGameControler::DrawKeyNumbers() {
    // Cleared first, so levels up to 48 are left with no drawn key at all. Level 49 draws from
    // 1..5 and higher levels from 1..7.
    for (int& k : m_iKeyNumbers) k = 0;
    if (m_iLevel <= 48) return;
    const int m = m_iLevel == 49 ? 5 : 7;
    // Three different numbers 1..m (m is at least 3, so this ends).
    for (int i = 0; i < 3; ++i) {
        int k = 0;
        do {
            k = 1 + engine::randomMod(m);
        } while ((i > 0 && k == m_iKeyNumbers[0]) || (i > 1 && k == m_iKeyNumbers[1]));
        m_iKeyNumbers[i] = k;
    }
}

// Runs one awake object for one frame; ObjectRun calls it only when the record has a picture or a
// body. The record's general fields mean something different for each kind (index is a cool-down
// for spikes and a wait for the fish). hx and hy keep the hero's place from the start of the call,
// so moving him below does not change the tests that follow.
void CGameControler::RunObject(MapObject& o) {
    engine::Node* world = m_pFrontground->GetWorld();
    const float hx = m_fHeroX, hy = m_fHeroY;
    switch (o.id) {
        case 0: {  // area gate (amount 0) or trigger (amount 1)
            // A trigger of the current area starts the next one; gates arm while monsters are
            // left to kill. Either opens once the count is down to 0.
            if (o.amount == 1 && o.index == m_iArea && std::fabs(hx - o.x) < 300) {
                // Raising m_iArea makes the test above fail from the next frame on, so a trigger
                // fires once. Index 2 with item 5 moves the battle to area 3 with 5 monsters to
                // kill; with item 0 it opens in the same frame.
                o.flag4 = true;
                ++m_iArea;
                m_iNeedKill = o.item;
            } else if (m_iNeedKill > 0) {
                o.flag4 = true;
            }
            // flag4 must be set as well, because a trigger can be awake and closed with nothing
            // left to kill; without it, it would open before the hero had reached it.
            if (m_iNeedKill <= 0 && o.flag4) {
                o.solid = false;
                RemoveNode(o.state1);
                RemoveNode(o.state2);
            }
            break;
        }
        case 1: {  // box
            const int w = m_iSpecialWeapon;
            if (m_iSlot != 1 && (w == 2 || w == 6 || w == 13)) break;
            for (size_t i = 0; i < m_vAttacks.size() && o.state1; ++i) {
                const AttackingObject& a = *m_vAttacks[i];
                bool hit = false;
                if (a.type == kAttackBlast) {
                    const float dx = a.x - o.x, dy = a.y - o.y;
                    // 40000 is 200 squared, which saves the root. A blast 120 away in x and 150 in
                    // y gives 36900 and breaks the box; 150 and 150 give 45000 and do not.
                    hit = dx * dx + dy * dy < 40000;
                } else if (AttackCounts(a, 1)) {
                    hit = Overlaps(BoxOf(a, hx, hy, m_fFacing), o.x, o.width, o.y, o.height + 50);
                }
                if (!hit) continue;
                BreakBox(o);
            }
            break;
        }
        case 2: {  // horizontal platform
            const float step = static_cast<float>(o.direction) * o.value3;
            o.x += step;
            if (o.state1) o.state1->setPositionX(o.x);
            if (hx >= o.x - 10 && hx <= o.x + o.width + 10 && RectInRect(hy, 88, o.y, o.height + 6) &&
                m_iJumps == 0) {
                m_bOnObject = true;
                // The hero is carried by the same step as the platform. He must not be in a jump,
                // or the platform would drag him through the air.
                m_fHeroX += step;
                if (m_fHeroY < o.y + o.height + 6) m_fHeroY -= 4;
            }
            // The direction is set outright and not reversed, so a platform that is still past its
            // limit in the next frame keeps heading back instead of trembling there.
            if (o.x <= o.value1)
                o.direction = 1;
            else if (o.x >= o.value2)
                o.direction = -1;
            break;
        }
        case 3:
        case 6: {  // vertical platform, endless lift
            const float step = static_cast<float>(o.direction) * o.value3;
            if (hx >= o.x && hx <= o.x + o.width) {
                // Height of the hero's feet over the top of the platform. He rides only within 6.8
                // above it; moving him by the platform's own step keeps that distance, and so the
                // ride, going on. A kind 3 platform coming down on him from above pushes him down
                // with it.
                const float above = hy - o.y - o.height;
                if (above > 0 && above <= 6.8f && m_iJumps == 0) {
                    m_bOnObject = true;
                    m_fHeroY += step;
                } else if (o.id == 3 && o.direction == -1 && hy < o.y + o.height && hy + 88 > o.y) {
                    m_fHeroY -= o.value3;
                }
            }
            o.y += step;
            if (o.id == 3) {
                if (o.y <= o.value1)
                    o.direction = 1;
                else if (o.y >= o.value2)
                    o.direction = -1;
            } else if (o.direction * o.y > (o.direction + 1) * 240.0f) {
                // The endless lift wraps around between 0 and 480. Going up (direction 1) it
                // passes 480 and restarts at 240 - 240 = 0; going down (direction -1) it passes 0
                // and restarts at 240 + 240 = 480.
                o.y = 240.0f - o.direction * 240.0f;
            }
            if (o.state1) o.state1->setPositionY(o.y);
            break;
        }
        case 4: {  // crumbling platform
            if (std::fabs(hx - o.x - o.width / 2) < 100 && std::fabs(hy - o.y - o.height) < 20) {
                m_bOnObject = true;
                if (!o.flag2) {
                    o.flag2 = true;
                    if (o.state1) {
                        // Starting 3 to the left makes the shake of 6 points swing evenly about
                        // the platform's true x.
                        o.state1->setPositionX(o.x - 3);
                        o.state1->runAction(engine::repeatForever(
                            engine::sequence(engine::moveBy(0.05f, {6, 0}), engine::moveBy(0.05f, {-6, 0}))));
                    }
                }
            }
            if (!o.flag2) break;
            // Counts the frames since the first step on it and stops at 16. The shaking ends at
            // 15; from 16 on the platform falls 15 points a frame and is no longer solid, whether
            // or not the hero is still on it.
            if (o.index < 16) ++o.index;
            if (o.index == 15 && o.state1) o.state1->stopAllActions();
            if (o.index >= 16) {
                o.y -= 15;
                o.solid = false;
                if (o.state1) o.state1->setPositionY(o.y);
                if (o.y < -250 - o.height) RemoveNode(o.state1);
            }
            break;
        }
        case 5:  // spikes
            if (o.index > 0) --o.index;
            if (std::fabs(hx - o.x - o.width / 2) < o.width / 2 + 20 &&
                std::fabs(hy - o.y - o.height / 2) < o.height / 2) {
                // The slowing applies on every frame in the spikes, but the hurt waits until index
                // has run down, 50 frames after the last one.
                m_iSpeedDiv = 2;
                if (o.index == 0) {
                    BeAttack(10, 0);
                    m_bHurtByObject = true;
                    o.index = 50;
                }
            }
            break;
        case 7:  // acid drip
            // Set once the drop has landed: the splash is playing, and CallBackDropOver will start
            // the next round.
            if (o.flag2) break;
            if (o.amount < 250) {
                // Reaches 250 exactly once in a round, so sound and swelling start once; the fall
                // begins in the next frame.
                if (++o.amount == 250) {
                    GameApp::AudioPlayEffect("MS/Sound/EfDrops.mp3");
                    if (auto* s = dynamic_cast<engine::Sprite*>(o.state1))
                        common::RunNewAnimation(s, "Animation/drops/a", 5, {}, false, false, 0.3f);
                }
                break;
            }
            o.y -= 8;
            if (o.state1) o.state1->setPositionY(o.y);
            if (std::fabs(o.x - hx) < 20 && hy < o.y && o.y < hy + 88) {
                RemoveNode(o.state1);
                // Same reset as in CallBackDropOver, done at once since a drop that hits the hero
                // has no splash.
                o.flag1 = false;
                o.amount = 0;
                o.y = o.value2;
                BeAttack(10, 0);
                m_bHurtByObject = true;
            } else if (o.y < o.value1) {
                // A step of 8 can overshoot the floor: with the floor at 100, a drop at 103 goes
                // to 95 and is put back to 100 before it splashes.
                o.y = o.value1;
                o.flag2 = true;
                if (auto* s = dynamic_cast<engine::Sprite*>(o.state1)) {
                    s->stopAllActions();
                    s->setPositionY(o.y);
                    const MapObjectRef self = m_pFrontground->RefOf(o);
                    common::RunNewAnimation(s, "Animation/drops/b", 6, {}, false, false, 0.05f,
                                            [this, self](engine::Node* n) { CallBackDropOver(n, self); });
                }
            } else if (o.y < -10) {
                // Reached only where the floor height lies below -10; such a drop ends without a
                // splash.
                RemoveNode(o.state1);
                o.flag1 = o.flag2 = false;
                o.amount = 0;
                o.y = o.value2;
            }
            break;
        case 8:  // poison vent: hurts once a puff
            if (!o.flag2 && std::fabs(hx - o.x) < 70 && RectInRect(hy, 88, o.y, 270)) {
                o.flag2 = true;
                BeAttack(10, 0);
                m_bHurtByObject = true;
            }
            break;
        case 9:  // barricade: only monsters harm it
            o.amount = 0;
            if (o.value1 > 0) {
                // value1 is the barricade's health, and half of it is the percentage shown: 120
                // gives 60, and 200 or more gives a full bar.
                if (o.state2 && !o.state2->children().empty())
                    if (auto* bar = dynamic_cast<engine::ProgressBar*>(o.state2->children().front().get()))
                        bar->setPercentage(std::min(100.0f, o.value1 * 0.5f));
                break;
            }
            GameApp::AudioPlayEffect("MS2/wallbroken.mp3");
            // Runs once, because without a picture the barricade is not run again.
            o.solid = false;
            Splinters(world, "Tile/a5_1.plist", {o.x + o.width / 2, o.y}, 1.5f);
            Splinters(world, "Tile/a5_2.plist", {o.x + o.width / 2, o.y}, 1.5f);
            RemoveNode(o.state1);
            RemoveNode(o.state2);
            break;
        case 10: {  // destructible wall: gun shots wear it down, any blast left of it breaks it
            // The loop has no step of its own: i moves on only when the attack stays in the list,
            // since RemoveAttack(i) brings the next one to the same place. It ends early when the
            // wall breaks and state1 becomes null.
            for (size_t i = 0; i < m_vAttacks.size() && o.state1;) {
                AttackingObject& a = *m_vAttacks[i];
                if (a.type == kAttackBlast) {
                    if (a.x < o.x + 200) BreakWall(o);
                    ++i;
                    continue;
                }
                if (!AttackCounts(a, 10) ||
                    !Overlaps(BoxOf(a, hx, hy, m_fFacing), o.x, o.width, o.y, o.height + 50)) {
                    ++i;
                    continue;
                }
                if (a.type == kAttackShot) {
                    o.amount -= a.damage;
                    if (o.amount < 1) {
                        BreakWall(o);
                    } else {
                        // A shot may arrive while the last shake is still running. Stopping it and
                        // going back to o.x keeps the wall from drifting; the moves below add up
                        // to 0, so a full shake ends where it began.
                        o.state1->stopAllActions();
                        o.state1->setPositionX(o.x);
                        engine::RefArray<engine::Action> shake;
                        for (float d : {-3.0f, 6.0f, -6.0f, 6.0f, -6.0f, 6.0f, -3.0f})
                            shake.push_back(engine::moveBy(0.05f, {d, 0}));
                        o.state1->runAction(engine::sequence(shake));
                        for (const auto& child : o.state1->children())
                            for (const auto& inner : child->children())
                                if (auto* bar = dynamic_cast<engine::ProgressBar*>(inner.get()))
                                    bar->setPercentage(std::min(100, o.amount / 2));
                    }
                }
                RemoveAttack(i);  // whatever it was, the wall stops it
            }
            break;
        }
        case 11: {  // sinking platform
            const float above = hy - o.y - o.height;
            if (!o.flag2) {
                if (std::fabs(hx - o.x - o.width / 2) < 100 && above > 0 && above < 5) {
                    m_bOnObject = true;
                    o.flag2 = true;
                }
                break;
            }
            // amount is the height at which the platform comes to rest. The step is cut to what is
            // left, so from 103 to a rest height of 100 it sinks 3 and stops exactly there.
            if (o.y > o.amount) {
                const float step = std::min(5.0f, o.y - static_cast<float>(o.amount));
                o.y -= step;
                if (o.state1) o.state1->setPositionY(o.y);
                if (std::fabs(hx - o.x - o.width / 2) < 100 && above > 0 && above <= 0.8f && m_iJumps == 0) {
                    m_bOnObject = true;
                    m_fHeroY -= step;
                }
            }
            break;
        }
        case 12: {  // man-eating plant: bites when the hero comes near, then rests
            auto* body = dynamic_cast<engine::Armature*>(o.state3);
            // item is the plant's clock: 0 is ready, below 0 a bite is under way, above 0 it
            // rests. A bite starts at -1, can hurt only at -30 (29 frames later), and at -85 turns
            // into a rest of 100 frames. With the hero staying near, a new bite starts every 184
            // frames.
            if (o.item > 0)
                --o.item;
            else if (o.item < 0)
                --o.item;
            if (std::fabs(hx - o.x) < 100 && o.item == 0) {
                o.item = -1;
                if (body) body->animation().playByIndex(0, -1, 80, engine::kLoopFromFile);
            }
            if (o.item < 0) {
                if (body) body->setScaleX(o.x > hx ? -1.0f : 1.0f);
                // Compares the middle of the hero, 44 above his feet, with a point 40 above the
                // plant's base.
                if (o.item == -30 && std::fabs(hx - o.x) < 100 && std::fabs((hy + 44) - (o.y + 40)) < 80) {
                    BeAttack(20, 0);
                    m_bHurtByObject = true;
                }
                if (o.item == -85) o.item = 100;
            }
            break;
        }
        case 18: {  // fish: waits under water, jumps, bites once a jump; hits stun it
            auto* body = dynamic_cast<engine::Armature*>(o.state3);
            // Puts the fish back home for its next jump. Starting at 8.8 and losing 0.2 a frame,
            // it climbs about 198 points in 44 frames and is back at its starting height after
            // about 89, some 445 points to the left.
            auto reset = [&](int wait) {
                o.x = o.value1;
                o.y = o.value2;
                o.index = wait;
                o.value3 = -5;
                o.value4 = 8.8f;
                o.flag5 = true;
            };
            if (o.flag3) {
                // A stunned fish hangs where it was hit until item runs out, then goes home and
                // waits 1000 frames, against 300 after an undisturbed jump.
                if (--o.item < 1) {
                    o.flag3 = false;
                    if (body) body->animation().playByIndex(0, -1, 30, engine::kLoopForever);
                    reset(1000);
                }
            } else if (o.index >= 1) {
                --o.index;
            } else {
                o.x += o.value3;
                o.y += o.value4;
                o.value4 -= 0.2f;
                // The fish bites and can be hit only at height 0 or above; below that the jump is
                // over. Its home must not lie lower than one first step of 8.8 under 0, or each
                // jump would end at once.
                if (o.y >= 0) {
                    if (o.flag5 && std::fabs(hx - o.x) < 50 && std::fabs((hy + 44) - (o.y + 35)) < 70) {
                        BeAttack(20, 0);
                        m_bHurtByObject = true;
                        o.flag5 = false;
                    }
                    for (const auto& p : m_vAttacks) {
                        const AttackingObject& a = *p;
                        int stun = 0;
                        if (a.type == kAttackBlast) {
                            const float dx = a.x - o.x, dy = a.y - (o.y + o.height / 2);
                            // The reach of 200 is widened by half the fish's width and height: for
                            // 60 by 40 the limit is 40000 + 900 + 400 = 41300, about 203 points.
                            if (dx * dx + dy * dy < 40000 + o.width * o.width / 4 + o.height * o.height / 4)
                                stun = 20;
                        } else if (AttackCounts(a, 18) &&
                                   Overlaps(BoxOf(a, hx, hy, m_fFacing), o.x - o.width / 2, o.width,
                                            o.y - o.height / 2, o.height)) {
                            stun = 30;
                        }
                        if (stun == 0) continue;
                        o.item = stun;
                        o.flag3 = true;
                        if (body) body->animation().playByIndex(1, -1, 30, engine::kLoopFromFile);
                        break;
                    }
                } else {
                    reset(300);
                }
            }
            if (body) body->setPosition(o.x, o.y);
            break;
        }
        case 13: {  // sinking trap
            const float above = hy - o.y - o.height;
            if (std::fabs(hx - o.x - o.width / 2) < 100 && above > 0 && above < 5) {
                m_bOnObject = true;
                // value1 is how far the trap has sunk, from 0 to 40. Hero and trap go down by the
                // same point a frame, so he stays within the narrow band that counts as standing
                // on it.
                if (o.value1 < 40) {
                    o.value1 += 1;
                    o.y -= 1;
                    m_fHeroY -= 1;
                }
                if (o.value1 > 25) {
                    m_bHurtByObject = true;
                    // index runs through 0..9, so one health point is lost every 10 frames once
                    // the trap is more than 25 deep.
                    if (o.index == 0) --m_iHp;
                    CreateInPrisonPlist();
                    o.index = (o.index + 1) % 10;
                }
            } else if (o.value1 > 0) {
                // Without the hero the trap rises a point a frame until value1 is 0, which brings
                // y back to where it started.
                o.value1 -= 1;
                o.y += 1;
            }
            if (o.state1) o.state1->setPositionY(o.y);
            break;
        }
        case 14: {  // oil can
            // flag2 means not yet lit. It ends the loop with the first hit, so further attacks in
            // the same frame are neither tested nor used up.
            for (size_t i = 0; i < m_vAttacks.size() && o.state1 && o.flag2;) {
                const AttackingObject& a = *m_vAttacks[i];
                bool lit = false;
                bool consumed = false;
                if (a.type == kAttackBlast) {
                    const float dx = a.x - o.x, dy = a.y - (o.y + o.height / 2);
                    lit = dx * dx + dy * dy < 40000 + o.width * o.width / 4 + o.height * o.height / 4;
                } else if (AttackCounts(a, 14)) {
                    lit =
                        Overlaps(BoxOf(a, hx, hy, m_fFacing), o.x - o.width / 2, o.width, o.y, o.height + 50);
                    // Only a shot or an attack of type 2 that has a node and does not pierce is
                    // used up by the can. Swings, flames and blasts go on to other targets.
                    consumed = lit && (a.type == kAttackShot || a.type == 2) && a.node &&
                               !weapons::Pierces(a.weapon);
                }
                if (lit) {
                    o.flag2 = false;  // lit: it burns once
                    LightOilcan(o);
                }
                if (consumed)
                    RemoveAttack(i);
                else
                    ++i;
            }
            break;
        }
        case 15:  // key
            // The test uses the record's place, not the picture's, so the key's floating up and
            // down does not change where it can be taken.
            if (o.state1 && HeroBoxTouches(hx - 20, 40, hy, o.x + 30, o.width, o.y + 20, o.height)) {
                ++m_iKeys;
                GameApp::AudioPlayEffect("MS2/getKey.mp3");
                if (engine::RefPtr<engine::Sprite> shown = engine::Sprite::create("Tile/key.png")) {
                    shown->setPosition(400, 240);
                    shown->setScale(3);
                    addChild(shown, 9, -1);
                    // m_iKeys is already raised, so the first key flies to x 30, the second to 60
                    // and the third to 90.
                    shown->runAction(
                        engine::spawn(engine::scaleTo(1, 0.5f), engine::moveTo(1, {m_iKeys * 30.0f, 300})));
                }
                RemoveNode(o.state1);
            }
            break;
        case 16:  // door
            if (!o.solid || !HeroBoxTouches(hx, 40, hy, o.x, o.width, o.y, o.height)) break;
            if (m_iKeys == 3) {
                GameApp::AudioPlayEffect("MS2/opendoor.mp3");
                // Read before the closed door's picture is removed, since the open one is placed
                // from it.
                const engine::Vec2 at = o.state1 ? o.state1->position() : engine::Vec2{o.x, o.y};
                RemoveNode(o.state1);
                if (engine::Sprite* open = AddSprite(world, "Tile/men2.png", {at.x + 100, at.y}, {0, 0}, 4)) {
                    open->setScaleX(-1);
                    o.state1 = open;
                }
                o.solid = false;
            } else {
                if (!m_pKeyTip) {
                    if (engine::RefPtr<engine::Sprite> tip = engine::Sprite::create("Tile/keytip.png")) {
                        tip->setPosition(400, 240);
                        addChild(tip, 18, -1);
                        m_pKeyTip = tip.get();
                    }
                }
                if (m_pKeyTip) {
                    // Started afresh on every frame the hero touches the door, so the tip stays
                    // fully visible while he stands there; after he leaves it waits a second,
                    // fades for another and is removed.
                    m_pKeyTip->stopAllActions();
                    m_pKeyTip->setOpacity(255);
                    m_pKeyTip->runAction(engine::sequence(engine::delayTime(1), engine::fadeOut(1),
                                                          engine::callFunc([this] { KeyTip(); })));
                }
            }
            break;
        case 17:  // collectible
            if (o.state1 && HeroBoxTouches(hx - 20, 40, hy, o.x, o.width, o.y, o.height)) {
                if (InLevelTable(m_iLevel)) GameApp::s_LevelKey[m_iLevel] = 1;
                GameApp::AudioPlayEffect("MS2/getKey.mp3");
                if (engine::RefPtr<engine::Sprite> shown = engine::Sprite::create("Tile/xun.png")) {
                    shown->setPosition(400, 240);
                    shown->setScale(2);
                    addChild(shown, 9, -1);
                    shown->runAction(engine::spawn(engine::scaleTo(1, 0.2f), engine::moveTo(1, {30, 300})));
                }
                RemoveNode(o.state1);
            }
            break;
        case 20:  // weapon pickup: the gun goes into the gun slot
            if (o.state1 && HeroBoxTouches(hx - 20, 40, hy, o.x, o.width, o.y, o.height)) {
                GameApp::s_WeaponUse[1] = o.index;
                RemoveNode(o.state1);
                RemoveNode(o.state2);
                ShowWqGift(2);  // the weapon gift with its try button (the gift offers)
            }
            break;
        default:
            break;
    }
}

nlohmann::json CGameControler::MapObjectsBrief(bool onScreenOnly) const {
    nlohmann::json list = nlohmann::json::array();
    if (!m_pFrontground) return list;
    // (The screen as the camera shows it, with a margin for pictures that reach into it.)
    const float left = m_fHeroX - m_fScreenX - kBriefMargin, right = left + 800 + 2 * kBriefMargin;
    for (const MapObject& o : m_pFrontground->GetMapObjects()) {
        // Only x is compared. With the hero at 1000 and 400 on the screen, the camera's left edge
        // is 600, and objects that reach into 500..1500 are listed.
        if (onScreenOnly && (o.x + o.width < left || o.x > right)) continue;
        const bool shown = o.state1 || o.state3;
        const char* state = "asleep";
        // The first match wins, so the order matters. An opened gate and a lit can are awake
        // without a picture and would otherwise fall through to the last branch and be called
        // inert.
        if (o.id < 0 || o.id > kLastKind)
            state = "inert";
        else if (o.id == 0 && !o.solid && o.flag3)
            state = "open";
        else if (o.id == 16 && !o.solid)
            state = o.state1 ? "open" : "inert";
        else if (o.id == 14 && o.flag1 && !o.flag2)
            state = "lit";
        else if (o.flag1 && shown)
            state = "awake";
        else if (o.flag1) {
            // Awake without a picture: used up (broken, picked up, fallen) or never meant to show.
            switch (o.id) {
                case 15:
                    // A drawn key without its picture has been taken; one that was not drawn was
                    // never shown.
                    state = IsDrawnKey(o.index) ? "gone" : "inert";
                    break;
                case 1:
                case 4:
                case 9:
                case 10:
                case 17:
                case 20:
                    state = "gone";
                    break;
                default:
                    state = "inert";
                    break;
            }
        }
        nlohmann::json j = {{"kind", o.id}, {"x", o.x}, {"y", o.y}, {"state", state}};
        if (o.id == 9) j["hp"] = o.value1;
        if (o.id == 10) j["hp"] = o.amount;
        list.push_back(std::move(j));
    }
    return list;
}

nlohmann::json CGameControler::MapObjectsJson() const {
    nlohmann::json list = nlohmann::json::array();
    if (!m_pFrontground) return list;
    for (const MapObject& o : m_pFrontground->GetMapObjects()) {
        // Raw field values for a full dump. "shown" looks at state1 alone, so plants and fish,
        // whose body is in state3, give false here even when MapObjectsBrief calls them awake.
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
    // The count is raised before the test, so the first point goes on the 10th frame in the prison
    // and not on the first.
    if (++m_iPrisonFrames % 10 == 0) --m_iHp;
}
