#pragma once
// Flat vector painting for the placeholder art: shapes given by signed distance functions, drawn
// anti-aliased with the house look (a 2-pixel near-black outline, one flat colour, a highlight on
// the upper-left edge and a shade on the lower-right edge), plus gradients and outlined text.

#include <functional>
#include <vector>

#include "tools/artgen/manifest.h"
#include "tools/artgen/raster.h"

namespace artgen {

/// A point in image pixels, x right, y down.
struct P {
    float x = 0, y = 0;
};

/// A signed distance: negative inside the shape, positive outside, in pixels.
using Sdf = std::function<float(float x, float y)>;

/// The rectangle a shape may cover (pixels, inclusive bounds are grown by the outline).
struct Bounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// A shape: its distance function and where it lies.
struct Shape {
    Sdf sdf;
    Bounds bounds;
};

Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
/// A rectangle centred on (cx, cy) with half sizes and a corner radius.
Shape roundBox(float cx, float cy, float hw, float hh, float radius);
/// A thick segment with round ends (limbs, barrels).
Shape capsule(P a, P b, float r);
/// A closed polygon (any winding).
Shape polygon(std::vector<P> points);
/// The union of shapes: one silhouette with one outline.
Shape unite(std::vector<Shape> parts);

/// How a shape is painted.
struct Look {
    bool outline = true;  ///< the 2-pixel dark outline
    bool shade = true;    ///< highlight upper-left, shade lower-right
    float width = 2;      ///< outline width in pixels
};

/// The near-black of every outline.
inline constexpr Colour kInk{30, 26, 34, 255};

Colour lighter(Colour c, float f);
Colour darker(Colour c, float f);
Colour mix(Colour a, Colour b, float t);
Colour withAlpha(Colour c, uint8_t a);
/// A colour from hue (degrees), saturation and value (0..1).
Colour hsv(float hue, float sat, float value);

/// Paints a shape onto the canvas; a fill of alpha 0 paints only the outline (a ring).
void paint(Canvas& canvas, const Shape& shape, Colour fill, Look look = {});
/// Paints a shape in one colour (glyphs, scenery): no outline, no shading.
void flat(Canvas& canvas, const Shape& shape, Colour fill);
/// Fills the canvas (or a band of rows) with a vertical gradient from `top` to `bottom`.
void gradient(Canvas& canvas, Colour top, Colour bottom, int y0 = 0, int y1 = -1);
/// Text centred in a box with a dark outline around its glyphs; false when nothing fits.
bool outlinedText(Canvas& canvas, TextPen& pen, const std::string& text, int x, int y, int w, int h,
                  int maxPx, int minPx, Colour fill, Colour edge = kInk, int edgeWidth = 2);
/// A character atlas: one character a cell of `cell` x h pixels left to right, each as large as the
/// cells allow (sideways squeezed a little if need be), on one baseline, with a dark outline.
bool outlinedCells(Canvas& canvas, TextPen& pen, const std::string& chars, int cell, int h, int maxPx,
                   int minPx, Colour fill, Colour edge = kInk, int edgeWidth = 1);

/// A small deterministic random source for texture detail.
struct Dice {
    uint32_t state;
    explicit Dice(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    /// Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * float(next() % 10000) / 10000.0f; }
};

}  // namespace artgen
