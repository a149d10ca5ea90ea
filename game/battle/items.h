#pragma once
// Dropped items, owned by the controller's item list (CGameControler::m_vItems): what a broken box
// leaves on the ground until the hero walks over it or it has lain there too long.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Node;
}

/// One dropped item waiting to be picked up, owned by CGameControler::m_vItems. Its pictures live
/// on the front tile map and go with the record (or with the map on a switch).
struct ItemObject {
    engine::Node* picture = nullptr;  ///< its picture on the front tile map (z 3), or null
    engine::Node* twin = nullptr;     ///< a second picture shown in turn with the first, or null
    float x = 0, y = 0;               ///< the drop point in map points
    int age = 0;                      ///< frames since it was dropped
    int kind = 0;                     ///< item kind: 2..4 gold, 5 and 10 energy, 6 grenade, 7, 8 health,
                                      ///< 9 heal box, 11..19 pictures, 20..25 hero pieces, 30 + w rounds
    int spare = 5;                    ///< the drop's spread (kind 2), otherwise 5; not read
};

namespace items {

/// The energy pickups: kind 5 charges the skill by 10, kind 10 by 5. The drop table never gives
/// them (its kind 5 is "nothing", and a box item naming kind 10 is a picture, kind 11).
inline constexpr int kEnergy = 5;
inline constexpr int kSmallEnergy = 10;
/// Frames an item lies before it goes.
inline constexpr int kLifetime = 570;
/// From this age on the two pictures take turns twice as fast.
inline constexpr int kFastBlinkAge = 450;
/// The hero picks an item up when his feet are nearer than this in x ...
inline constexpr float kPickupX = 40;
/// ... and in y.
inline constexpr float kPickupY = 88;

/// The kind the random drop table gives for a roll 0..99 (5: nothing).
int DropKind(int roll);
/// Rounds one pickup of gun w's bullets gives (0 for ids without any).
int RoundsPerPickup(int w);
/// The picture of an item kind ("" for kinds without one).
std::string Picture(int kind);

}  // namespace items

/// One item in the headless dump: kind, x, y, age.
nlohmann::json ItemToJson(const ItemObject& item);
