// The controller's weapon stages: the two weapon slots, shots and the flame, clips and reloads, the
// gun-switch panel, grenades, and the parabola of thrown things.
#include "game/battle/weapons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/data/items_configs.h"
#include "game/menus/achievements.h"
#include "game/ui/common.h"
#include "game/ui/system_message.h"

namespace weapons {

namespace {

// Fills the rows of ids that are not guns. Gun() answers null for those ids before it reads the
// table, so these values are not handed out through it.
constexpr GunSpec kNoGun{};
// Muzzle x, muzzle y, speed factor, muzzle-fire movement, firing action, by gun id.
constexpr GunSpec kGuns[kWeaponIds] = {
    kNoGun,                 // 0 heal box
    kNoGun,                 // 1 grenade
    kNoGun,                 // 2 special
    {70, 59, 1, 6, 44},     // 3
    {80, 54, 2.5f, 5, 43},  // 4
    {90, 55, 2, 4, 43},     // 5
    kNoGun,                 // 6 special
    {80, 56, 1.5f, 0, 43},  // 7
    {65, 45, 3, 9, 44},     // 8
    {90, 55, 2, 1, 6},      // 9
    {90, 30, 3, 3, 43},     // 10
    {80, 55, 2, 7, 6},      // 11
    {70, 30, 1.5f, -1, 6},  // 12 flame gun
    kNoGun,                 // 13 special
    kNoGun,                 // 14 special
    kNoGun,                 // 15 special
    {70, 35, 3, 8, 44},     // 16
    {65, 62, 1.5f, 8, 44},  // 17
    {75, 50, 4, 8, 44},     // 18
    {65, 65, 1, 8, 44},     // 19
    {75, 50, 2, 8, 44},     // 20
    {80, 52, 1.5f, 8, 44},  // 21
    kNoGun,                 // 22 invincibility
};
// Indexed by weapon id like kGuns, so the order of the entries matters: id 5 gives item 1016.
// OkCallBack uses it to find the gun's shop entry.
constexpr int kItemIds[kWeaponIds] = {1010, 1009, 1004, 1001, 1012, 1016, 1005, 1013, 1019, 1015, 1021, 1014,
                                      1020, 1006, 1007, 1008, 1018, 1002, 1017, 1003, 1023, 1022, 1011};

}  // namespace

// These ranges must match the filled rows of kGuns. Ids that are negative or too large also fail,
// which lets callers use this as the bounds check before they index the clip, round and level
// tables.
bool IsGun(int w) {
    return (w >= 3 && w <= 5) || (w >= 7 && w <= 12) || (w >= 16 && w <= 21);
}

bool IsSpecial(int w) {
    return w == 2 || w == 6 || w == 13 || w == 14 || w == 15;
}

// Null means the id is not a gun, and callers have to test for it. Otherwise the pointer goes into
// the constant table, so it stays valid and nobody frees it.
const GunSpec* Gun(int w) {
    return IsGun(w) ? &kGuns[w] : nullptr;
}

// Here this only picks a layout: guns that pass are drawn at scale 0.4 in the switch panel and at
// x 340 in the weapon display, the other three at 0.5 and 350.
bool CheckGun(int w) {
    return w != 3 && w != 17 && w != 19;
}

bool NoShells(int w) {
    return w == 10 || w == 12 || w == 16 || w == 17;
}

bool Pierces(int w) {
    return w == 9 || w == 16;
}

bool Bursts(int w) {
    return w == 9 || w == 20 || w == 21;
}

// Gives 0 for an id outside the table instead of reading past its end.
int ItemId(int w) {
    return w >= 0 && w < kWeaponIds ? kItemIds[w] : 0;
}

}  // namespace weapons

nlohmann::json AttackToJson(const AttackingObject& a) {
    return {{"weapon", a.weapon},
            {"type", a.type},
            {"x", a.x},
            {"y", a.y},
            {"vx", a.vx},
            {"vy", a.vy},
            {"life", a.life},
            {"flameLife", a.flameLife},
            {"serial", a.serial},
            {"alive", a.alive},
            {"hitsLeft", a.hitsLeft}};
}

