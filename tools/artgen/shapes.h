#pragma once
// What each placeholder image shows: the shape chosen for a name (an entry's own `shape=`, else the
// manifest's `style` rules, else the built-in name rules) and the drawing of every shape.

#include <optional>
#include <string>
#include <vector>

#include "tools/artgen/manifest.h"
#include "tools/artgen/raster.h"

namespace artgen {

/// The name an entry is matched and coloured by: the image's asset name, or for a sheet frame the
/// sheet without ".plist", a slash and the frame name ("Monster/js1dz/js1dz_head.png").
std::string styleKey(const ImageEntry& e, const std::string& sheet);

/// The shape to draw: the entry's own, else the first matching manifest rule, else the built-in
/// rules (first match wins), else "plate".
/// A matching manifest rule's colour is put in `ruleColour`.
std::string shapeFor(const ImageEntry& e, const std::string& key, const std::vector<StyleRule>& rules,
                     std::optional<Colour>* ruleColour = nullptr);

/// True when a shape name is one the generator can draw.
bool knownShape(const std::string& shape);
/// Every shape name, for messages and the format notes.
const std::vector<std::string>& shapeNames();

/// Draws an entry as a shape at its exact size.
Canvas drawShaped(const ImageEntry& e, const std::string& key, const std::string& shape, TextPen& pen);

}  // namespace artgen
