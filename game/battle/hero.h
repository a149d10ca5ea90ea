#pragma once
// The hero and the controls. This stand-in keeps the battle's flow running: the hero is a
// placeholder node on the map, the joystick a layer that records its centre and radius; the
// skeletal body, the muzzle fire, the buttons and the movement rules come with the hero work.

#include <string>

#include "engine/core/layer.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"

class CGameControler;
class CHero;

/// The process-wide hero factory (g_pHero): mirrors the controller's weapon slot and knows the
/// current CHero, which clears itself from here when it dies.
class CFlashControl {
  public:
    /// A new hero for `controler`, added to `world` (the map's tile map) at z 4; becomes the current one.
    CHero* CreateHero(CGameControler* controler, engine::Node* world);
    /// The current hero, or null between battles.
    CHero* GetHero() const { return m_pHero; }
    /// Forgets the hero if it is the current one (the hero's destructor calls it).
    void DeleteHero(CHero* hero);

    int m_iSlot = 1;             ///< mirror of the controller's selected weapon slot
    float m_fLastFireScale = 1;  ///< x scale of the last muzzle fire

  private:
    CHero* m_pHero = nullptr;
};

/// The one hero factory of the process.
extern CFlashControl* g_pHero;

/// The hero (placeholder body). Owned by the map's tree; the controller keeps a plain pointer.
class CHero : public engine::Node {
  public:
    explicit CHero(CGameControler* owner) : m_pOwner(owner) {}
    ~CHero() override;
    const char* kind() const override { return "CHero"; }
    void describe(nlohmann::json& out) const override;

    /// Plays action `id` (1 + movement index); 0 or the current id does nothing.
    void RunAction(int id, int blend = 0);
    /// The current action id (0 none).
    int GetAction() const { return m_iAction; }
    /// Stores the aim angle (degrees) and the facing.
    void HeroAim(float angle, float facing);
    /// The stored aim angle.
    float GetRotation() const { return m_fAim; }
    /// Takes the special weapon and the gun.
    void ChangeWeapon(int weapon) { m_iWeapon = weapon; }
    /// Freezes the hero's own timers and actions.
    void PauseHero() { pauseSchedulerAndActions(); }
    /// Lets them run again.
    void ResumeHero() { resumeSchedulerAndActions(); }

  private:
    CGameControler* m_pOwner;
    int m_iAction = 0;
    float m_fAim = 0;
    int m_iWeapon = -1;
};

/// The on-screen joystick: centre, radius, knob and base images, follow-the-finger flag.
class HRocker : public engine::Layer {
  public:
    /// A joystick at `centre` with `radius`, knob and base images and the follow flag.
    static engine::RefPtr<HRocker> HRockerWithCenter(engine::Vec2 centre, float radius,
                                                     const std::string& knob, const std::string& base,
                                                     bool follow);
    const char* kind() const override { return "HRocker"; }
    void describe(nlohmann::json& out) const override;
    /// Starts taking touches.
    void Active() { m_bActive = true; }
    /// Stops taking touches.
    void Inactive() { m_bActive = false; }
    /// Normalised (centre - knob); (1, 0) when the knob is at the centre (no input).
    engine::Vec2 getDirection() const;
    /// True while a finger holds the knob.
    bool InTouch() const { return m_bInTouch; }

    engine::Vec2 m_centre;    ///< centre
    engine::Vec2 m_knob;      ///< knob position
    float m_fRadius = 0;      ///< radius
    bool m_bFollow = false;   ///< the centre jumps to where a touch begins
    bool m_bActive = false;   ///< takes touches
    bool m_bInTouch = false;  ///< a finger holds it
    std::string m_knobImage;  ///< knob image
    std::string m_baseImage;  ///< base image
};
