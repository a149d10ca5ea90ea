#pragma once
// The hero and the controls: CHero (the skeletal body "zhujiao" with the muzzle-fire armature
// "qianghuo" on the map's tile map), its process-wide factory CFlashControl (g_pHero) and the
// on-screen joystick HRocker. The controller's movement stages (walking, jumps, gravity,
// knock-back, heal box, invincibility, the touch buttons) are CGameControler members in hero.cpp.

#include <array>
#include <memory>
#include <string>

#include "engine/armature/armature.h"
#include "engine/core/layer.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "game/data/resource_catalogue.h"

namespace engine {
class Armature;
class Sprite;
struct ArmatureData;
}  // namespace engine

class CGameControler;
class CHero;

/// Action ids of the hero (1 + the movement index of "zhujiao").
enum HeroActionId {
    kActStand = 1,       ///< stand with the gun
    kActRun = 2,         ///< run with the gun
    kActJump = 3,        ///< rising jump
    kActFall = 4,        ///< falling
    kActDoubleJump = 5,  ///< double jump (weapons detached)
    kActAirFire = 6,     ///< firing stance in the air
    kActGrenade = 15,    ///< grenade throw while holding the gun
    kActSkillItem = 36,  ///< skill item cast
};

/// The bones of the muzzle-fire armature, each turned by minus the aim angle (the catalogue's table).
using catalogue::kFireBones;

/// The process-wide hero factory (g_pHero): mirrors the controller's weapon slot and knows the
/// current CHero, which clears itself from here when it dies (so nothing reaches a dead hero
/// between battles).
class CFlashControl {
  public:
    /// A new hero for `controler`, added to `world` (the map's tile map) at z 4; becomes the current
    /// one. Loads the hero's armature files and sheets the first time.
    CHero* CreateHero(CGameControler* controler, engine::Node* world);
    /// A hero made again after a map switch (same as CreateHero).
    CHero* ReCreateHero(CGameControler* controler, engine::Node* world) {
        return CreateHero(controler, world);
    }
    /// The current hero, or null between battles.
    CHero* GetHero() const { return m_pHero; }
    /// Forgets the hero if it is the current one (the hero's destructor calls it).
    void DeleteHero(CHero* hero);
    /// Plays movement `index` of the muzzle fire with x scale `scaleX`; a negative index or no
    /// hero does nothing.
    void Fire(int index, float scaleX);
    /// The body of a monster of `kind` (its catalogue armature) at (x, y) on `world` at z 3, joined
    /// to the current hero's monster set; null (logged) when the armature is not registered.
    engine::RefPtr<engine::Armature> CreateMonster(int kind, float x, float y, engine::Node* world);
    /// Plays hero movement `type` - 1 at once (blend 30 for types 26 and 36, else 40) and records
    /// `type` as the current action; nothing without a hero.
    void Combat(int type);

    int m_iSlot = 1;             ///< mirror of the controller's selected weapon slot
    float m_fLastFireScale = 1;  ///< x scale of the last muzzle fire

  private:
    CHero* m_pHero = nullptr;
};

/// The one hero factory of the process.
extern CFlashControl* g_pHero;

/// The hero: owns nothing itself (the body and the muzzle fire live on the tile map); the node
/// is kept in the map's tree so the hero dies with the battle. The controller keeps a plain pointer.
class CHero : public engine::Node {
  public:
    /// The escort companion's body ("nvrenzhidongzuo" of "Role/vip"), or null.
    static engine::RefPtr<engine::Armature> CreateVIP();
    explicit CHero(CGameControler* owner) : m_pOwner(owner) {}
    ~CHero() override;
    const char* kind() const override { return "CHero"; }
    void describe(nlohmann::json& out) const override;

    /// Creates the body "zhujiao" (action 1, the 15 gun skins on "shou1") and the muzzle fire
    /// "qianghuo" on `world` at z 4. A missing armature is logged and leaves that part out.
    void CreateHero(engine::Node* world);
    /// Stops and removes both armatures.
    void RemoveHero();
    /// The body, or null.
    engine::Armature* GetArmature() const { return m_pBody; }
    /// The muzzle fire, or null.
    engine::Armature* GetFire() const { return m_pFire; }

