/*
 * Builds shapes as pairs of a distance function and a bounding rectangle, and turns them into
 * pixels. The shape builders capture their parameters by value, so a Shape stands on its own once
 * returned. Painting walks the pixels inside the bounds, evaluates the distance at each pixel
 * centre, converts it to coverage and passes that to Canvas::blend. Outlined text takes another
 * path: glyphs are drawn on a scratch canvas, their alpha is spread to form the edge, and edge and
 * ink are then blended onto the target.
 */
#include "tools/artgen/paint.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

uint8_t channel(float v) {
    // Clamping comes before the cast because converting an out-of-range float to uint8_t is
    // undefined. Fractions are dropped, so 127.9 becomes 127.
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

Shape circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
            {cx - r, cy - r, cx + r, cy + r}};
}

Shape ellipse(float cx, float cy, float rx, float ry) {
    // The floor of half a pixel keeps the divisions by rx and ry finite for zero or negative
    // radii.
    rx = std::max(rx, 0.5f), ry = std::max(ry, 0.5f);
    const float m = std::min(rx, ry);
    // An estimate, exact only when both radii are equal: the relative distance is scaled by the
    // smaller radius. With rx 10 and ry 5, a point 2 pixels right of the right end gives (1.2 - 1)
    // * 5 = 1.
    return {[=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1) * m; },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape roundBox(float cx, float cy, float hw, float hh, float radius) {
    radius = std::min({radius, hw, hh});
    return {[=](float x, float y) {
                // The offset from an inner box shrunk by the radius, using symmetry to handle one
                // quadrant only. With half sizes 10, radius 2 and a point 11 to the right of the
                // centre, qx is 3 and qy is -8, so the result is 3 + 0 - 2 = 1 pixel outside.
                const float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
                return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
                       radius;
            },
            {cx - hw, cy - hh, cx + hw, cy + hh}};
}

Shape capsule(P a, P b, float r) {
    return {[=](float x, float y) {
                const float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
                const float len2 = bx * bx + by * by;
                // The nearest point on the segment, as a fraction from a to b. When both ends
                // coincide, t stays 0 and the capsule becomes a circle around a.
                const float t = len2 > 0 ? clamp01((px * bx + py * by) / len2) : 0;
                return std::hypot(px - bx * t, py - by * t) - r;
            },
            {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

Shape polygon(std::vector<P> v) {
    // Starts inverted so that the first point sets every side. With no points it stays inverted,
    // and the loops in paint then cover no pixel. It has to be filled before v is moved into the
    // closure.
    Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const P& p : v) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return {[v = std::move(v)](float x, float y) {
                const size_t n = v.size();
                float d = 1e9f;
                bool inside = false;
                // j trails i and starts at the last point, which includes the closing edge without
                // repeating the first point.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const P& a = v[j];
                    const P& c = v[i];
                    const float ex = c.x - a.x, ey = c.y - a.y, wx = x - a.x, wy = y - a.y;
                    const float len2 = ex * ex + ey * ey;
                    const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0;
                    d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
                    // Even-odd test: each edge crossed by a ray to the right flips the state,
                    // whatever the winding. Comparing both ends with the same strict > counts a
                    // shared vertex once and skips horizontal edges, so the divisor is not zero.
                    if ((a.y > y) != (c.y > y) && x < (c.x - a.x) * (y - a.y) / (c.y - a.y) + a.x)
                        inside = !inside;
                }
                return inside ? -d : d;
            },
            b};
}

Shape unite(std::vector<Shape> parts) {
    Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Shape& s : parts) {
        b.x0 = std::min(b.x0, s.bounds.x0), b.y0 = std::min(b.y0, s.bounds.y0);
        b.x1 = std::max(b.x1, s.bounds.x1), b.y1 = std::max(b.y1, s.bounds.y1);
    }
    return {[parts = std::move(parts)](float x, float y) {
                float d = 1e9f;
                // The smallest distance wins, which hides edges buried in another part: a point on
                // the edge of one shape but 3 pixels deep in another yields -3, so no outline
                // appears there.
                for (const Shape& s : parts) d = std::min(d, s.sdf(x, y));
                return d;
            },
            b};
}

Colour lighter(Colour c, float f) {
    // Moves each channel the fraction f of its way to 255: 100 with f = 0.3 gives 146. Alpha is
    // kept.
    return {channel(c.r + (255 - c.r) * f), channel(c.g + (255 - c.g) * f), channel(c.b + (255 - c.b) * f),
            c.a};
}

Colour darker(Colour c, float f) {
    return {channel(c.r * (1 - f)), channel(c.g * (1 - f)), channel(c.b * (1 - f)), c.a};
}

Colour mix(Colour a, Colour b, float t) {
    return {channel(a.r + (b.r - a.r) * t), channel(a.g + (b.g - a.g) * t), channel(a.b + (b.b - a.b) * t),
            channel(a.a + (b.a - a.a) * t)};
}

Colour withAlpha(Colour c, uint8_t a) {
    c.a = a;
    return c;
}

Colour hsv(float hue, float sat, float value) {
    // The second fmod brings negative angles into range: -30 becomes 330.
    hue = std::fmod(std::fmod(hue, 360.0f) + 360.0f, 360.0f);
    // c is the strongest channel and x the middle one before m lifts all three. Hue 30 at full
    // saturation and value gives c = 1, x = 0.5, m = 0, hence 255, 127, 0.
    const float c = value * sat, x = c * (1 - std::fabs(std::fmod(hue / 60.0f, 2) - 1)), m = value - c;
    float r = 0, g = 0, b = 0;
    switch (int(hue / 60) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return {channel((r + m) * 255), channel((g + m) * 255), channel((b + m) * 255), 255};
}

void paint(Canvas& canvas, const Shape& shape, Colour fill, Look look) {
    const float edge = look.outline ? look.width : 0;
    // The bounds grow by the outline and one more pixel for the soft fringe, then are clipped to
    // the canvas.
    const int x0 = std::max(0, int(std::floor(shape.bounds.x0 - edge - 1)));
    const int y0 = std::max(0, int(std::floor(shape.bounds.y0 - edge - 1)));
    const int x1 = std::min(canvas.width - 1, int(std::ceil(shape.bounds.x1 + edge + 1)));
    const int y1 = std::min(canvas.height - 1, int(std::ceil(shape.bounds.y1 + edge + 1)));
    const float span = std::min(shape.bounds.x1 - shape.bounds.x0, shape.bounds.y1 - shape.bounds.y0);
    // The offset is applied on both axes, so the factor of about 1/√2 makes the diagonal step as
    // long as the clamped rim width. A span of 20 gives 2.8, or about 1.98 per axis.
    const float k = std::clamp(span * 0.14f, 1.2f, 7.0f) * 0.7071f;  // the lit and shaded rims
    const Colour lit = lighter(fill, 0.30f), shaded = darker(fill, 0.25f);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float d = shape.sdf(px, py);
            if (d > edge + 0.5f) continue;
            if (look.outline) {
                // A see-through shape is only its outline: a ring outside its edge.
                const float ring = fill.a == 0 ? clamp01(0.5f + d) : 1.0f;
                // Ink goes down before the fill, so a partly covered fill pixel mixes with ink and
                // not with the background. With width 2, coverage is full up to d = 1.5 and gone
                // at 2.5.
                canvas.blend(x, y, kInk, int(255 * clamp01(edge + 0.5f - d) * ring));
            }
            const float inner = clamp01(0.5f - d);
            if (inner <= 0) continue;
            Colour c = fill;
            if (look.shade) {
                // If a step to the upper left leaves the shape, the pixel lies on the lit rim.
                // This is tested first, so in parts thinner than the step the highlight wins over
                // the shade.
                if (shape.sdf(px - k, py - k) > 0)
                    c = lit;
                else if (shape.sdf(px + k, py + k) > 0)
                    c = shaded;
            }
            canvas.blend(x, y, c, int(255 * inner));
        }
}

void flat(Canvas& canvas, const Shape& shape, Colour fill) {
    paint(canvas, shape, fill, Look{false, false, 0});
}

void gradient(Canvas& canvas, Colour top, Colour bottom, int y0, int y1) {
    if (y1 < 0) y1 = canvas.height;
    // One less than the row count, so the last row gets exactly the bottom colour: for rows 0 to
    // 4, h is 4 and row 4 has t = 1. The minimum of 1 avoids dividing by zero for a single row.
    const int h = std::max(1, y1 - y0 - 1);
    for (int y = std::max(0, y0); y < std::min(y1, canvas.height); ++y)
        canvas.fill(0, y, canvas.width, 1, mix(top, bottom, float(y - y0) / float(h)));
}

namespace {

// Paints the ink onto the canvas inside the box, over its alpha spread by e pixels in the edge colour.
void inkWithEdge(Canvas& canvas, const Canvas& ink, int x, int y, int w, int h, Colour edge, int e) {
    // The scratch canvas must have the same size as the target, since both are indexed with
    // canvas.width.
    const int bx0 = std::max(0, x), by0 = std::max(0, y);
    const int bx1 = std::min(canvas.width, x + w), by1 = std::min(canvas.height, y + h);
    for (int yy = by0; yy < by1; ++yy)
        for (int xx = bx0; xx < bx1; ++xx) {
            int best = 0;
            for (int dy = -e; dy <= e && best < 255; ++dy)
                for (int dx = -e; dx <= e; ++dx) {
                    const int sx = xx + dx, sy = yy + dy;
                    if (sx < 0 || sy < 0 || sx >= canvas.width || sy >= canvas.height) continue;
                    // The extra 1 rounds out the disc: e = 1 takes the full 3 x 3 block, while e =
                    // 2 takes (2, 1) but not the corner (2, 2).
                    if (dx * dx + dy * dy > e * e + 1) continue;
                    best = std::max(best, int(ink.rgba[(size_t(sy) * canvas.width + sx) * 4 + 3]));
                }
            if (best) canvas.blend(xx, yy, edge, best);
        }
    // A separate pass after the whole edge is down; otherwise the edge of one glyph could cover
    // the ink of its neighbour.
    for (int yy = by0; yy < by1; ++yy)
        for (int xx = bx0; xx < bx1; ++xx) {
            const uint8_t* p = &ink.rgba[(size_t(yy) * canvas.width + xx) * 4];
            if (p[3]) canvas.blend(xx, yy, Colour{p[0], p[1], p[2], 255}, p[3]);
        }
}

}  // namespace

bool outlinedText(Canvas& canvas, TextPen& pen, const std::string& text, int x, int y, int w, int h,
                  int maxPx, int minPx, Colour fill, Colour edge, int edgeWidth) {
    // The fitting size is found on the fill pass; the edge passes use the same box shrunk by the edge.
    const int e = edgeWidth;
    Canvas ink(canvas.width, canvas.height);
    // Draws on the scratch canvas, so the target is still untouched when no size fits.
    if (!pen.drawCentred(ink, text, x + e, y + e, w - 2 * e, h - 2 * e, maxPx, minPx, fill)) return false;
    inkWithEdge(canvas, ink, x, y, w, h, edge, e);
    return true;
}

bool outlinedCells(Canvas& canvas, TextPen& pen, const std::string& chars, int cell, int h, int maxPx,
                   int minPx, Colour fill, Colour edge, int edgeWidth) {
    const int e = edgeWidth;
    int pixels = 0;
    float squeeze = 1.0f;
    if (!pen.fitCells(chars, cell - 2 * e, h - 2 * e, maxPx, minPx, pixels, squeeze)) return false;
    Canvas ink(canvas.width, canvas.height);
    // Each box is inset by the edge on all sides: with cell 20 and e = 1, the third character gets
    // x = 41 and width 18. A character that fails to load leaves its cell empty.
    for (size_t i = 0; i < chars.size(); ++i)
        pen.drawCell(ink, static_cast<unsigned char>(chars[i]), chars, int(i) * cell + e, e, cell - 2 * e,
                     h - 2 * e, pixels, squeeze, fill);
    inkWithEdge(canvas, ink, 0, 0, canvas.width, h, edge, e);
    return true;
}

}  // namespace artgen