namespace {

constexpr float kPi = 3.14159265358979f;
// Shots, puffs and casings on the map carry -1 as well, so the frame cannot be found by its tag.
// It is reached through m_pReloadFrame.
constexpr int kReloadFrameTag = -1;
constexpr int kWeaponPictureTag = 1000;
constexpr int kWeaponDisplayTag = 1001;
constexpr int kFullBulletBoxTag = 99999;
constexpr int kSwitchPanelZ = 30;
constexpr float kReloadSeconds = 2;
// Distance a shot covers in one AttackRun call before the gun's factor. Gun 18, with factor 4,
// sends its shots 40 a step on a level aim.
constexpr float kShotSpeed = 10;

// Null without a map layer. Callers then leave out the sprites but may still create the attack
// objects.
engine::Node* World(CFrontground* front) {
    return front ? front->GetWorld() : nullptr;
}

// The lift of the muzzle over the standing pose: jumping or falling fast, walking, standing.
float MuzzleLift(const CGameControler& c, float walking) {
    // The airborne test comes first, so a hero who jumps with a direction held gets 12 and not the
    // walking value.
    if (c.m_iJumps > 0 || c.m_fVy < -4) return 12;
    if (c.m_pMoveKeys[0] != 0 || c.m_pMoveKeys[1] != 0) return walking;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The two slots
// ---------------------------------------------------------------------------------------------------

bool CGameControler::IsOwnWeapon(int w) {
    // Asks only whether the id is a gun. Whether the player has it is answered by InOwnWeapon.
    return weapons::IsGun(w);
}

bool CGameControler::InOwnWeapon(int w) {
    return w >= 0 && w < kWeaponIds && GameApp::s_WeaponOwn[w] == 1;
}

bool CGameControler::CheckGun(int w) {
    return weapons::CheckGun(w);
}

// Loads both slots from the saved choice, derives their values, then brings the hero and the
// labels in line. The two weapon ids must be set before SetupGunSlot, which reads them both.
void CGameControler::SetupWeapons() {
    // The special slot takes the bag's special weapon, which is also the one in use.
    m_iSpecialWeapon = GameApp::s_WeaponEquip[0];
    GameApp::s_WeaponUse[0] = GameApp::s_WeaponEquip[0];
    m_iGunWeapon = GameApp::s_WeaponUse[1];
    m_fAttackWidth[0] = 300;
    m_fAttackHeight[0] = 60;
    SetupGunSlot();
    if (weapons::IsGun(m_iGunWeapon))
        m_iClipLeft = std::clamp(GameApp::ClipNum[m_iGunWeapon] - UseNum[m_iGunWeapon], 0,
                                 GameApp::ClipNum[m_iGunWeapon]);
    if (m_pHero) {
        m_pHero->ChangeWeapon(m_iSlot == 0 ? m_iSpecialWeapon : m_iGunWeapon);
        m_pHero->RunAction(1);
        m_pHero->HeroAim(0, m_fFacing);
    }
    ShowBulletNum();
}

// Derives the cached values of both slots from the two weapon ids. It has to run again after
// m_iGunWeapon changes, or shots would keep the previous gun's damage, muzzle and picture.
void CGameControler::SetupGunSlot() {
    m_iWeaponDamage[0] = GameApp::WeaponDamage(m_iSpecialWeapon);
    m_iWeaponSpeed[0] = GameApp::WeaponSpeed(m_iSpecialWeapon);
    m_iWeaponDamage[1] = GameApp::WeaponDamage(m_iGunWeapon);
    m_iWeaponSpeed[1] = GameApp::WeaponSpeed(m_iGunWeapon);
    const weapons::GunSpec* gun = weapons::Gun(m_iGunWeapon);
    const bool flame = m_iGunWeapon == weapons::kFlameGun;
    m_fAttackWidth[1] = flame ? 300 : 20;
    m_fAttackHeight[1] = flame ? 120 : 5;
    // Stays empty for the flame gun and for an id that is not a gun. MakeShot takes an empty name
    // to mean that the shot gets no sprite.
    m_sShotImage = gun && !flame ? "bullet/" + std::to_string(m_iGunWeapon) + "/3.png" : std::string();
    m_fMuzzleX = gun ? gun->muzzleX : 0;
    m_fMuzzleY = gun ? gun->muzzleY : 0;
    m_iFireMovement = gun ? gun->fireMovement : -1;
    m_iFireAction = gun ? gun->fireAction : 44;
    m_bFlameGun = flame;
    m_bNoShells = weapons::NoShells(m_iGunWeapon);
}

// Gun 3 has endless rounds at any level, the other guns from the top weapon level on. The IsGun
// test must come before the level table is indexed.
bool CGameControler::GunIsEndless() const {
    if (m_iGunWeapon == 3) return true;
    return weapons::IsGun(m_iGunWeapon) && GameApp::s_WeaponLevel[m_iGunWeapon] >= GameApp::kMaxWeaponLevel;
}

// ---------------------------------------------------------------------------------------------------
// Attacks
// ---------------------------------------------------------------------------------------------------

AttackingObject* CGameControler::AddAttack(std::unique_ptr<AttackingObject> attack) {
    // The list takes ownership and the attack gets a serial of its own. The returned pointer stays
    // good while the list grows, since only the unique_ptrs move, but it dies when RemoveAttack
    // drops the entry.
    attack->serial = ++m_iAttackSerial;
    m_vAttacks.push_back(std::move(attack));
    ++m_iAttackGeneration;
    return m_vAttacks.back().get();
}

void CGameControler::RemoveAttack(size_t index) {
    // An index past the end is ignored.
    if (index >= m_vAttacks.size()) return;
    AttackingObject* a = m_vAttacks[index].get();
    // m_pFlame points into this list without owning the entry. Left set, it would send the next
    // CreateAttack to refresh a flame that has been destroyed.
    if (a == m_pFlame) m_pFlame = nullptr;
    for (engine::Node* n : {a->node.get(), a->trail.get()}) {
        if (!n) continue;
        n->stopAllActions();
        n->removeFromParent(true);
    }
    // Later entries move down by one, so a loop that removes while walking forward must not
    // advance its index after a removal.
    m_vAttacks.erase(m_vAttacks.begin() + static_cast<std::ptrdiff_t>(index));
    ++m_iAttackGeneration;
}

// Takes entries from the back, so nothing has to shift, and goes through RemoveAttack so that the
// sprites leave the map with their attacks.
void CGameControler::ClearAttacks() {
    while (!m_vAttacks.empty()) RemoveAttack(m_vAttacks.size() - 1);
    m_pFlame = nullptr;
}

// Builds one shot flying at the given angle in radians and adds it to the list. The shot exists
// even without a map or a picture, in which case its node stays empty, so callers must test the
// node before they move it.
AttackingObject* CGameControler::MakeShot(float x, float y, float angle, engine::Node* world) {
    auto shot = std::make_unique<AttackingObject>();
    const weapons::GunSpec* gun = weapons::Gun(m_iGunWeapon);
    shot->type = kAttackShot;
    shot->weapon = m_iGunWeapon;
    shot->width = m_fAttackWidth[1];
    shot->height = m_fAttackHeight[1];
    shot->damage = m_iWeaponDamage[1];
    shot->life = 10;
    shot->flameLife = 20;
    shot->speed = kShotSpeed;
    shot->angle = angle;
    shot->direction = m_fFacing < 0 ? -1 : 1;
    shot->x = x;
    shot->y = y;
    // The gun's factor stretches only the horizontal part. Gun 4, with factor 2.5, aimed 30
    // degrees up to the right gets vx 10 * 0.866 * 2.5 = 21.65 and vy 5. Facing left turns the
    // sign of vx only.
    shot->vx = kShotSpeed * std::cos(angle) * m_fFacing * (gun ? gun->factor : 1);
    shot->vy = kShotSpeed * std::sin(angle);
    if (world && !m_sShotImage.empty()) {
        if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create(m_sShotImage)) {
            s->setAnchorPoint({0.05f, 0.5f});
            s->setScaleX(m_fFacing);
            // Converts radians back to degrees. The sign follows the facing because scaleX has
            // already mirrored the picture.
            s->setRotation(-angle * m_fFacing * 180 / kPi);
            s->setPosition(x, y);
            world->addChild(s, 3, -1);
            shot->node = s;
        }
    }
    return AddAttack(std::move(shot));
}

// One firing attempt for the slot in use. The special slot hands over to SwingSpecial; the gun
// slot first settles the clip, then either feeds the flame or sends out the main shot with the
// gun's extras. An attempt that cannot fire returns early.
void CGameControler::CreateAttack() {
    // 1. Nothing during a knock-back, a cool-down or a stopped clock.
    const int slot = m_iSlot == 0 ? 0 : 1;
    // A reference, so the later assignments to cool set the cool-down of this slot and leave the
    // other slot's alone.
    int& cool = m_iAttackCool[slot];
    if (cool == -1) {
        cool = 0;  // only the auto-aim mark
        return;
    }
    if (m_iKnockBack > 0 || cool > 0 || m_bClockStopped) return;
    engine::Node* world = World(m_pFrontground);
    const float f = m_fFacing;

    if (slot == 0) {
        SwingSpecial(world);
        // One press of the special button is one swing.
        if (m_bSwingRequested) {
            m_bSwingRequested = false;
            m_bFiring = false;
        }
        return;
    }

    // 2. The gun: an unknown gun is never fired.
    const weapons::GunSpec* gun = weapons::Gun(m_iGunWeapon);
    if (!gun) {
        if (!m_bUnknownGunLogged) {
            engine::log("battle: weapon %d in the gun slot is not a gun; it does not fire", m_iGunWeapon);
            m_bUnknownGunLogged = true;
        }
        return;
    }
    if (m_bReloading) return;
    if (m_iClipLeft <= 0 && GunIsEndless()) {
        // Endless ammunition: the clip is full again the moment it empties, without a reload.
        m_iClipLeft = GameApp::ClipNum[m_iGunWeapon];
        m_iShotCount = 0;
        UseNum[m_iGunWeapon] = 0;
    }
    // One round pays for the whole volley, since the extra shots further down do not touch the
    // clip. Gun 5 sends five shots for a single round.
    if (m_iClipLeft > 0) {
        --m_iClipLeft;
        ++m_iShotCount;
        m_bNoGun = false;  // a gunless victory is no longer possible
    } else {
        // The clip is empty. BulletCheck starts a reload when rounds remain and sets m_bReloading;
        // the code below uses that flag to tell a reload from a gun that has run dry.
        BulletCheck();
        // UseNum remembers how much of a clip was used, and that clip is now gone.
        if (UseNum[m_iGunWeapon] > 0) {
            UseNum[m_iGunWeapon] = 0;
            m_iShotCount = 0;
        }
        const bool tutorial = m_iLevelType == 10;
        // On level type 10, gun 5 gets a full clip straight away, without a reload and without the
        // purchase box.
        if (tutorial && m_iGunWeapon == 5 && !m_bReloading) m_iClipLeft = GameApp::ClipNum[5];
        // No rounds left and no reload running. A gun from the bag gets the offer to buy rounds,
        // while a gun that is only in use for this level gets the weapon gift.
        if (!m_bReloading && !tutorial && GameApp::s_BulletNum[m_iGunWeapon] < 1) {
            GameApp::s_BulletNum[m_iGunWeapon] = 0;
            const bool equipped =
                std::find(std::begin(GameApp::s_WeaponEquip), std::end(GameApp::s_WeaponEquip),
                          m_iGunWeapon) != std::end(GameApp::s_WeaponEquip);
            if (equipped)
                GetFullBullet();
            else
                ShowLentGunGift();
        }
        if (!m_bReloading) {
            // Puts a gap between dry clicks; without it the sound would start again on each
            // attempt while the button is held.
            cool = 10;
            GameApp::AudioPlayEffect("MS4/noBullet.mp3");
        }
        return;
    }

    const float lift = MuzzleLift(*this, 11);
    // 3. The flame gun: one live flame, kept alive while the button is held.
    if (m_bFlameGun || m_iGunWeapon == weapons::kFlameGun) {
        const float x = m_fHeroX + m_fMuzzleX * f;
        const float y = m_fHeroY + m_fMuzzleY + lift;
        // There is at most one flame. The first attempt creates it, and later ones only feed it.
        if (!m_pFlame) {
            auto flame = std::make_unique<AttackingObject>();
            flame->type = kAttackFlame;
            flame->weapon = m_iGunWeapon;
            flame->width = 300;
            flame->height = 90;
            flame->damage = m_iWeaponDamage[1];
            flame->life = 10;
            flame->flameLife = 10;
            flame->direction = f < 0 ? -1 : 1;
            flame->x = x;
            flame->y = y;
            if (world) {
                engine::RefPtr<engine::Sprite> s =
                    common::CreateAnimation("Animation/fire/1.png", {x, y}, {0.02f, 0.14f}, "Animation/fire/",
                                            5, {}, true, false, 0.1f);
                s->setScaleX(f);
                world->addChild(s, 3, -1);
                flame->node = s;
            }
            m_pFlame = AddAttack(std::move(flame));
        } else {
            // AttackRun counts flameLife down, so setting it back to 10 keeps the flame burning
            // while firing goes on. The new serial marks it as a fresh attack, as if it had just
            // been added.
            m_pFlame->flameLife = 10;
            m_pFlame->serial = ++m_iAttackSerial;
        }
        GameApp::AudioPlayEffect("MS2/firegun.mp3");
        cool = m_iWeaponSpeed[1];
        return;
    }

    // 5. Any other gun: muzzle fire, sound, the main shot.
    g_pHero->Fire(m_iFireMovement, f);
    GameApp::AudioPlayEffect("MS/Weapon/" + std::to_string(m_iGunWeapon) + ".mp3");
    // The hero's rotation is in degrees, while sine, cosine and MakeShot want radians. Without a
    // hero the aim is level.
    const float angle = (m_pHero ? m_pHero->GetRotation() : 0) * kPi / 180;
    const float s = std::sin(angle), c = std::cos(angle);
    const float shotLift = MuzzleLift(*this, 1);
    // The muzzle offset turns with the aim. With gun 4 (80, 54), a hero standing at (100, 50)
    // facing right and aiming 30 degrees up, x is 100 + 80 * 0.866 = 169.3 and y is 50 + 54 + 80 *
    // 0.5 = 144.
    const float x = m_fHeroX + f * m_fMuzzleX * c;
    const float y = m_fHeroY + m_fMuzzleY + m_fMuzzleX * s + shotLift;
    // Kept for the extras below, which copy or change its speed. Adding more shots does not
    // invalidate it, because the list stores pointers to the attacks.
    AttackingObject* main = MakeShot(x, y, angle, world);
    cool = m_iWeaponSpeed[1];

    // 6. A smoke puff at the muzzle of the older guns.
    if (m_iGunWeapon < 12 && !m_pSmoke && world) {
        if (engine::RefPtr<engine::Sprite> puff = engine::Sprite::create("yan1.png")) {
            puff->setScale(1.3f);
            puff->setAnchorPoint({0.5f, 0.1f});
            puff->setPosition(x - 15 * f, y);
            world->addChild(puff, 3, -1);
            m_pSmoke = puff.get();
            // The puff fades and rises for half a second and then takes itself away. m_pSmoke must
            // be cleared along with it, or no further puff would appear and WeaponsForgetMap would
            // touch a dead node.
            puff->runAction(engine::sequence(
                engine::spawn(engine::fadeOut(0.5f), engine::moveBy(0.5f, {0, 30})), engine::callFunc([this] {
                    if (m_pSmoke) m_pSmoke->removeFromParent(true);
                    m_pSmoke = nullptr;
                })));
        }
    }

    // 7. Extra shots.
    const float r = static_cast<float>(engine::randomMod(10));
    // Pulls the extra shots back as the aim tilts: nothing on a level aim, 5 at 30 degrees.
    const float back = x - 10 * f * s;
    // For shots that fly alongside the main one. MakeShot works out a speed from the angle, and
    // this replaces it with the given one so that changes made to the main shot carry over.
    auto extra = [&](float ex, float ey, float vx, float vy) {
        AttackingObject* e = MakeShot(ex, ey, angle, world);
        e->vx = vx;
        e->vy = vy;
        if (e->node) e->node->setPosition(ex, ey);
        return e;
    };
    // For shots that leave the muzzle at their own angle, given in degrees relative to the aim.
    auto fan = [&](float degrees) { MakeShot(x, y, angle + degrees * kPi / 180, world); };
    switch (m_iGunWeapon) {
        // Five shots with the main one: on a level aim they leave at -20, -10, 0, 10 and 20
        // degrees.
        case 5:
            for (float d : {20.f, 10.f, -10.f, -20.f}) fan(d);
            break;
        // Two shots with the same random tilt. A roll of 7 adds 0.2 to vy and starts the second
        // shot 4 higher than the first.
        case 7:
            main->vy += r / 10 - 0.5f;
            extra(back + 30, y + (r / 10 - 0.5f) * 20, main->vx, main->vy);
            break;
        case 10:
            main->vy += r / 10 - 0.5f;
            break;
        // Spreads to one side only: 0, 10 and 20 degrees on a level aim.
        case 11:
            for (float d : {20.f, 10.f}) fan(d);
            break;
        // An arrowhead of five. With the muzzle at x 100, facing right and aiming level, the tip
        // starts at 140, one pair at 85 and 10 above and below, the other at 70 and 20 above and
        // below.
        case 16: {
            main->x += 40 * f;
            // The sprite was placed when the shot was made, so it has to follow the change to x by
            // hand; otherwise it would stay behind until the next AttackRun.
            if (main->node) main->node->setPositionX(main->x);
            for (auto [dx, dy] : {std::pair{-15.f, 10.f}, {-30.f, 20.f}, {-15.f, -10.f}, {-30.f, -20.f}})
                extra(back + dx * f, y + dy * c, main->vx, main->vy);
            break;
        }
        case 17:
            extra(back + 30, y, main->vx, main->vy);
            break;
        // Six shots in two rows, the main one included. The common tilt is added to the main shot
        // first and then copied, and steps of 0.1 up or down make the rows drift apart slightly in
        // flight.
        case 18: {
            main->y += 5;
            main->vy += r / 10 + 0.2f;
            if (main->node) main->node->setPositionY(main->y);
            const float vy = main->vy;
            extra(back, y - 10, main->vx, vy);
            extra(back + 25, y - 10, main->vx, vy - 0.1f);
            extra(back + 50, y - 10, main->vx, vy + 0.1f);
            extra(back + 25, y, main->vx, vy - 0.1f);
            extra(back + 50, y, main->vx, vy + 0.1f);
            break;
        }
        default:
            break;
    }

    // 8. A casing, now and then.
    if (!m_bNoShells && m_iShellCool < 1) {
        m_iShellCool = 50;
        auto shell = std::make_unique<Shells>();
        shell->x = m_fHeroX + 20 * f;
        shell->y = m_fHeroY + 70;
        shell->vx = -4 * f;
        shell->vy = 4;
        if (world) {
            if (engine::RefPtr<engine::Sprite> sp =
                    engine::Sprite::create(m_iGunWeapon == 8 ? "shortgunshell.png" : "shells.png")) {
                sp->setScaleX(-f);
                sp->setPosition(shell->x, shell->y);
                world->addChild(sp, 3, -1);
                shell->node = sp;
            }
        }
        m_vShells.push_back(std::move(shell));
    }
}

// Makes one swing of the special weapon: an attack object, the hero's movement, the sound and the
// cool-down. An id that is not special is logged once and leaves the cool-down untouched.
void CGameControler::SwingSpecial(engine::Node*) {
    if (!weapons::IsSpecial(m_iSpecialWeapon)) {
        if (!m_bUnknownSpecialLogged) {
            engine::log("battle: weapon %d in the special slot is not a special weapon; it does not swing",
                        m_iSpecialWeapon);
            m_bUnknownSpecialLogged = true;
        }
        return;
    }
    auto swing = std::make_unique<AttackingObject>();
    swing->type = kAttackSwing;
    swing->weapon = m_iSpecialWeapon;
    // The swings of weapons 14 and 15 carry an area of zero width and height.
    const bool boxless = m_iSpecialWeapon == 14 || m_iSpecialWeapon == 15;
    swing->width = boxless ? 0 : m_fAttackWidth[0];
    swing->height = boxless ? 0 : m_fAttackHeight[0];
    swing->damage = m_iWeaponDamage[0];
    // The weapon's speed value serves twice, as the life of the swing and, at the end, as the
    // cool-down of the slot.
    swing->life = m_iWeaponSpeed[0];
    swing->speed = 30;
    swing->direction = m_fFacing < 0 ? -1 : 1;
    swing->x = m_fHeroX + 150 * m_fFacing;
    swing->y = m_fHeroY + 50;
    AddAttack(std::move(swing));
    int movement = 0;
    const char* sound = nullptr;
    switch (m_iSpecialWeapon) {
        case 15:
            movement = 39, sound = "SoundEffect/skill/huanying.mp3";
            break;
        case 14:
            movement = 38, sound = "SoundEffect/skill/hantu.mp3";
            break;
        case 2:
            movement = 40, sound = "SoundEffect/skill/iceboom.mp3";
            break;
        case 6:
            movement = 41, sound = "SoundEffect/skill/fireboom.mp3";
            break;
        // IsSpecial has let through only 2, 6, 13, 14 and 15, so this branch is weapon 13.
        default:
            movement = 42, sound = "SoundEffect/skill/anshangzhou.mp3";
            break;
    }
    g_pHero->Combat(movement);
    GameApp::AudioPlayEffect(sound);

    m_iAttackCool[0] = m_iWeaponSpeed[0];
}

// Advances the attacks by one step: swings count down, shots move, the flame follows the hero. It
// removes nothing, so an attack whose life has run out stays in the list until RemoveAttack is
// called for it.
void CGameControler::AttackRun() {
    if (m_iShellCool > 0) --m_iShellCool;
    for (auto& p : m_vAttacks) {
        AttackingObject& a = *p;
        switch (a.type) {
            case kAttackSwing:
                --a.life;
                break;
            // Shots fly in a straight line at constant speed, and their life is not counted down
            // here.
            case kAttackShot:
            case 2:
                a.x += a.vx;
                a.y += a.vy;
                if (a.node) {
                    a.node->setPosition(a.x, a.y);
                    // The shots of gun 10 spin as they fly, with a full turn in 36 steps.
                    if (a.weapon == 10) a.node->setRotation(a.node->rotation() + 10);
                    if (a.trail) a.trail->setPosition(a.node->position());
                }
                break;
            case kAttackFlame: {
                // After the last refresh from CreateAttack the count reaches 0 in ten steps.
                --a.flameLife;
                // The flame stays at the muzzle while the hero moves.
                const float lift = MuzzleLift(*this, 11);
                a.x = m_fHeroX + m_fMuzzleX * m_fFacing;
                a.y = m_fHeroY + m_fMuzzleY + lift;
                a.direction = m_fFacing < 0 ? -1 : 1;
                if (a.node) {
                    a.node->setPosition(a.x, a.y);
                    a.node->setScaleX(m_fFacing);
                }
                break;
            }
            default:
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Rounds, clips and reloads
// ---------------------------------------------------------------------------------------------------

void CGameControler::BulletCheck() {
    // Starts a reload when the clip is empty and rounds remain; otherwise it changes nothing. The
    // new clip is loaded at once, and m_bReloading is what keeps CreateAttack from firing it until
    // the bar has filled.
    if (!weapons::IsGun(m_iGunWeapon)) return;
    int& count = GameApp::s_BulletNum[m_iGunWeapon];
    const int clip = GameApp::ClipNum[m_iGunWeapon];
    if (m_iClipLeft > 0 || count <= 0) return;
    m_bReloading = true;
    m_iShotCount = 0;
    if (m_pClipLabel) {
        // The count includes the loaded clip, so the spent clip comes off first and the new one is
        // cut to what remains. With clips of 30, a count of 75 becomes 45 with 30 loaded, while 40
        // becomes 10 with 10 loaded.
        count = std::max(0, count - clip);
        m_iClipLeft = std::max(0, std::min(clip, count));
    }
    if (!m_bReloading) return;
    engine::Node* world = World(m_pFrontground);
    // Without a map there is nowhere to show the bar, so the reload ends immediately instead of
    // leaving the gun blocked.
    if (!world) {
        ChangeBulleMark(nullptr);
        return;
    }
    // A bar left from before must go first, since the two members are about to be overwritten and
    // nothing else would find the old nodes.
    RemoveReloadBar();
    engine::RefPtr<engine::Sprite> frame = engine::Sprite::create("tu4/img_ghdy2.png");
    engine::RefPtr<engine::Sprite> fill = engine::Sprite::create("tu4/img_ghdy1.png");
    engine::RefPtr<engine::ProgressBar> bar = fill ? engine::ProgressBar::create(fill) : nullptr;
    if (frame) {
        frame->setAnchorPoint({0, 0});
        world->addChild(frame, 9, kReloadFrameTag);
        m_pReloadFrame = frame.get();
    }
    if (bar) {
        bar->setType(engine::ProgressType::Bar);
        // The midpoint on the left edge and a change along x alone make the bar grow from left to
        // right.
        bar->setMidpoint({0, 0.5f});
        bar->setBarChangeRate({1, 0});
        bar->setAnchorPoint({0, 0});
        world->addChild(bar, 10, -1);
        m_pReloadBar = bar.get();
    }
    // Places the bar by hand once, so that it does not wait at the map's origin for the first
    // scheduled call.
    SwitchClip(0);
    schedule("SwitchClip", [this](float dt) { SwitchClip(dt); });
    // The bar fills in two seconds; the reload ends with it (or at once when it cannot be shown).
    engine::Node* timer = m_pReloadBar ? static_cast<engine::Node*>(m_pReloadBar) : m_pReloadFrame;
    if (!timer) {
        ChangeBulleMark(nullptr);
        return;
    }
    engine::RefArray<engine::Action> steps;
    if (m_pReloadBar)
        steps.push_back(engine::progressFromTo(kReloadSeconds, 0, 100));
    else
        steps.push_back(engine::delayTime(kReloadSeconds));
    // The end of the reload hangs on the bar's own action. Stopping that action cancels this call
    // too, so code that removes the bar early has to clear m_bReloading itself.
    steps.push_back(engine::callFuncN([this](engine::Node* n) { ChangeBulleMark(n); }));
    timer->runAction(engine::sequence(steps));
}

// Keeps the bar above the hero as he moves, 30 further left when he faces left, and unschedules
// itself once both nodes are gone.
void CGameControler::SwitchClip(float) {
    if (!m_pReloadBar && !m_pReloadFrame) {
        unschedule("SwitchClip");
        return;
    }
    const float x = m_fFacing < 0 ? m_fHeroX - 30 : m_fHeroX;
    for (engine::Node* n : {static_cast<engine::Node*>(m_pReloadBar), m_pReloadFrame})
        if (n) n->setPosition(x, m_fHeroY + 115);
}

// Ends the reload and lets the gun fire again. The node passed in is not used, so the paths
// without a bar can pass null.
void CGameControler::ChangeBulleMark(engine::Node*) {
    m_bReloading = false;
    RemoveReloadBar();
}

// Takes the bar and its frame away but leaves m_bReloading as it is, because BulletCheck calls
// this in the middle of starting a reload.
void CGameControler::RemoveReloadBar() {
    unschedule("SwitchClip");
    engine::Node* bar = m_pReloadBar;
    engine::Node* frame = m_pReloadFrame;
    // The members are cleared before the nodes are removed, so nothing that runs during the
    // removal can reach them through this object.
    m_pReloadBar = nullptr;
    m_pReloadFrame = nullptr;
    for (engine::Node* n : {bar, frame}) {
        if (!n) continue;
        n->stopAllActions();
        n->removeFromParent(true);
    }
}

void CGameControler::ShowBulletNum() {
    if (!weapons::IsGun(m_iGunWeapon)) return;
    const int clip = GameApp::ClipNum[m_iGunWeapon];
    // A flag for one use: ChangeSelectedWeapon raises it after restoring a partly used clip.
    // Otherwise the clip is filled from the count, so 12 rounds left with clips of 30 load 12.
    if (m_bResumeClip)
        m_bResumeClip = false;
    else
        m_iClipLeft = std::max(0, std::min(clip, GameApp::s_BulletNum[m_iGunWeapon]));
    // The labels are created once and reused after a gun change; ShowBulletScore gives them their
    // current text.
    if (!m_pClipLabel) {
        m_pClipLabel =
            common::ShowNumber(this, clip, 9, 12, 80, 403, "tu4/button_adsz2.png", kClipLabelTag, 10);
        if (m_pClipLabel) m_pClipLabel->setAnchorPoint({0, 0.5f});
    }
    if (!m_pRoundLabel) {
        // The atlas starts at '/', the character just before '0', so the separator and the digits
        // come from the same picture.
        engine::RefPtr<engine::AtlasLabel> rounds =
            engine::AtlasLabel::create("/" + std::to_string(std::max(0, GameApp::s_BulletNum[m_iGunWeapon])),
                                       "tu4/button_adsz0.png", 9, 12, '/');
        if (rounds) {
            rounds->setAnchorPoint({0, 0.5f});
            addChild(rounds, 10, kRoundLabelTag);
            m_pRoundLabel = rounds.get();
        }
    }
    PlaceRoundLabel();
}

// The rounds stand directly behind the clip number, whose width changes with its digits, so this
// has to run again after a change of text.
void CGameControler::PlaceRoundLabel() {
    if (!m_pClipLabel || !m_pRoundLabel) return;
    m_pRoundLabel->setPosition(m_pClipLabel->positionX() + m_pClipLabel->contentSize().width, 403);
}

void CGameControler::ShowBulletScore() {
    // More than a display: the count is a reference, and on the last clip this call lowers the
    // saved rounds as shots are fired. BulletCheck relies on it to find 0 when that clip is empty.
    if (!weapons::IsGun(m_iGunWeapon)) return;
    const int clip = GameApp::ClipNum[m_iGunWeapon];
    int& count = GameApp::s_BulletNum[m_iGunWeapon];
    // The count includes the loaded clip: on the last clip it is what the clip still holds.
    if (!GunIsEndless() && count <= clip) count = std::max(0, m_iClipLeft);
    const bool gun = m_iSlot == 1;
    for (engine::Node* n :
         {static_cast<engine::Node*>(m_pClipLabel), static_cast<engine::Node*>(m_pRoundLabel)})
        if (n) n->setVisible(gun);
    if (m_pClipLabel) m_pClipLabel->setText(common::DigitText(m_iClipLeft, false));
    // Shows the rounds beyond the loaded clip. With clips of 30, a count of 75 and 12 left in the
    // clip, the labels read 12 and /45.
    if (m_pRoundLabel) m_pRoundLabel->setText("/" + std::to_string(std::max(0, count - clip)));
    PlaceRoundLabel();
}

// The delayed end of a purchase: OkCallBack schedules it for the moment the reload bar is full.
void CGameControler::GetBuyBullet() {
    if (!weapons::IsGun(m_iGunWeapon)) return;
    m_iClipLeft = GameApp::ClipNum[m_iGunWeapon];
}

void CGameControler::GetFullBullet() {
    // The tag makes sure that there is only one box at a time.
    if (getChildByTag(kFullBulletBoxTag)) return;
    PauseAllGame();
    std::string text;
    if (const Language* l = ItemsConfigs::GetInstance()->FindLanguage(1020)) text = l->info;
    engine::RefPtr<SystemMessageBox> box =
        SystemMessageBox::createMessageBox(weapons::kBulletMedals, 1, true, text, this);
    if (!box) return;
    box->SetOkCallBack(this, [this](engine::Ref*) { OkCallBack(); });
    addChild(box, 100, kFullBulletBoxTag);
}

// Confirms the purchase. With too few medals only a notice appears, and the box stays open and the
// game paused. Otherwise it closes the box, exchanges medals for rounds, saves both and goes
// straight into a reload.
void CGameControler::OkCallBack() {
    if (!weapons::IsGun(m_iGunWeapon)) return;
    if (GameApp::s_Medal < weapons::kBulletMedals) {
        Toast(1002);
        return;
    }
    removeChildByTag(kFullBulletBoxTag, true);
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(weapons::ItemId(m_iGunWeapon));
    PayService::getInstance()->Faspay("CommandID=250;Helmet=1035,1," + std::to_string(item.bulletprice),
                                      true);
    GameApp::s_Medal = std::max(0, GameApp::s_Medal - weapons::kBulletMedals);
    const int before = GameApp::s_BulletNum[m_iGunWeapon];
    // Sets the count to five clips instead of adding them. With clips of 30 and nothing left, the
    // count becomes 150 and m_iRoundsBought grows by 150.
    GameApp::s_BulletNum[m_iGunWeapon] = 5 * GameApp::ClipNum[m_iGunWeapon];
    m_iRoundsBought[m_iGunWeapon] += GameApp::s_BulletNum[m_iGunWeapon] - before;
    // The medals and the rounds are saved together: a run killed in between keeps neither.
    GameApp::SaveBullet(m_iGunWeapon);
    GameApp::SaveMedal();
    ResumeGame();
    // BulletCheck refuses to reload a clip that still holds rounds, so the clip is emptied first.
    // From 150 rounds it then loads 30 and leaves a count of 120.
    m_iClipLeft = 0;
    BulletCheck();
    scheduleOnce(
        "GetBuyBullet", [this](float) { GetBuyBullet(); }, kReloadSeconds);
}

// The message is logged once, but the gift is asked for on each call.
void CGameControler::ShowLentGunGift() {
    if (!m_bLentGiftLogged) {
        engine::log("battle: gun %d is out of rounds and not in the bag", m_iGunWeapon);
        m_bLentGiftLogged = true;
    }
    ShowWqGift(1);  // the weapon gift of the level's lent gun (the gift offers)
}

// ---------------------------------------------------------------------------------------------------
// The gun switch
// ---------------------------------------------------------------------------------------------------

std::vector<int> CGameControler::SwitchCandidates() const {
    std::vector<int> out;
    // The gun already in use is left out, so a bag with no other gun gives an empty list and
    // ShowWeaponSwitch opens nothing.
    for (int w : GameApp::s_WeaponEquip)
        if (w > 1 && weapons::IsGun(w) && w != m_iGunWeapon) out.push_back(w);
    return out;
}

void CGameControler::ShowWeaponSwitch() {
    if (m_pSwitchPanel) return;
    const std::vector<int> candidates = SwitchCandidates();
    // Tested before the pause, so that the game is not stopped without a panel to choose from.
    if (candidates.empty()) return;
    PauseAllGame();
    // Two candidates give a width of 230, with buttons at x 50 and 150. The panel's left edge is
    // then at 400 - 115 = 285, which centres it on x 400.
    const float width = 105.f * static_cast<float>(candidates.size()) + 20;
    engine::RefPtr<engine::Layer> panel = engine::Layer::create();
    panel->setContentSize({width, 62});
    if (engine::RefPtr<engine::NineSliceSprite> frame =
            engine::NineSliceSprite::create("tu4/weapon_di.png", 10, 15, 10, 30)) {
        frame->setContentSize({width, 62});
        frame->setAnchorPoint({0, 0});
        panel->addChild(frame, 0, -1);
    }
    engine::RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const int w = candidates[i];
        const float x = 50 + 100.f * static_cast<float>(i);
        // The id is captured by value, because the loop variable is gone by the time the button is
        // tapped.
        auto pick = [this, w](engine::Ref*) { ChangeSelectedWeapon(w); };
        if (engine::RefPtr<engine::ImageItem> button =
                engine::ImageItem::create("tu4/button_addjl1.png", "tu4/button_addjl1_down.png", "", pick)) {
            button->setAnchorPoint({0.5f, 0});
            button->setPosition(x, 6);
            button->setTag(w);
            menu->addChild(button, 0, w);
        }
        if (engine::RefPtr<engine::Sprite> picture =
                engine::Sprite::create("tu3/qiang/" + std::to_string(w) + ".png")) {
            picture->setScale(weapons::CheckGun(w) ? 0.4f : 0.5f);
            picture->setAnchorPoint({0.5f, 0});
            picture->setPosition(x, 3);
            picture->setTag(w);
            panel->addChild(picture, 2, w);
        }
    }
    // The menu lies between the frame at 0 and the gun pictures at 2, so the pictures are drawn
    // over their buttons.
    panel->addChild(menu, 1, -1);
    panel->setPosition(400 - width / 2, -60);
    panel->runAction(engine::moveTo(0.2f, {400 - width / 2, 90}));
    addChild(panel, kSwitchPanelZ, -1);
    m_pSwitchPanel = panel.get();
}

// Resumes the game only if a panel was open, since opening the panel is what paused it.
void CGameControler::CloseWeaponSwitch(bool resume) {
    if (!m_pSwitchPanel) return;
    m_pSwitchPanel->removeFromParent(true);
    m_pSwitchPanel = nullptr;
    if (resume) ResumeGame();
}

// Puts another gun into the slot. The old gun's clip has to be recorded before m_iGunWeapon and
// m_iClipLeft are overwritten, and the labels, slot values and attacks are renewed after the new
// id is in place.
void CGameControler::ChangeSelectedWeapon(int w) {
    if (!weapons::IsGun(w)) {
        engine::log("battle: weapon %d cannot go into the gun slot", w);
        CloseWeaponSwitch(true);
        return;
    }
    GameApp::AudioPlayEffect("MS3/WeaponTypeChange.mp3");
    const int old = m_iGunWeapon;
    if (weapons::IsGun(old)) {
        if (InOwnWeapon(old)) {
            // Remembers the rounds already fired from the clip: 18 left of 30 stores 12, and
            // switching back later loads 30 - 12 = 18.
            UseNum[old] = std::max(0, GameApp::ClipNum[old] - m_iClipLeft);
            // An untouched clip goes back onto the count.
            if (UseNum[old] == 0) GameApp::s_BulletNum[old] += GameApp::ClipNum[old];
        } else {
            // A gun the player does not own keeps no memory of its clip and comes back with UseNum
            // at 0.
            UseNum[old] = 0;
        }
        GameApp::SaveBullet(old);
    }
    // The panel goes first: it holds the button that called us.
    if (m_pSwitchPanel) {
        engine::RefPtr<engine::Node> keep(m_pSwitchPanel);
        m_pSwitchPanel->removeFromParent(true);
        m_pSwitchPanel = nullptr;
    }
    ShowNowWeapon(w);
    m_bWeaponChange = true;
    m_iGunWeapon = w;
    if (m_pHero) m_pHero->ChangeWeapon(w);
    GameApp::s_WeaponUse[1] = w;
    ResumeGame();
    const int clip = GameApp::ClipNum[w];
    if (UseNum[w] == 0) {
        m_iShotCount = 0;
        m_iClipLeft = clip;
    } else {
        // Tells ShowBulletNum, called further down, to keep the restored clip instead of filling
        // it from the count.
        m_bResumeClip = true;
        m_iShotCount = UseNum[w];
        m_iClipLeft = std::max(0, clip - UseNum[w]);
    }
    // Removing the bar also stops the action that would have ended the reload, so the flag is
    // cleared here. Otherwise the new gun could not fire.
    m_bReloading = false;
    RemoveReloadBar();
    ShowBulletNum();
    SetupGunSlot();
    // Shots and the flame of the old gun do not outlive the switch.
    ClearAttacks();
}

// Swaps the picture of the current gun, found by its tag. An id that is not a gun leaves the old
// picture in place.
void CGameControler::ShowNowWeapon(int w) {
    if (weapons::IsSpecial(w) || !weapons::IsGun(w)) return;
    removeChildByTag(kWeaponPictureTag, true);
    if (engine::RefPtr<engine::Sprite> picture =
            engine::Sprite::create("tu3/qiang/" + std::to_string(w) + ".png")) {
        picture->setAnchorPoint({0, 0});
        picture->setScale(0.5f);
        picture->setPosition(weapons::CheckGun(w) ? 340 : 350, 10);
        addChild(picture, 11, kWeaponPictureTag);
    }
    // ChangeSelectedWeapon calls this before it updates m_iGunWeapon, so for a new gun the two ids
    // still differ and the hero is given the weapon here.
    if (w != m_iGunWeapon && m_pHero) m_pHero->ChangeWeapon(w);
}

void CGameControler::CreateWeaponDisplay() {
    // The background is made once; the gun picture goes over it with z order 11 against 10.
    if (!getChildByTag(kWeaponDisplayTag)) {
        if (engine::RefPtr<engine::Sprite> display = engine::Sprite::create("tu4/weapon_show.png")) {
            display->setPosition(400, 32);
            addChild(display, 10, kWeaponDisplayTag);
        }
    }
    ShowNowWeapon(m_iGunWeapon);
}

void CGameControler::WeaponChangeCheck() {
    // Does its work once for each time m_bWeaponChange is raised.
    if (!m_bWeaponChange) return;
    m_bWeaponChange = false;
    // The special slot, or a second jump that is still rising, switches the flame gun's mode off.
    if (m_iSlot == 0 || (m_iJumps >= 2 && m_fVy >= 2)) {
        m_bFlameGun = false;
        removeChildByTag(805, true);
    } else {
        if (m_pHero) {
            m_pHero->ChangeWeapon(m_iSpecialWeapon);
            m_pHero->ChangeWeapon(m_iGunWeapon);
        }
        m_bFlameGun = m_iGunWeapon == weapons::kFlameGun && !m_bBossBoxOpen;
    }
    g_pHero->m_iSlot = m_iSlot;
}

// ---------------------------------------------------------------------------------------------------
// Grenades
// ---------------------------------------------------------------------------------------------------

void CGameControler::ThrowGrenade() {
    // Refuses a throw without grenades, during a throw or a knock-back, and while an earlier
    // grenade is still flying or exploding, since m_pGrenade stays set until its blast is over.
    if (m_iGrenades <= 0 || m_iThrowTimer > 0 || m_iKnockBack > 0 || m_pGrenade) return;
    --m_iGrenades;
    GameApp::s_GrenadeNum = m_iGrenades;
    GameApp::SaveGrenade();
    AchieveAdd::Add(16, 0, m_iLevel);
    m_bFiring = false;
    m_pMoveKeys[6] = 20;
    // In the air there is no throwing movement and the grenade leaves at once. On the ground the
    // timer starts and GrenadeThrowStep releases it later.
    if (m_fVy != 0 || m_iJumps > 0) {
        GrenadeCreate();
        return;
    }
    m_iThrowTimer = 35;
    if (m_pHero) {
        m_pHero->ForgetAction();
        m_pHero->RunAction(m_iSlot == 0 ? m_iSpecialActions[6] : kActGrenade, 11);
    }
}

void CGameControler::GrenadeThrowStep() {
    if (m_iThrowTimer <= 0) return;
    --m_iThrowTimer;
    // The timer starts at 35, so the grenade leaves the hand on the ninth step; the remaining 26
    // let the movement finish.
    if (m_iThrowTimer == 26) GrenadeCreate();
    if (m_iThrowTimer == 0 && m_pHero) m_pHero->ForgetAction();
}

void CGameControler::GrenadeCreate() {
    engine::Node* world = World(m_pFrontground);
    if (m_pGrenade || !world) return;
    engine::RefPtr<engine::Sprite> g = engine::Sprite::create("Animation/grenade/0.png");
    if (!g) return;
    m_fGrenadeX = m_fHeroX;
    m_fGrenadeY = m_fHeroY + 58.67f;
    m_fGrenadeVx = 7.6f * m_fFacing;
    m_fGrenadeVy = 3.8f;
    m_fGrenadeRotation = 0;
    m_iGrenadeDir = m_fFacing < 0 ? -1 : 1;
    m_bGrenadeBomb = false;
    g->setPosition(m_fGrenadeX, m_fGrenadeY);
    world->addChild(g, 3, -1);
    m_pGrenade = g.get();
}

void CGameControler::GrenadeRun() {
    // After the hit the same sprite plays the explosion, so it must not be moved any more.
    if (!m_pGrenade || m_bGrenadeBomb) return;
    m_fGrenadeX += m_fGrenadeVx;
    m_fGrenadeY += m_fGrenadeVy;
    // Gravity per step. From the starting speed of 3.8 the grenade climbs 3.8, 3.0, 2.2, 1.4 and
    // 0.6, which is 11 in five steps, and then falls.
    m_fGrenadeVy -= 0.8f;
    m_fGrenadeRotation += 15.f * static_cast<float>(m_iGrenadeDir);
    if (m_fGrenadeY < -100) {
        // Fell out of the map without touching anything.
        m_pGrenade->removeFromParent(true);
        m_pGrenade = nullptr;
        return;
    }
    // Monsters are tested before walls, so a grenade that touches both explodes with the monster's
    // animation.
    if (MonsterInSquare(m_fGrenadeX - 20, m_fGrenadeY - 20, 40, 40)) {
        GameApp::AudioPlayEffect("MS/Weapon/grenade.mp3");
        GrenadeBomb1();
    } else if (CheckInWall(m_fGrenadeX, m_fGrenadeY - 5, 10, 10)) {
        GameApp::AudioPlayEffect("MS/Weapon/grenade.mp3");
        GrenadeBomb();
    } else {
        m_pGrenade->setPosition(m_fGrenadeX, m_fGrenadeY);
        m_pGrenade->setScaleX(static_cast<float>(m_iGrenadeDir));
        m_pGrenade->setRotation(m_fGrenadeRotation);
    }
}

// Turns the flying grenade into its explosion: the sprite is reused for the animation, and a
// separate attack object carries the damage. The animation's end calls GrenadeOver, which frees
// the way for the next throw.
void CGameControler::StartBlast(const char* prefix, int frames) {
    m_iShake = 31;
    m_bGrenadeBomb = true;
    // The cast holds because GrenadeCreate only ever stores a Sprite in m_pGrenade.
    auto sprite = static_cast<engine::Sprite*>(m_pGrenade);
    // Undoes the spin and the mirroring of the flight. The anchor near the bottom edge lets the
    // explosion rise from the point of impact.
    sprite->setRotation(0);
    sprite->setScaleX(1);
    sprite->setAnchorPoint({0.5f, 0.05f});
    sprite->setPosition(m_fGrenadeX, m_fGrenadeY);
    common::RunNewAnimation(sprite, prefix, frames, {}, false, false, 0.1f,
                            [this](engine::Node*) { GrenadeOver(); });
    auto blast = std::make_unique<AttackingObject>();
    blast->type = kAttackBlast;
    blast->weapon = 1;
    blast->width = 200;
    blast->damage = 2000;
    blast->x = m_fGrenadeX;
    blast->y = m_fGrenadeY;
    AddAttack(std::move(blast));
}

void CGameControler::GrenadeBomb() {
    StartBlast("Animation/grenade/", 6);
}

void CGameControler::GrenadeBomb1() {
    StartBlast("Animation/grenade/d", 4);
}

void CGameControler::GrenadeOver() {
    m_bGrenadeBomb = false;
    if (m_pGrenade) {
        engine::Node* g = m_pGrenade;
        // Cleared before the node is removed, so the member does not point at a node that is going
        // away.
        m_pGrenade = nullptr;
        g->removeFromParent(true);
    }
}

// ---------------------------------------------------------------------------------------------------
// Map switch, parabola
// ---------------------------------------------------------------------------------------------------

void CGameControler::WeaponsForgetMap() {
    // Everything below lives on the map that is about to go.
    ClearAttacks();
    m_vShells.clear();
    // Dropping the bar cancels its callback, so the reload flag is cleared with it and the gun can
    // fire on the next map.
    RemoveReloadBar();
    m_bReloading = false;
    if (m_pGrenade) {
        m_pGrenade->stopAllActions();
        m_pGrenade->removeFromParent(true);
        m_pGrenade = nullptr;
    }
    // Stopping the sprite's actions also stops the call to GrenadeOver, which would have reset
    // this flag. Left set, it would make GrenadeRun ignore the next grenade.
    m_bGrenadeBomb = false;
    unschedule("CallhuanYing");
    // Holds the addresses of the members, so that the loop can set the members themselves to null
    // and not just copies of them.
    for (engine::Node** n : {&m_pPhantom, &m_pRock, &m_pGroundStrike}) {
        if (!*n) continue;
        (*n)->stopAllActions();
        (*n)->removeFromParent(true);
        *n = nullptr;
    }
    // The puff's own callback will not run once its actions are stopped, so the member is cleared
    // here.
    if (m_pSmoke) {
        m_pSmoke->stopAllActions();
        m_pSmoke->removeFromParent(true);
        m_pSmoke = nullptr;
    }
}

// Builds the arc of a thrown thing as a curve to be run on the sprite. The first control point is
// the start, and the second lies near the middle and is raised by 200. Without a sprite, half its
// height counts as 0.
engine::RefPtr<engine::BezierTo> CGameControler::PaowuXian(engine::Node* sprite, engine::Vec2 from,
                                                           engine::Vec2 to, float seconds) {
    const float half = sprite ? sprite->contentSize().height / 2 : 0;
    engine::Vec2 c1 = from;
    // From (100, 100) to (300, 100) the second control point is (225, 375). With a sprite 40 high
    // the curve ends at (270, 120), 30 short in x and half the sprite's height up.
    engine::Vec2 c2{from.x + (to.x + 50 - from.x) * 0.5f, from.y + (to.y + 150 - from.y) * 0.5f + 200};
    engine::Vec2 end{to.x - 30, std::trunc(to.y + half)};
    return engine::bezierTo(seconds, c1, c2, end);
}
