/*
 * Plays the game's touch controls from keys. press() and release() keep a count per control in
 * held_ and post a button's touch only when its count leaves 0 or returns to it. Left and right
 * share one joystick touch, which updateJoystick() moves to match what is held, and Back posts a
 * back key instead of a touch. Each press needs its release(), or a releaseAll(), for its touch to
 * end.
 */
#include "hosts/headless/key_controls.h"

#include <algorithm>
#include <cctype>

#include "engine/core/director.h"

namespace hosts {

std::optional<ControlKey> controlKeyByName(const std::string& name) {
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (n == "left" || n == "a") return ControlKey::Left;
    if (n == "right" || n == "d") return ControlKey::Right;
    if (n == "j") return ControlKey::Fire;
    if (n == "k") return ControlKey::Jump;
    if (n == "l") return ControlKey::Grenade;
    if (n == "h") return ControlKey::Heal;
    if (n == "u") return ControlKey::Special;
    if (n == "i") return ControlKey::Skill;
    if (n == "o") return ControlKey::Invincible;
    if (n == "esc" || n == "escape" || n == "back") return ControlKey::Back;
    return std::nullopt;
}

const char* controlKeyName(ControlKey key) {
    // Indexed by the enum's value, so the order here must follow ControlKey. Each name is one that
    // controlKeyByName() accepts, which lets a recorded key line be read back.
    static constexpr const char* kNames[] = {"left", "right", "j", "k", "l", "h", "u", "i", "o", "esc"};
    return kNames[static_cast<size_t>(key)];
}

engine::Vec2 controlCentre(ControlKey key) {
    switch (key) {
        case ControlKey::Fire:
            return {740, 55};
        case ControlKey::Jump:
            return {757, 155};
        case ControlKey::Grenade:
            return {660, 120};
        case ControlKey::Heal:
            return {550, 35};
        case ControlKey::Special:
            return {640, 35};
        case ControlKey::Skill:
            return {35, 310};
        case ControlKey::Invincible:
            return {30, 220};
        case ControlKey::Left:
        case ControlKey::Right:
        case ControlKey::Back:
            break;
    }
    // Reached for Left, Right and Back, which press() and release() handle before they would ask
    // for a button's centre.
    return kJoystickCentre;
}

namespace {
int touchIdOf(ControlKey key) {
    // Each button has an id of its own above the joystick's, so several can be held together with
    // the walk.
    return kJoystickTouchId + 1 + static_cast<int>(key);
}
}  // namespace

void KeyControls::press(ControlKey key) {
    // Two keys can drive one control, as "left" and "a" do: press both and the count is 2, release
    // one and it is 1, so the control stays held until the second goes up.
    int& count = held_[static_cast<size_t>(key)];
    ++count;
    if (key == ControlKey::Back) {
        if (count == 1) engine::director().postBackKey();
        return;
    }
    if (key == ControlKey::Left || key == ControlKey::Right) {
        // Set on each press, so with both held the newest wins: left, then right walks right, and
        // letting go of right walks left again.
        lastDirection_ = key;
        updateJoystick();
        return;
    }
    if (count == 1) engine::director().postTouchBegan(touchIdOf(key), controlCentre(key));
}

void KeyControls::release(ControlKey key) {
    int& count = held_[static_cast<size_t>(key)];
    // A release without a press, such as a key let go after releaseAll(), is ignored; the count
    // never goes below 0.
    if (count == 0) return;
    --count;
    if (key == ControlKey::Back) return;
    if (key == ControlKey::Left || key == ControlKey::Right) {
        updateJoystick();
        return;
    }
    if (count == 0) engine::director().postTouchEnded(touchIdOf(key), controlCentre(key));
}

std::vector<ControlKey> KeyControls::releaseAll() {
    // Buttons first, then the walk direction the joystick is not showing, then the one it is: the
    // joystick's touch ends where it is, it does not swing to another held direction on the way.
    std::vector<ControlKey> order;
    for (size_t i = 0; i < held_.size(); ++i) {
        const auto key = static_cast<ControlKey>(i);
        if (key == ControlKey::Left || key == ControlKey::Right) continue;
        // A control held twice is listed twice, so the release() calls below bring its count to 0.
        for (int n = held_[i]; n > 0; --n) order.push_back(key);
    }
    const ControlKey shown = joystickDirection_ < 0 ? ControlKey::Left : ControlKey::Right;
    const ControlKey other = shown == ControlKey::Left ? ControlKey::Right : ControlKey::Left;
    for (ControlKey key : {other, shown})
        for (int n = held_[static_cast<size_t>(key)]; n > 0; --n) order.push_back(key);
    for (ControlKey key : order) release(key);
    return order;
}

engine::Vec2 KeyControls::joystickPoint(int direction) {
    // A knob held exactly left of the centre asks for nothing (the joystick's own rule), so the
    // left push is tilted by one point.
    const float dy = direction < 0 ? 1.0f : 0.0f;
    return {kJoystickCentre.x + static_cast<float>(direction) * kJoystickReach, kJoystickCentre.y + dy};
}

void KeyControls::updateJoystick() {
    const bool left = isHeld(ControlKey::Left), right = isHeld(ControlKey::Right);
    int want = 0;
    if (left && right)
        want = lastDirection_ == ControlKey::Left ? -1 : 1;
    else if (left)
        want = -1;
    else if (right)
        want = 1;
    if (want == joystickDirection_) return;
    if (want == 0) {
        // The touch ends at the point it was last pushed to, so joystickDirection_ must still hold
        // the old direction here.
        engine::director().postTouchEnded(kJoystickTouchId, joystickPoint(joystickDirection_));
    } else if (joystickDirection_ == 0) {
        // The joystick's centre jumps to where a touch begins, so the touch starts at the centre
        // and then pushes the knob, as a thumb does.
        engine::director().postTouchBegan(kJoystickTouchId, kJoystickCentre);
        engine::director().postTouchMoved(kJoystickTouchId, joystickPoint(want));
    } else {
        engine::director().postTouchMoved(kJoystickTouchId, joystickPoint(want));
    }
    joystickDirection_ = want;
}

}  // namespace hosts
