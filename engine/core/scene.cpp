/*
 * Sizes and anchors a new scene once, at construction, from the director's winSize.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace engine {

Scene::Scene() {
    setContentSize(director().winSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoresAnchorForPosition(true);
}

}  // namespace engine