    /// Plays action `id` (movement id - 1) looping with a blend of `blend` frames (40 when 0);
    /// 0 or the current id does nothing.
    void RunAction(int id, int blend = 0);
    /// The current action id (0 none).
    int GetAction() const { return m_iAction; }
    /// Forgets the current action, so the next RunAction of any id plays.
    void ForgetAction() { m_iAction = 0; }
    /// Records an action played elsewhere (CFlashControl::Combat).
    void SetAction(int id) { m_iAction = id; }
    /// Stores the angle (degrees), turns arm and head by it and the muzzle bones by minus it, and
    /// places the muzzle fire at the gun's muzzle.
    void HeroAim(float angle, float facing);
    /// The stored aim angle.
    float GetRotation() const { return m_fAim; }
    /// The arm shows the gun skin of `weapon` (none for weapons without one).
    void ChangeWeapon(int weapon);
    /// The weapon the arm shows (-1 none).
    int GetWeapon() const { return m_iWeapon; }
    /// Remembers an equipped gun as the one in use and saves it.
    static void SaveWeaponId(int weapon);
    /// Freezes the body and the muzzle fire.
    void PauseHero();
    /// Lets them run again.
    void ResumeHero();
    /// Freezes the body's playback only.
    void PauseAction();
    /// Lets it run again.
    void ResumeAction();

    // --- the monster set (monster_set.cpp) --------------------------------------------------------
    /// Registers the armature files of every monster kind the current map's spawn records (and
    /// the kinds those summon) use, each kind once per process.
    void InitMonster();
    /// Adds a monster armature to the set (paused and resumed with the hero).
    void SetMonster(engine::Armature* armature);
    /// Takes a monster armature out of the set.
    void RemoveMonster(engine::Armature* armature);
    /// Empties the set; with `remove` the armatures are also taken off the map.
    void ClearMonster(bool remove);
    /// Number of armatures in the set.
    int MonsterCount() const { return static_cast<int>(m_vMonsterSet.size()); }
    /// Freezes every monster armature of the set.
    void PauseMonster();
    /// Lets them run again.
    void ResumeMonster();

  private:
    engine::RefArray<engine::Armature> m_vMonsterSet;  // the monster set (held while in it)
    CGameControler* m_pOwner;
    int m_iAction = 0;
    float m_fAim = 0;
    int m_iWeapon = -1;
    engine::Armature* m_pBody = nullptr;  // on the tile map (the tree owns it)
    engine::Armature* m_pFire = nullptr;  // on the tile map (the tree owns it)

    // The bones HeroAim turns every frame, looked up by name once per skeleton: the data each set
    // of indices was found in (held, so its address cannot be reused), then the indices.
    std::shared_ptr<const engine::ArmatureData> m_aimBodyData, m_aimFireData;
    std::array<int, 2> m_aimBodyBones{-1, -1};  // "shou1", "tou"
    std::array<int, 16> m_aimFireBones{};       // kFireBones, in order
};

/// The on-screen joystick: a base and a knob. With the follow flag the centre jumps to where a
/// touch begins inside its area; the knob follows the finger within the radius; on release both
/// return to the resting centre. It claims and swallows the touches that begin inside its area
/// (priority -300), so the battle's buttons never see them.
class HRocker : public engine::Layer {
  public:
    /// A joystick at `centre` with `radius`, knob and base images and the follow flag; inactive.
    static engine::RefPtr<HRocker> HRockerWithCenter(engine::Vec2 centre, float radius,
                                                     const std::string& knob, const std::string& base,
                                                     bool follow);
    HRocker();
    const char* kind() const override { return "HRocker"; }
    void describe(nlohmann::json& out) const override;
    /// Starts taking touches.
    void Active();
    /// Stops taking touches and lets go of the knob.
    void Inactive();
    /// Normalised (centre - knob); (1, 0) when the knob is at the centre (no input).
    engine::Vec2 getDirection() const;
    /// Distance of the knob from the centre (0..radius).
    float getVelocity() const;
    /// True while a finger holds the knob.
    bool InTouch() const { return m_bInTouch; }

    bool onTouchBegan(const engine::Touch& touch) override;
    void onTouchMoved(const engine::Touch& touch) override;
    void onTouchEnded(const engine::Touch& touch) override;
    void onTouchCancelled(const engine::Touch& touch) override;

    /// The area touches must begin in (joystick space): x below this ...
    static constexpr float kAreaRight = 280;
    /// ... and y below this.
    static constexpr float kAreaTop = 120;

    engine::Vec2 m_rest;      ///< the resting centre
    engine::Vec2 m_centre;    ///< centre
    engine::Vec2 m_knob;      ///< knob position
    float m_fRadius = 0;      ///< radius
    bool m_bFollow = false;   ///< the centre jumps to where a touch begins
    bool m_bActive = false;   ///< takes touches
    bool m_bInTouch = false;  ///< a finger holds it
    int m_iTouchId = -1;      ///< the finger that holds it
    std::string m_knobImage;  ///< knob image
    std::string m_baseImage;  ///< base image

  private:
    void MoveKnob(engine::Vec2 at);
    void Release();
    engine::Sprite* m_pKnob = nullptr;
    engine::Sprite* m_pBase = nullptr;
};
