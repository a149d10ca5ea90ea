#pragma once
// The falling reward boxes after a boss's death, owned by the controller's list; their fields come
// with the boss work.

namespace engine {
class Node;
}

/// One falling reward box, owned by CGameControler::m_vBoxDowns.
struct BoxDown {
    engine::Node* node = nullptr;  ///< its picture (owned by the map's tree), or null
};
