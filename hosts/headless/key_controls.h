#pragma once
// The keyboard stand-in for the on-screen controls: a key drives a control by a touch held at
// the control's centre (design points). The desktop window and the input scripts share it, so a
// script's "key j down" is exactly what pressing J does.
//
//   left / a, right / d   the joystick at (90, 80): one touch held left or right of its centre
//   j fire (740, 55)      k jump (757, 155)        l grenade (660, 120)   h heal (550, 35)
//   u special (640, 35)   i skill (35, 310)        o invincibility (30, 220)
//   esc                   the back key (on press)

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/types.h"

namespace hosts {

/// A control the keyboard can drive.
enum class ControlKey { Left, Right, Fire, Jump, Grenade, Heal, Special, Skill, Invincible, Back };

/// The control of a key name ("left", "a", "right", "d", "j", "k", "l", "h", "u", "i", "o",
/// "esc"/"escape"/"back"), case-insensitive; nullopt for other names.
std::optional<ControlKey> controlKeyByName(const std::string& name);
/// The name a script writes for the control ("left", "right", "j" ... "esc").
const char* controlKeyName(ControlKey key);
/// Where the touch of a button control goes (design points); the joystick's for Left/Right.
engine::Vec2 controlCentre(ControlKey key);

/// The joystick's centre and how far from it a walking touch is held.
inline constexpr engine::Vec2 kJoystickCentre{90, 80};
inline constexpr float kJoystickReach = 45;
/// Touch ids the keyboard uses (the mouse is touch 0): the joystick, then one per button.
inline constexpr int kJoystickTouchId = 1000;

/// Turns key presses and releases into touches posted to the director. Several keys may drive the
/// same control (left and A): the touch goes up when the last of them is released.
class KeyControls {
  public:
    /// A key went down.
    void press(ControlKey key);
    /// A key went up.
    void release(ControlKey key);
    /// Lets go of every held control (focus lost). Returns the single releases it made, in order,
    /// so a recording can write them as key ups that replay to the same touches.
    std::vector<ControlKey> releaseAll();
    /// True while the control's touch is held.
    bool isHeld(ControlKey key) const { return held_[static_cast<size_t>(key)] > 0; }

  private:
    void updateJoystick();
    /// Where the walking touch is held for a direction (-1 left, 1 right).
    static engine::Vec2 joystickPoint(int direction);

    std::array<int, 10> held_{};
    ControlKey lastDirection_ = ControlKey::Right;
    int joystickDirection_ = 0;  // -1 left, 0 up, 1 right: where the joystick touch is now
};

}  // namespace hosts
