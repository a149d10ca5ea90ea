#pragma once
// Dropped items, owned by the controller's item list; their fields come with the drops work.

namespace engine {
class Node;
}

/// One dropped item waiting to be picked up, owned by CGameControler::m_vItems.
struct ItemObject {
    engine::Node* node = nullptr;  ///< its picture (owned by the map's tree), or null
};
