/*
 * Paints a node tree into an RGBA frame in memory, without a GPU. The tree walk composes each
 * node's transform down to pixels, and the drawing helpers reduce sprites, text, tiles, particles
 * and bars to solid or textured quads for fillQuad, which picks the axis-aligned or the general
 * filler. The clip, the stencil output and its threshold are member state that nested drawing
 * changes and must put back on each way out. A frame begins by resetting and clearing the clip and
 * finishes with endFrame, which drops label images the frame did not use.
 */
#include "hosts/render/software_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "engine/armature/armature.h"
#include "engine/assets/file_system.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/motion_streak.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"
#include "engine/tilemap/tile_map.h"
#include "hosts/render/text_raster.h"

namespace hosts {

using engine::AffineTransform;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// How one quad is painted: tint and opacity, mirroring of the source, blending, and the part of
// the quad kept (a rectangle for bars, a pie slice for radial bars, a soft disc for particles).
struct SoftwareRenderer::Quad {
    float r = 1, g = 1, b = 1, a = 1;  // tint and opacity, 0..1
    bool flipX = false, flipY = false, transpose = false;
    bool additive = false;
    bool smooth = true;
    enum class Shape { Full, Rect, Radial, Disc } shape = Shape::Full;
    Rect rect;        // Rect: the part kept, quad-local points
    Vec2 centre;      // Radial: the pivot, quad-local points
    float sweep = 0;  // Radial: degrees clockwise from twelve o'clock
    // Radial: the slice ends at twelve o'clock instead of starting there, so a sweep of 90 keeps
    // the angles from 270 to 360.
    bool reverse = false;
};

// A rectangle of texture pixels (origin top-left) shown by a quad, maybe stored turned 90° clockwise.
struct SoftwareRenderer::Source {
    // Borrowed: the pixels must stay in place until fillQuad returns. A solid quad passes no
    // Source at all; a Source with null pixels paints nothing.
    const uint8_t* pixels = nullptr;
    int texW = 0, texH = 0;
    float x = 0, y = 0, w = 0, h = 0;  // displayed size w × h
    // When set, the stored area is h texels wide and w tall, because w and h describe the upright
    // picture.
    bool rotated = false;
};

namespace {

AffineTransform translate(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

// Clockwise rotation in a y-up space, like the nodes'.
AffineTransform rotateClockwise(float degrees) {
    const double rad = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
    // At 90 degrees c is 0 and s is 1, so the up vector (0, 1) maps to (1, 0), which points right.
    AffineTransform t;
    t.a = c;
    t.b = -s;
    t.c = s;
    t.d = c;
    return t;
}

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// A texel as premultiplied 0..1 values.
inline void texel(const uint8_t* pixels, int texW, int x, int y, float& r, float& g, float& b, float& a) {
    const uint8_t* p =
        pixels + (static_cast<size_t>(y) * static_cast<size_t>(texW) + static_cast<size_t>(x)) * 4;
    a = p[3] * (1.0f / 255.0f);
    r = p[0] * (1.0f / 255.0f) * a;
    g = p[1] * (1.0f / 255.0f) * a;
    b = p[2] * (1.0f / 255.0f) * a;
}

// "Tile/a.png" from "Tile" and "a.png"; "x/../y" folds to "y".
std::string joinAssetPath(const std::string& dir, const std::string& name) {
    // Without a folder, or with an absolute name, the name comes back as it is, its dots not
    // folded.
    if (dir.empty() || (!name.empty() && name[0] == '/')) return name;
    std::vector<std::string> parts;
    auto push = [&](const std::string& path) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            std::string part = path.substr(start, end - start);
            if (part == "..") {
                // ".." removes the last real part. With none left it is kept, so "a" joined with
                // "../../b" gives "../b".
                if (!parts.empty() && parts.back() != "..")
                    parts.pop_back();
                else
                    parts.push_back(part);
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            // For the last part `end` is the path's size, so `start` becomes size + 1 and the loop
            // stops.
            start = end + 1;
        }
    };
    push(dir);
    push(name);
    // Splitting drops empty parts and with them a leading slash, so the slash of an absolute
    // folder is put back.
    std::string out = dir[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

}  // namespace

SoftwareRenderer::SoftwareRenderer(int width, int height) : text_(std::make_unique<TextRasterizer>()) {
    resize(width, height);
}

SoftwareRenderer::~SoftwareRenderer() = default;

// Each side is at least 1, so the frame has pixels to index. The clip is rebuilt along with the
// frame, since its old bounds could reach outside the new one. The previous picture is lost.
void SoftwareRenderer::resize(int width, int height) {
    frame_ = Image::filled(std::max(1, width), std::max(1, height), {0, 0, 0, 255});
    clip_ = Clip{0, 0, frame_.width, frame_.height, nullptr};
}

AffineTransform SoftwareRenderer::designTransform() const {
    // Design points (y up) to framebuffer pixels (y down), exact fit.
    AffineTransform t;
    // A 960 × 640 design on a 480 × 320 frame gives a = 0.5, d = -0.5 and ty = 320, so design y
    // 640 lands on pixel row 0 and design y 0 on the bottom edge. A design side that is not
    // positive counts as 1, which avoids dividing by zero.
    t.a = static_cast<float>(frame_.width) / (design_.width > 0 ? design_.width : 1);
    t.d = -static_cast<float>(frame_.height) / (design_.height > 0 ? design_.height : 1);
    t.ty = static_cast<float>(frame_.height);
    return t;
}

Vec2 SoftwareRenderer::designToPixel(Vec2 design) const {
    return designTransform().apply(design);
}

// The bounds must lie inside the frame, since rows are addressed without a check. The clip's mask
// is not consulted.
void SoftwareRenderer::clear(const Clip& clip) {
    const uint8_t black[4] = {0, 0, 0, 255};
    for (int y = clip.y0; y < clip.y1; ++y) {
        uint8_t* p = &frame_.rgba[(static_cast<size_t>(y) * static_cast<size_t>(frame_.width) +
                                   static_cast<size_t>(clip.x0)) *
                                  4];
        for (int x = clip.x0; x < clip.x1; ++x, p += 4) std::memcpy(p, black, 4);
    }
}

void SoftwareRenderer::draw(Node& scene) {
    clip_ = Clip{0, 0, frame_.width, frame_.height, nullptr};
    clear(clip_);
    drawTree(scene, designTransform());
    // The overlay goes over the finished picture and uses the same design transform, so its
    // outlines fall on the nodes they describe.
    if (debugOverlay_) drawOverlay(scene, designTransform());
    endFrame();
}

void SoftwareRenderer::drawTransition(const engine::TransitionView& view) {
    const float p = clamp01(view.progress);
    const Clip full{0, 0, frame_.width, frame_.height, nullptr};
    clip_ = full;
    clear(full);
    // Kinds 0, 1 and 3 uncover the incoming scene through a growing rectangle. Kind 4 and unknown
    // kinds take the fade.
    if (view.kind == 4 || (view.kind != 0 && view.kind != 1 && view.kind != 3)) {
        // Fade through black: the outgoing scene darkens to black, then the incoming one lightens.
        Node* shown = p < 0.5f ? view.outgoing : view.incoming;
        if (shown) drawTree(*shown, designTransform());
        // At p = 0.25 the outgoing scene has light 0.5, at p = 0.5 the picture is black, and at p
        // = 0.75 the incoming scene has light 0.5.
        const float light = p < 0.5f ? 1 - 2 * p : 2 * p - 1;
        uint8_t dimmed[256];
        for (int v = 0; v < 256; ++v)
            dimmed[v] = static_cast<uint8_t>(std::lround(static_cast<float>(v) * light));
        // Each of the 256 levels was rounded once above, so this pass is a lookup. Alpha is left
        // as it is.
        for (size_t i = 0; i < frame_.rgba.size(); i += 4)
            for (size_t c = 0; c < 3; ++c) frame_.rgba[i + c] = dimmed[frame_.rgba[i + c]];
    } else {
        if (view.outgoing) drawTree(*view.outgoing, designTransform());
        Clip shown = full;
        const int w = frame_.width, h = frame_.height;
        if (view.kind == 0) {
            // The rectangle grows from the left edge: on a frame 800 wide, p = 0.25 uncovers
            // columns 0 to 199.
            shown.x1 = static_cast<int>(std::lround(p * static_cast<float>(w)));
        } else if (view.kind == 1) {
            // Pixel rows count downward, so a falling y0 uncovers the scene from the bottom edge
            // up.
            shown.y0 = h - static_cast<int>(std::lround(p * static_cast<float>(h)));
        } else {
            const int hw = static_cast<int>(std::lround(p * static_cast<float>(w) / 2));
            const int hh = static_cast<int>(std::lround(p * static_cast<float>(h) / 2));
            // The rectangle grows from the centre: at 800 × 480 and p = 0.5, hw is 200 and hh is
            // 120, which uncovers columns 200 to 599 and rows 120 to 359.
            shown = Clip{w / 2 - hw, h / 2 - hh, w / 2 + hw, h / 2 + hh, nullptr};
        }
        if (shown.x0 < shown.x1 && shown.y0 < shown.y1) {
            clip_ = shown;
            // The outgoing scene is already painted here and would show through wherever the
            // incoming one leaves pixels untouched.
            clear(shown);
            if (view.incoming) drawTree(*view.incoming, designTransform());
        }
    }
    clip_ = full;
    endFrame();
}

void SoftwareRenderer::drawDirector() {
    engine::Director& d = engine::director();
    // Two scenes at once mean a transition is running. A duration of zero counts as finished,
    // which avoids the division.
    if (d.outgoingScene() && d.runningScene()) {
        const auto& t = d.transition();
        float progress =
            t.duration > 0 ? static_cast<float>(t.elapsed) / static_cast<float>(t.duration) : 1.0f;
        drawTransition({d.outgoingScene(), d.runningScene(), t.kind, progress});
    } else if (d.runningScene()) {
        draw(*d.runningScene());
    } else {
        // With no running scene the frame is still blanked, or the last picture would stay in it.
        clip_ = Clip{0, 0, frame_.width, frame_.height, nullptr};
        clear(clip_);
        endFrame();
    }
}

// An entry survives if cachedText marked it since the previous call, and its mark is then taken
// off for the next frame. So this must run once per frame, after drawing: a second call in a row
// would empty the cache.
void SoftwareRenderer::endFrame() {
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        if (!it->second.used) {
            it = textCache_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

// --- the tree ------------------------------------------------------------------------------------

void SoftwareRenderer::drawTree(Node& node, const AffineTransform& parentToPixel) {
    // An invisible node hides its whole subtree, because the children are reached only through it.
    if (!node.isVisible()) return;
    // `after` applies its argument first, so a point goes from the node to its parent and then to
    // pixels.
    const AffineTransform toPixel = parentToPixel.after(node.nodeToParentTransform());
    if (dynamic_cast<engine::ClippingNode*>(&node)) {
        drawClipped(node, parentToPixel, toPixel);
        return;
    }
    const Clip saved = clip_;
    if (auto* view = dynamic_cast<engine::ScrollView*>(&node)) {
        // The container shows only inside the view.
        const Size v = view->viewSize();
        const Rect box = toPixel.apply(Rect{0, 0, v.width, v.height});
        // Intersecting with the current clip, not replacing it, keeps a nested view inside the
        // outer one. The clip is an upright rectangle, so a rotated view is cut to its pixel
        // bounds and not to its slanted edges.
        clip_.x0 = std::max(clip_.x0, static_cast<int>(std::lround(box.minX())));
        clip_.y0 = std::max(clip_.y0, static_cast<int>(std::lround(box.minY())));
        clip_.x1 = std::min(clip_.x1, static_cast<int>(std::lround(box.maxX())));
        clip_.y1 = std::min(clip_.y1, static_cast<int>(std::lround(box.maxY())));
        if (clip_.x0 >= clip_.x1 || clip_.y0 >= clip_.y1) {
            // Without this, the siblings drawn next would inherit the empty clip.
            clip_ = saved;
            return;
        }
    }
    // Children with a negative z order are painted before the node's own picture and so lie behind
    // it; the others go on top. Within a pass the order of children() stands.
    drawChildren(node, toPixel, true);
    drawOwn(node, parentToPixel, toPixel);
    drawChildren(node, toPixel, false);
    clip_ = saved;
}

void SoftwareRenderer::drawChildren(Node& node, const AffineTransform& toPixel, bool negative) {
    for (const auto& child : node.children()) {
        if (!child || (child->zOrder() < 0) != negative) continue;
        drawTree(*child, toPixel);
    }
}

// Draws the stencil as ink, merges the ink with the mask already in force, then draws the node and
// its children through the result. Without a stencil the content is drawn under the outer clip
// alone.
void SoftwareRenderer::drawClipped(Node& node, const AffineTransform& parentToPixel,
                                   const AffineTransform& toPixel) {
    auto& clipping = static_cast<engine::ClippingNode&>(node);
    const Clip saved = clip_;
    // Two reused buffers per nesting depth: the stencil's ink and the pixels allowed.
    const size_t depth = maskDepth_++;
    // Depth 0 uses buffers 0 and 1, depth 1 uses buffers 2 and 3, so a clipping node nested in
    // another's stencil or content does not overwrite pixels that are still needed.
    if (maskBuffers_.size() < 2 * (depth + 1)) maskBuffers_.resize(2 * (depth + 1));
    if (Node* stencil = clipping.stencil()) {
        const size_t count = static_cast<size_t>(frame_.width) * static_cast<size_t>(frame_.height);
        std::vector<uint8_t>& ink = maskBuffers_[2 * depth];
        std::vector<uint8_t>& allowed = maskBuffers_[2 * depth + 1];
        ink.assign(count, 0);
        // The stencil may itself be drawn inside an outer stencil. That one's output and threshold
        // have to come back afterwards, or the rest of it would be marked in the wrong buffer.
        auto* previousOut = maskOut_;
        const float previousThreshold = maskThreshold_;
        maskOut_ = &ink;
        maskThreshold_ = clipping.alphaThreshold();
        // While maskOut_ is set, the general filler marks ink and leaves the frame's colours
        // alone. The stencil is placed in this node's space, as a child would be.
        drawTree(*stencil, toPixel);
        maskOut_ = previousOut;
        maskThreshold_ = previousThreshold;
        allowed.resize(count);
        const bool inverted = clipping.isInverted();
        // A pixel passes when the outer mask lets it through and it is inked, or not inked if the
        // node is inverted. Folding the outer mask in here leaves the fillers a single mask to
        // test.
        for (size_t i = 0; i < count; ++i)
            allowed[i] = (!saved.mask || saved.mask[i]) && ((ink[i] != 0) != inverted) ? 1 : 0;
        clip_.mask = allowed.data();
    }
    drawChildren(node, toPixel, true);
    drawOwn(node, parentToPixel, toPixel);
    drawChildren(node, toPixel, false);
    // Until this point clip_.mask points into this depth's buffer, so the depth is given back only
    // after the content has been drawn.
    clip_ = saved;
    --maskDepth_;
}

// The first matching type wins, so a class derived from another one tested here has to be tested
// before it. A node that matches none paints nothing of its own; drawTree and drawClipped still
// draw its children.
void SoftwareRenderer::drawOwn(Node& node, const AffineTransform& parentToPixel,
                               const AffineTransform& toPixel) {
    const engine::Color3B colour = node.color();
    const uint8_t opacity = node.opacity();
    if (auto* sprite = dynamic_cast<engine::Sprite*>(&node)) {
        if (sprite->frame())
            drawFrame(*sprite->frame(), toPixel, sprite->isFlipX(), sprite->isFlipY(), colour, opacity,
                      nullptr);
        return;
    }
    if (auto* label = dynamic_cast<engine::TextLabel*>(&node)) {
        drawText(node, label->textLayout(), label->fontSize(), toPixel,
                 {colour.r, colour.g, colour.b, opacity});
        return;
    }
    if (auto* layer = dynamic_cast<engine::ColorLayer*>(&node)) {
        Quad q;
        q.r = colour.r / 255.0f, q.g = colour.g / 255.0f, q.b = colour.b / 255.0f, q.a = opacity / 255.0f;
        fillQuad(toPixel, layer->contentSize().width, layer->contentSize().height, nullptr, q);
        return;
    }
    if (auto* nine = dynamic_cast<engine::NineSliceSprite*>(&node)) {
        engine::Texture* tex = nine->texture();
        const std::vector<uint8_t>* px = tex ? tex->pixels() : nullptr;
        if (!px) return;
        Quad q;
        q.r = colour.r / 255.0f, q.g = colour.g / 255.0f, q.b = colour.b / 255.0f, q.a = opacity / 255.0f;
        q.smooth = tex->isSmooth();
        for (const auto& piece : nine->pieces()) {
            // A piece with no area on either side has nothing to show, for instance when the
            // sprite is squeezed to the size of its corners.
            if (piece.srcW <= 0 || piece.srcH <= 0 || piece.dest.size.width <= 0 ||
                piece.dest.size.height <= 0)
                continue;
            Source src{px->data(), tex->width(), tex->height(), piece.srcX,
                       piece.srcY, piece.srcW,   piece.srcH,    false};
            // The piece's source is stretched over its destination rectangle.
            AffineTransform place = translate(piece.dest.origin.x, piece.dest.origin.y);
            fillQuad(toPixel.after(place), piece.dest.size.width, piece.dest.size.height, &src, q);
        }
        return;
    }
    if (auto* atlas = dynamic_cast<engine::AtlasLabel*>(&node)) {
        engine::Texture* tex = atlas->texture();
        const std::vector<uint8_t>* px = tex ? tex->pixels() : nullptr;
        if (!px) return;
        Quad q;
        q.r = colour.r / 255.0f, q.g = colour.g / 255.0f, q.b = colour.b / 255.0f, q.a = opacity / 255.0f;
        q.smooth = tex->isSmooth();
        const float gw = static_cast<float>(atlas->glyphWidth()),
                    gh = static_cast<float>(atlas->glyphHeight());
        for (const auto& glyph : atlas->glyphs()) {
            Source src{px->data(), tex->width(), tex->height(), glyph.srcX, glyph.srcY, gw, gh, false};
            // Glyphs share one baseline at y = 0 and one cell size; only their x differs.
            fillQuad(toPixel.after(translate(glyph.x, 0)), gw, gh, &src, q);
        }
        return;
    }
    if (auto* bar = dynamic_cast<engine::ProgressBar*>(&node)) {
        engine::Sprite* sprite = bar->sprite();
        if (!sprite || !sprite->frame()) return;
        // Either shape is given in points of the untrimmed sprite box. drawFrame moves it into the
        // trimmed quad.
        Quad shape;
        if (bar->type() == engine::ProgressType::Bar) {
            shape.shape = Quad::Shape::Rect;
            shape.rect = bar->visibleRect();
        } else {
            shape.shape = Quad::Shape::Radial;
            const Size s = bar->contentSize();
            shape.centre = {bar->midpoint().x * s.width, bar->midpoint().y * s.height};
            shape.sweep = bar->sweepDegrees();
            shape.reverse = bar->isReverseDirection();
        }
        // Tint and opacity come from the bar's sprite, not from the bar node.
        drawFrame(*sprite->frame(), toPixel, sprite->isFlipX(), sprite->isFlipY(), sprite->color(),
                  sprite->opacity(), &shape);
        return;
    }
    if (auto* streak = dynamic_cast<engine::MotionStreak*>(&node)) {
        // Points are in the parent's space: a strip through them, fading with age.
        const auto& pts = streak->points();
        // The points' ages are divided by this below, so the fade time is first brought to ticks.
        const float fade = static_cast<float>(engine::secondsToTicks(streak->fadeSeconds()));
        const float stroke = streak->strokeWidth();
        for (size_t i = 1; i < pts.size(); ++i) {
            const Vec2 p0 = pts[i - 1].position, p1 = pts[i].position;
            const Vec2 d = p1 - p0;
            const float len = d.length();
            // Two points on the same spot give no direction, and dividing by their distance would
            // fail.
            if (len < 1e-4f) continue;
            const Vec2 u = d / len, n{-u.y, u.x};
            AffineTransform m;
            m.a = u.x, m.b = u.y, m.c = n.x, m.d = n.y;
            // The quad's x axis runs along the segment and its y axis across it, so the corner
            // moves back by half the stroke. From (0, 0) to (10, 0) with stroke 4 the corner is
            // (0, -2), and the quad covers y from -2 to 2.
            m.tx = p0.x - n.x * stroke / 2, m.ty = p0.y - n.y * stroke / 2;
            const float age = static_cast<float>(pts[i - 1].age + pts[i].age) / 2;
            Quad q;
            q.r = colour.r / 255.0f, q.g = colour.g / 255.0f, q.b = colour.b / 255.0f;
            // A segment fades by the mean age of its ends: ages 10 and 20 with a fade of 60 ticks
            // give 1 - 15 / 60 = 0.75. A fade of zero hides the streak.
            q.a = (opacity / 255.0f) * clamp01(fade > 0 ? 1 - age / fade : 0);
            fillQuad(parentToPixel.after(m), len, stroke, nullptr, q);
        }
        return;
    }
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(&node)) {
        engine::Texture* tex = particles->texture();
        const std::vector<uint8_t>* px = tex ? tex->pixels() : nullptr;
        const bool additive = particles->description().blendDestination == 1;
        for (const auto& p : particles->particles()) {
            if (p.size <= 0) continue;
            Quad q;
            // Particle colours are floats and are clamped before the node's tint and opacity are
            // multiplied in.
            q.r = clamp01(p.color.r) * colour.r / 255.0f, q.g = clamp01(p.color.g) * colour.g / 255.0f;
            q.b = clamp01(p.color.b) * colour.b / 255.0f, q.a = clamp01(p.color.a) * opacity / 255.0f;
            q.additive = additive;
            // Read from the last step to the first: the quad's centre goes to the origin, the quad
            // turns about it, then it moves to the particle's position. In another order it would
            // swing around its corner.
            AffineTransform m = toPixel.after(translate(p.position.x, p.position.y))
                                    .after(rotateClockwise(p.rotation))
                                    .after(translate(-p.size / 2, -p.size / 2));
            if (px) {
                q.smooth = tex->isSmooth();
                Source src{px->data(),
                           tex->width(),
                           tex->height(),
                           0,
                           0,
                           static_cast<float>(tex->width()),
                           static_cast<float>(tex->height()),
                           false};
                fillQuad(m, p.size, p.size, &src, q);
            } else {
                // Without texture pixels the particle becomes a solid disc that fades toward its
                // rim.
                q.shape = Quad::Shape::Disc;
                fillQuad(m, p.size, p.size, nullptr, q);
            }
        }
        return;
    }
    if (dynamic_cast<engine::TileLayer*>(&node)) {
        drawTileLayer(node, toPixel);
        return;
    }
    if (auto* armature = dynamic_cast<engine::Armature*>(&node)) {
        drawArmature(*armature, toPixel);
        return;
    }
}

void SoftwareRenderer::drawArmature(const engine::Armature& armature, const AffineTransform& toPixel) {
    // Each bone's shown picture, pivoted on its display anchor at the bone's transform, in z order.
    for (const engine::Bone* bone : armature.bonesInDrawOrder()) {
        const engine::SpriteFrame* frame = bone->drawnFrame();
        if (!frame) continue;
        const engine::DisplayData* display = bone->shownDisplay();
        engine::PixelSize size = frame->originalSize();
        // A frame without an untrimmed size falls back to its trimmed rectangle. drawFrame makes
        // the same choice, so the pivot and the picture agree.
        if (size.width <= 0 || size.height <= 0) size = {frame->rect().width, frame->rect().height};
        const AffineTransform pivot =
            translate(-display->anchor.x * size.width, -display->anchor.y * size.height);
        drawFrame(*frame, toPixel.after(bone->boneToNodeTransform()).after(pivot), false, false,
                  bone->color(), bone->opacity(), nullptr);
    }
}

// --- the debug overlay -----------------------------------------------------------------------------

namespace {

// What the overlay calls a node: its kind, tag and what it shows.
std::string overlayName(const Node& node) {
    std::string name = node.kind();
    // A tag of -1 is taken as untagged and left out.
    if (node.tag() != -1) name += " #" + std::to_string(node.tag());
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(&node)) {
        if (sprite->frame()) name += " " + sprite->frame()->name();
    } else if (auto* arm = dynamic_cast<const engine::Armature*>(&node)) {
        name += " " + arm->name();
        if (!arm->animation().movementName().empty()) name += " / " + arm->animation().movementName();
    } else if (auto* map = dynamic_cast<const engine::TileMap*>(&node)) {
        name += " " + map->fileName();
    }
    return name;
}

}  // namespace

// Walks the tree with the same transforms as drawTree but ignores clip_, so nodes cut off by a
// scroll view or a stencil still show their outlines.
void SoftwareRenderer::drawOverlay(Node& node, const AffineTransform& parentToPixel) {
    if (!node.isVisible()) return;
    const AffineTransform toPixel = parentToPixel.after(node.nodeToParentTransform());
    const Size s = node.contentSize();
    const bool scene = node.parent() == nullptr;
    // The root, tile maps and tile layers get no box. A map gets its caption and its objects below
    // instead.
    if (!scene && s.width > 0 && s.height > 0 && !dynamic_cast<engine::TileLayer*>(&node) &&
        !dynamic_cast<engine::TileMap*>(&node)) {
        const bool body = dynamic_cast<engine::Armature*>(&node) != nullptr;
        const engine::Color4B colour =
            body ? engine::Color4B{255, 80, 255, 255} : engine::Color4B{255, 255, 255, 160};
        overlayBox(toPixel, Rect{0, 0, s.width, s.height}, colour);
        overlayText(overlayName(node), toPixel.apply(Vec2{0, s.height}), colour);
    }
    if (auto* map = dynamic_cast<engine::TileMap*>(&node)) {
        overlayText(overlayName(node), toPixel.apply(Vec2{4, 20}), {255, 255, 255, 255});
        for (const auto& group : map->objectGroups()) {
            if (!group) continue;
            // The group name picks the colour, the last one serving names not listed. Objects of
            // "pengzhuang" also go without an id caption.
            const std::string& g = group->groupName();
            const engine::Color4B colour = g == "pengzhuang" ? engine::Color4B{255, 60, 60, 255}
                                           : g == "zuobiao3" ? engine::Color4B{60, 230, 255, 255}
                                           : g == "zuobiao2" ? engine::Color4B{80, 255, 80, 255}
                                                             : engine::Color4B{255, 230, 60, 255};
            for (const auto& object : group->objects()) {
                const float x = object.floatForKey("x"), y = object.floatForKey("y");
                const float w = object.floatForKey("width"), h = object.floatForKey("height");
                // An object without area is a point, drawn as a cross reaching 4 pixels each way
                // whatever the zoom.
                if (w > 0 && h > 0) {
                    overlayBox(toPixel, Rect{x, y, w, h}, colour);
                } else {
                    const Vec2 p = toPixel.apply(Vec2{x, y});
                    overlayLine({p.x - 4, p.y}, {p.x + 4, p.y}, colour);
                    overlayLine({p.x, p.y - 4}, {p.x, p.y + 4}, colour);
                }
                if (g != "pengzhuang" && object.has("id"))
                    overlayText(g + " " + object.valueForKey("id"), toPixel.apply(Vec2{x, y + h}), colour);
            }
        }
    }
    for (const auto& child : node.children())
        if (child) drawOverlay(*child, toPixel);
}

// The four corners are mapped one by one, so a rotated or skewed node gets a slanted outline
// instead of its upright bounds.
void SoftwareRenderer::overlayBox(const AffineTransform& toPixel, Rect box, engine::Color4B colour) {
    const Vec2 a = toPixel.apply(Vec2{box.minX(), box.minY()}),
               b = toPixel.apply(Vec2{box.maxX(), box.minY()});
    const Vec2 c = toPixel.apply(Vec2{box.maxX(), box.maxY()}),
               d = toPixel.apply(Vec2{box.minX(), box.maxY()});
    overlayLine(a, b, colour);
    overlayLine(b, c, colour);
    overlayLine(c, d, colour);
    overlayLine(d, a, colour);
}

void SoftwareRenderer::overlayLine(Vec2 a, Vec2 b, engine::Color4B colour) {
    const float len = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    // A degenerate transform can give infinite or huge coordinates, and the step count below could
    // not hold them.
    if (!std::isfinite(len) || len > 100000) return;
    // One step per pixel along the longer axis leaves no gaps: from (0, 0) to (8, 3) there are 8
    // steps and 9 samples, both ends included. A line of no length still gets one step, which
    // keeps the division below defined.
    const int steps = std::max(1, static_cast<int>(std::ceil(len)));
    const uint32_t alpha = colour.a;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int x = static_cast<int>(std::floor(a.x + (b.x - a.x) * t));
        const int y = static_cast<int>(std::floor(a.y + (b.y - a.y) * t));
        if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) continue;
        uint8_t* p =
            &frame_
                 .rgba[(static_cast<size_t>(y) * static_cast<size_t>(frame_.width) + static_cast<size_t>(x)) *
                       4];
        // Colour 255 at alpha 160 over 100 gives (40800 + 9500) / 255 = 197. The frame's own alpha
        // is not touched.
        p[0] = static_cast<uint8_t>((colour.r * alpha + p[0] * (255 - alpha)) / 255);
        p[1] = static_cast<uint8_t>((colour.g * alpha + p[1] * (255 - alpha)) / 255);
        p[2] = static_cast<uint8_t>((colour.b * alpha + p[2] * (255 - alpha)) / 255);
    }
}

void SoftwareRenderer::overlayText(const std::string& text, Vec2 pixel, engine::Color4B colour) {
    auto it = overlayTexts_.find(text);
    if (it == overlayTexts_.end()) {
        // Captions are cached by text alone, because size 10 and scale 1 are fixed and the colour
        // comes in while blending. The cache is emptied before the new entry goes in, so the
        // reference taken below stays good.
        if (overlayTexts_.size() > 4096) overlayTexts_.clear();
        const engine::TextLayout layout = engine::fontMetrics().layout(text, 10);
        it = overlayTexts_.emplace(text, text_->render(layout, 10, 1)).first;
    }
    const Image& image = it->second;
    // The caption sits just above the point (a box's top-left corner).
    const int x0 = static_cast<int>(std::lround(pixel.x)),
              y0 = static_cast<int>(std::lround(pixel.y)) - image.height;
    for (int y = 0; y < image.height; ++y) {
        const int fy = y0 + y;
        if (fy < 0 || fy >= frame_.height) continue;
        for (int x = 0; x < image.width; ++x) {
            const int fx = x0 + x;
            if (fx < 0 || fx >= frame_.width) continue;
            // Just the alpha of the rendered caption is read, as coverage, and scaled by the
            // colour's alpha: 200 at alpha 160 gives 125.
            const uint32_t a = image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                           static_cast<size_t>(x)) *
                                              4 +
                                          3] *
                               colour.a / 255;
            if (a == 0) continue;
            uint8_t* p = &frame_.rgba[(static_cast<size_t>(fy) * static_cast<size_t>(frame_.width) +
                                       static_cast<size_t>(fx)) *
                                      4];
            // The caption darkens what lies under it, so it reads on any ground.
            p[0] = static_cast<uint8_t>((colour.r * a + p[0] / 3 * (255 - a)) / 255);
            p[1] = static_cast<uint8_t>((colour.g * a + p[1] / 3 * (255 - a)) / 255);
            p[2] = static_cast<uint8_t>((colour.b * a + p[2] / 3 * (255 - a)) / 255);
        }
    }
}

// --- pieces ----------------------------------------------------------------------------------------

void SoftwareRenderer::drawFrame(const engine::SpriteFrame& frame, const AffineTransform& contentToPixel,
                                 bool flipX, bool flipY, engine::Color3B colour, uint8_t opacity,
                                 const Quad* shape) {
    engine::Texture* tex = frame.texture();
    const std::vector<uint8_t>* px = tex ? tex->pixels() : nullptr;
    if (!px) return;
    const engine::PixelRect r = frame.rect();
    engine::PixelSize orig = frame.originalSize();
    if (orig.width <= 0 || orig.height <= 0) orig = {r.width, r.height};
    // The trimmed image sits in the untrimmed box, moved from its centre by the offset.
    float ox = (orig.width - r.width) / 2 + frame.offset().x;
    float oy = (orig.height - r.height) / 2 + frame.offset().y;
    // Mirroring swaps the margins of the trimmed image. In a box 100 wide, an image 60 wide with
    // offset 5 starts at 20 + 5 = 25 and leaves 15 on the right, so the mirrored one starts at 15.
    if (flipX) ox = orig.width - ox - r.width;
    if (flipY) oy = orig.height - oy - r.height;
    // A caller's shape brings the part to keep; the tint, flips and smoothing it holds are
    // overwritten below.
    Quad q = shape ? *shape : Quad{};
    q.r = colour.r / 255.0f, q.g = colour.g / 255.0f, q.b = colour.b / 255.0f, q.a = opacity / 255.0f;
    q.flipX = flipX, q.flipY = flipY;
    q.smooth = tex->isSmooth();
    // The kept part and the pivot arrive relative to the untrimmed box, while fillQuad measures
    // from the trimmed quad's corner. With ox = 25, a bar's left edge at 0 becomes -25.
    q.rect.origin -= Vec2{ox, oy};
    q.centre -= Vec2{ox, oy};
    Source src{px->data(), tex->width(), tex->height(), r.x, r.y, r.width, r.height, frame.isRotated()};
    fillQuad(contentToPixel.after(translate(ox, oy)), r.width, r.height, &src, q);
}

const Image& SoftwareRenderer::cachedText(const Node& node, const engine::TextLayout& layout, float fontSize,
                                          float scale) {
    std::string key;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3f|%.4f|%.3f|%.3f|", fontSize, scale, layout.size.width,
                  layout.size.height);
    key += buf;
    for (const auto& line : layout.lines) {
        std::snprintf(buf, sizeof buf, "%.3f,%.3f:", line.x, line.baseline);
        key += buf;
        // The text is appended outside the fixed buffer, since its length has no bound.
        key += line.text;
        key += '\n';
    }
    // A label has one entry, found by its address. The key holds font size, scale, layout size,
    // line positions and text, so a changed label, or a new one at a reused address, mismatches
    // and is rendered again. Tint is not in the key because it is applied when the quad is
    // painted.
    CachedImage& entry = textCache_[&node];
    if (entry.key != key || entry.image.empty()) {
        entry.key = std::move(key);
        entry.image = text_->render(layout, fontSize, scale);
    }
    // Without this mark endFrame would drop the image and the label would be rendered anew each
    // frame.
    entry.used = true;
    return entry.image;
}

void SoftwareRenderer::drawText(Node& node, const engine::TextLayout& layout, float fontSize,
                                const AffineTransform& toPixel, engine::Color4B tint) {
    if (layout.lines.empty() || layout.size.width <= 0 || layout.size.height <= 0) return;
    // Rasterise at the pixel density the label is shown at (quantised, so animations reuse images).
    const float sx = std::hypot(toPixel.a, toPixel.b), sy = std::hypot(toPixel.c, toPixel.d);
    // A density of 1.03 is 16.48 sixteenths, which rounds to 16 and gives 1.0. The clamp below
    // keeps the image from vanishing on tiny labels and from growing without limit on magnified
    // ones.
    float scale = std::round(std::max(sx, sy) * 16) / 16;
    scale = std::clamp(scale, 0.0625f, 8.0f);
    const Image& image = cachedText(node, layout, fontSize, scale);
    if (image.empty()) return;
    Quad q;
    q.r = tint.r / 255.0f, q.g = tint.g / 255.0f, q.b = tint.b / 255.0f, q.a = tint.a / 255.0f;
    q.smooth = true;
    Source src{image.rgba.data(),
               image.width,
               image.height,
               0,
               0,
               static_cast<float>(image.width),
               static_cast<float>(image.height),
               false};
    // Dividing by the scale turns image pixels back into the label's points: 200 pixels at scale 2
    // cover 100 points, and toPixel then brings them to screen size.
    fillQuad(toPixel, static_cast<float>(image.width) / scale, static_cast<float>(image.height) / scale, &src,
             q);
}

engine::Texture* SoftwareRenderer::tilesetTexture(const std::string& mapDir, const std::string& image) {
    // The folder is part of the key, since one relative name can mean different files for two
    // maps.
    const std::string key = mapDir + "|" + image;
    auto it = resolvedTilesets_.find(key);
    if (it == resolvedTilesets_.end()) {
        // The map reader resolves tileset images to asset names already; a name relative to the
        // map's folder is tried next. A texture cached under the name (made in memory) counts.
        auto found = [](const std::string& n) {
            return engine::textures().contains(n) || engine::files().exists(n);
        };
        std::string name = image;
        if (!found(name)) name = joinAssetPath(mapDir, image);
        if (!found(name)) name.clear();
        if (name.empty()) engine::logWarning("tile map: the tileset image %s cannot be found", image.c_str());
        // An empty name is stored too, so a missing image is looked up and logged once and not
        // again for each tile.
        it = resolvedTilesets_.emplace(key, name).first;
    }
    if (it->second.empty()) return nullptr;
    engine::RefPtr<engine::Texture> tex = engine::textures().addImage(it->second);
    // A file that is found but cannot be loaded is marked missing as well, which stops later tiles
    // from trying again.
    if (!tex) it->second.clear();
    return tex.get();  // the cache keeps it alive
}

void SoftwareRenderer::drawTileLayer(Node& node, const AffineTransform& toPixel) {
    auto& layer = static_cast<engine::TileLayer&>(node);
    const auto& sets = layer.tilesets();
    const Size cell = layer.tileSize();
    // The cell size is a divisor below, so a layer without one is left out.
    if (sets.empty() || cell.width <= 0 || cell.height <= 0) return;
    std::string mapDir;
    // The nearest tile map above the layer gives the folder: "maps/a.tmx" yields "maps", and a
    // name without a slash leaves it empty.
    for (Node* p = layer.parent(); p; p = p->parent()) {
        if (auto* map = dynamic_cast<engine::TileMap*>(p)) {
            const size_t slash = map->fileName().rfind('/');
            if (slash != std::string::npos) mapDir = map->fileName().substr(0, slash);
            break;
        }
    }
    // Only the cells that can reach the clip rectangle (tall tiles reach up from their cell).
    const AffineTransform inv = toPixel.inverted();
    const Rect local =
        inv.apply(Rect{static_cast<float>(clip_.x0), static_cast<float>(clip_.y0),
                       static_cast<float>(clip_.x1 - clip_.x0), static_cast<float>(clip_.y1 - clip_.y0)});
    float tallest = cell.height;
    for (const auto& ts : sets) {
        tallest = std::max(tallest, static_cast<float>(ts.tileHeight));
        for (const auto& t : ts.tiles) tallest = std::max(tallest, static_cast<float>(t.height));
    }
    const int w = layer.layerWidth(), h = layer.layerHeight();
    // A tall tile based below the clip can still reach into it. With cells 32 high and a tile 96
    // high this is 3 + 1 = 4, so four further rows are visited below the first visible one.
    const int extra = static_cast<int>(std::ceil(tallest / cell.height)) + 1;
    const int col0 = std::max(0, static_cast<int>(std::floor(local.minX() / cell.width)) - extra);
    const int col1 = std::min(w - 1, static_cast<int>(std::floor(local.maxX() / cell.width)) + 1);
    // Rows are counted from the bottom here, as in the layer's y-up space, and kept within the
    // layer so that tileGidAt gets valid cells.
    const int up0 = std::max(0, static_cast<int>(std::floor(local.minY() / cell.height)) - extra);
    const int up1 = std::min(h - 1, static_cast<int>(std::floor(local.maxY() / cell.height)) + 1);
    const engine::Color3B colour = layer.color();
    for (int up = up0; up <= up1; ++up) {
        const int y = h - 1 - up;  // the editor's row, from the top
        for (int x = col0; x <= col1; ++x) {
            const uint32_t gid = layer.tileGidAt(x, y);
            if (gid == 0) continue;
            const engine::tmx::Tileset* ts = nullptr;
            // Taking the last set whose firstGid is not above the gid relies on the sets being in
            // ascending order. With sets starting at 1 and 101, gid 105 falls in the second one,
            // as its tile 4.
            for (auto it = sets.rbegin(); it != sets.rend(); ++it)
                if (it->firstGid <= gid) {
                    ts = &*it;
                    break;
                }
            if (!ts) continue;
            const int id = static_cast<int>(gid - ts->firstGid);
            engine::Texture* tex = nullptr;
            float sx = 0, sy = 0, tw = 0, th = 0;
            // A tileset is either one sheet cut into a grid or a collection in which each tile has
            // its own image.
            if (!ts->image.empty()) {
                tex = tilesetTexture(mapDir, ts->image);
                if (!tex || ts->tileWidth <= 0 || ts->tileHeight <= 0) continue;
                int columns = ts->columns;
                // When the column count is not given, it is worked out from the sheet. Width 136,
                // margin 1, spacing 2 and tiles 32 wide give (136 - 2 + 2) / 34 = 4. Tile 5 is
                // then in column 1 and its sx is 1 + 34 = 35.
                if (columns <= 0)
                    columns = std::max(
                        1, (tex->width() - 2 * ts->margin + ts->spacing) / (ts->tileWidth + ts->spacing));
                sx = static_cast<float>(ts->margin + (id % columns) * (ts->tileWidth + ts->spacing));
                sy = static_cast<float>(ts->margin + (id / columns) * (ts->tileHeight + ts->spacing));
                tw = static_cast<float>(ts->tileWidth), th = static_cast<float>(ts->tileHeight);
            } else {
                const engine::tmx::Tileset::Tile* tile = ts->tile(id);
                if (!tile || tile->image.empty()) continue;
                tex = tilesetTexture(mapDir, tile->image);
                if (!tex) continue;
                // A tile without a stated size takes that of its texture.
                tw = static_cast<float>(tile->width > 0 ? tile->width : tex->width());
                th = static_cast<float>(tile->height > 0 ? tile->height : tex->height());
            }
            const std::vector<uint8_t>* px = tex->pixels();
            if (!px) continue;
            const uint8_t flags = layer.tileFlagsAt(x, y);
            Quad q;
            q.r = colour.r / 255.0f, q.g = colour.g / 255.0f, q.b = colour.b / 255.0f,
            q.a = layer.opacity() / 255.0f;
            // fillQuad mirrors first and transposes after, so a quarter turn comes out as a
            // transposition together with one mirror.
            q.flipX = (flags & 0x8) != 0, q.flipY = (flags & 0x4) != 0, q.transpose = (flags & 0x2) != 0;
            q.smooth = layer.smoothSampling();
            Source src{px->data(), tex->width(), tex->height(), sx, sy, tw, th, false};
            // The tile's bottom-left corner sits on the cell's, so a tile taller than its cell
            // sticks out at the top.
            fillQuad(toPixel.after(
                         translate(static_cast<float>(x) * cell.width, static_cast<float>(up) * cell.height)),
                     tw, th, &src, q);
        }
    }
}

// --- the rasteriser --------------------------------------------------------------------------------
//
// Colour arithmetic is integer, the same on every path: a texel is premultiplied (c × a / 255,
// rounded), bilinear samples mix premultiplied texels with weights in 0..256, the quad's tint and
// opacity multiply each channel by a factor in 0..256, and blending keeps the destination times
// (255 - alpha) / 255. The SSE2 kernel below does the very same integer steps four lanes at a time.

namespace {

// round(x / 255) for x in 0..65535.
inline uint32_t div255(uint32_t x) {
    // For 255 × 128 = 32640: adding 128 gives 32768, whose upper part is 128, and (32768 + 128) >>
    // 8 is 128. This avoids a division, and the SSE2 version can follow it step by step.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// A premultiplied colour, channels r g b a in 0..255.
struct Px {
    uint32_t c[4];
};

// Tint and opacity as channel factors in 0..256 (256 keeps the channel).
struct Tint {
    uint32_t m[4] = {256, 256, 256, 256};
    bool plain() const { return m[0] == 256 && m[1] == 256 && m[2] == 256 && m[3] == 256; }
    static Tint of(float r, float g, float b, float k) {
        k = clamp01(k);
        // The colour factors include the opacity because samples are premultiplied. Tint (1, 0.5,
        // 0) at opacity 0.5 gives 128, 64 and 0, with 128 for alpha.
        auto f = [k](float c) { return static_cast<uint32_t>(std::lround(clamp01(c) * k * 256)); };
        return {{f(r), f(g), f(b), f(1)}};
    }
};

inline Px premultiplied(const uint8_t* p) {
    const uint32_t a = p[3];
    // A channel of 200 at alpha 128 becomes 100. No channel ends up above its alpha, which the
    // blending in put() counts on.
    return {{div255(p[0] * a), div255(p[1] * a), div255(p[2] * a), a}};
}

// A bilinear weight in 0..256.
inline uint32_t weight256(float f) {
    // A fraction just below 1 rounds to 256, which lerp256 takes as entirely the second value.
    return static_cast<uint32_t>(f * 256 + 0.5f);
}

inline uint32_t lerp256(uint32_t x0, uint32_t x1, uint32_t w) {
    // Mixing 100 and 200 at weight 64 gives (100 × 192 + 200 × 64 + 128) >> 8 = 125. At weight 0
    // the first value comes back exactly.
    return (x0 * (256 - w) + x1 * w + 128) >> 8;
}

// Four texels (row a: p00 p01, row b: p10 p11) mixed with weights in 0..256 along x and y.
inline Px bilinear(const uint8_t* p00, const uint8_t* p01, const uint8_t* p10, const uint8_t* p11,
                   uint32_t wx, uint32_t wy) {
    // Premultiplying before mixing keeps the colour stored in transparent texels out of the
    // result; otherwise sprite edges would get fringes of it.
    const Px a = premultiplied(p00), b = premultiplied(p01), c = premultiplied(p10), d = premultiplied(p11);
    Px out;
    for (int i = 0; i < 4; ++i)
        out.c[i] = lerp256(lerp256(a.c[i], b.c[i], wx), lerp256(c.c[i], d.c[i], wx), wy);
    return out;
}

// Paints a premultiplied sample, tinted, over the pixel at `d`.
inline void put(uint8_t* d, const Px& sample, const Tint& t, bool additive) {
    uint32_t s[4];
    for (int i = 0; i < 4; ++i) s[i] = (sample.c[i] * t.m[i] + 128) >> 8;
    // Alpha 0 leaves the pixel as it is, in additive painting too.
    if (s[3] == 0) return;
    if (additive) {
        for (int i = 0; i < 4; ++i) d[i] = static_cast<uint8_t>(std::min(255u, d[i] + s[i]));
    } else if (s[3] >= 255) {
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(s[i]);
        d[3] = 255;
    } else {
        const uint32_t keep = 255 - s[3];
        // A premultiplied channel is at most its alpha, so the parts add up to 255 at the most:
        // 128 over white at alpha 128 keeps 127 and gives 255.
        for (int i = 0; i < 4; ++i) d[i] = static_cast<uint8_t>(std::min(255u, s[i] + div255(d[i] * keep)));
    }
}

#if defined(__SSE2__)
// The same steps as premultiplied / bilinear / put, on 16-bit lanes (r g b a in the low four).
struct Lanes {
    __m128i zero = _mm_setzero_si128();
    __m128i c128 = _mm_set1_epi16(128);
    __m128i alphaLane = _mm_set_epi16(0, 0, 0, 0, -1, 0, 0, 0);
    // _mm_set_epi16 lists lanes from high to low, so the set masks land in lanes 3 and 7, the
    // alphas of the two pixels.
    __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i c255 = _mm_set1_epi16(255);
    // A tint product reaches 255 × 256 + 128 = 65408, which fits a 16-bit lane as long as it is
    // read as unsigned. That is why the shifts are logical ones.
    __m128i tint;
    explicit Lanes(const Tint& t)
        : tint(_mm_set_epi16(static_cast<short>(t.m[3]), static_cast<short>(t.m[2]),
                             static_cast<short>(t.m[1]), static_cast<short>(t.m[0]),
                             static_cast<short>(t.m[3]), static_cast<short>(t.m[2]),
                             static_cast<short>(t.m[1]), static_cast<short>(t.m[0]))) {}

    // Two texels (or one, the upper half zero) as eight 16-bit lanes.
    __m128i load2(const uint8_t* p, const uint8_t* q) const {
        // memcpy allows pixel addresses that are not aligned for a 32-bit load.
        int32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, q, 4);
        return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)), zero);
    }
    // Premultiplies two texels.
    __m128i premultiplied2(__m128i x) const {
        // The shuffles spread each texel's alpha over its four lanes. The factor of the alpha lane
        // itself is then set to 255, so that alpha × 255 / 255 gives alpha back instead of its
        // square.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
        a = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, c255));
        return div255(_mm_mullo_epi16(x, a));
    }
    // Normal blending of two premultiplied samples over two destination pixels (unpacked): with
    // alpha 255 the sample replaces the pixel, with alpha 0 (all channels 0) it keeps it, exactly
    // as put() does.
    __m128i over2(__m128i dst, __m128i sample) const {
        const __m128i s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sample, tint), c128), 8);
        const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        return _mm_add_epi16(s, div255(_mm_mullo_epi16(dst, _mm_sub_epi16(c255, sa))));
    }
    // Blends two samples over the two pixels at d.
    void over2(uint8_t* d, __m128i sample) const {
        // Eight bytes are read and written, so both pixels must belong to the span being painted.
        const __m128i dst = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), zero);
        const __m128i out = over2(dst, sample);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(out, out));
    }
    // One row of a bilinear sample: texels p0 and p1 mixed by weights (256 - w in the low half, w in the
    // high).
    __m128i mixRow(const uint8_t* p0, const uint8_t* p1, __m128i weights) const {
        __m128i x = _mm_mullo_epi16(premultiplied2(load2(p0, p1)), weights);
        // The shift brings the second texel's products down onto the first's, so the low four
        // lanes hold the sum. The upper lanes keep left-overs that the later steps drop.
        x = _mm_add_epi16(x, _mm_srli_si128(x, 8));
        return _mm_srli_epi16(_mm_add_epi16(x, c128), 8);
    }
    static __m128i weights(uint32_t w) {
        // A weight of 64 gives 192 to the first texel and 64 to the second.
        const short a = static_cast<short>(256 - w), b = static_cast<short>(w);
        return _mm_set_epi16(b, b, b, b, a, a, a, a);
    }
    // A bilinear sample (low half).
    __m128i bilinear(const uint8_t* p00, const uint8_t* p01, const uint8_t* p10, const uint8_t* p11,
                     __m128i wx, uint32_t wy) const {
        return lerp(mixRow(p00, p01, wx), mixRow(p10, p11, wx), wy);
    }
    // Blends one sample (low half) over the pixel at d.
    void over1(uint8_t* d, __m128i sample) const {
        int32_t v;
        std::memcpy(&v, d, 4);
        const __m128i out = over2(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), sample);
        v = _mm_cvtsi128_si32(_mm_packus_epi16(out, out));
        std::memcpy(d, &v, 4);
    }

    __m128i div255(__m128i x) const {
        // The largest sum is 65025 + 128 + 254 = 65407, so nothing wraps around in 16 bits.
        x = _mm_add_epi16(x, c128);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    }
    __m128i load(const uint8_t* p) const {
        int32_t v;
        std::memcpy(&v, p, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
    }
    __m128i premultiplied(const uint8_t* p) const {
        const __m128i x = load(p);
        __m128i a = _mm_shufflelo_epi16(x, 0xFF);
        a = _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, _mm_set1_epi16(255)));
        return div255(_mm_mullo_epi16(x, a));
    }
    __m128i lerp(__m128i x0, __m128i x1, uint32_t w) const {
        const __m128i a = _mm_mullo_epi16(x0, _mm_set1_epi16(static_cast<short>(256 - w)));
        const __m128i b = _mm_mullo_epi16(x1, _mm_set1_epi16(static_cast<short>(w)));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, b), c128), 8);
    }
    void put(uint8_t* d, __m128i sample, bool additive) const {
        const __m128i s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sample, tint), c128), 8);
        const int sa = _mm_extract_epi16(s, 3);
        if (sa == 0) return;
        __m128i out;
        if (additive) {
            out = _mm_adds_epu16(load(d), s);
        } else if (sa >= 255) {
            out = _mm_or_si128(_mm_andnot_si128(alphaLane, s), _mm_and_si128(alphaLane, _mm_set1_epi16(255)));
        } else {
            const __m128i kept =
                div255(_mm_mullo_epi16(load(d), _mm_set1_epi16(static_cast<short>(255 - sa))));
            out = _mm_add_epi16(s, kept);
        }
        const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(out, out));
        std::memcpy(d, &v, 4);
    }
};
#endif

// Narrows [t0, t1] to the steps t where start + t × step lies in [0, limit).
inline void narrow(float start, float step, float limit, float& t0, float& t1) {
    if (step == 0) {
        // With no change along the row, the row is inside or outside as a whole. Setting t1 to -1
        // puts it below t0, which starts at 0, and the caller reads that as empty.
        if (start < 0 || start >= limit) t1 = -1;
        return;
    }
    // A mirrored axis has a negative step and gives the two crossings in reverse, hence the swap.
    // Start 2, step -0.5 and limit 4 give 4 and -4, so the steps from 0 to 4 remain.
    float a = (0 - start) / step, b = (limit - start) / step;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a), t1 = std::min(t1, b);
}

}  // namespace

void SoftwareRenderer::fillQuad(const AffineTransform& m, float w, float h, const Source* src,
                                const Quad& style) {
    // Locals, so that the byte writes below do not make the compiler reload them every pixel.
    const Quad q = style;
    const uint8_t* const allowMask = clip_.mask;
    std::vector<uint8_t>* const maskOut = maskOut_;
    // Written as a negation so that a NaN size is refused too.
    if (!(w > 0 && h > 0)) return;
    // An invisible quad can still ink a stencil, because a threshold of 1 or more ignores alpha.
    if (!maskOut && q.a <= 0) return;
    // A quad squashed to a line has no inverse to walk with and no area to paint.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return;
    const Rect box = m.apply(Rect{0, 0, w, h});
    // The bounds are rounded outward and cut to the clip, with the upper ends excluded. They may
    // take in pixels the quad does not cover; the fillers decide by pixel centre.
    const int x0 = std::max(clip_.x0, static_cast<int>(std::floor(box.minX())));
    const int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(box.maxX())));
    const int y0 = std::max(clip_.y0, static_cast<int>(std::floor(box.minY())));
    const int y1 = std::min(clip_.y1, static_cast<int>(std::ceil(box.maxY())));
    if (x0 >= x1 || y0 >= y1) return;
    const AffineTransform inv = m.inverted();

    // Local quad point -> texel position is affine too (flips, transposition and a rotated
    // frame are all affine), so both advance by constant steps along a row.
    Span span;
    span.x0 = x0, span.x1 = x1, span.y0 = y0, span.y1 = y1;
    span.w = w, span.h = h;
    span.inv = inv;
    if (src) {
        if (!src->pixels) return;
        const float areaW = src->rotated ? src->h : src->w, areaH = src->rotated ? src->w : src->h;
        // Sampling is clamped to these inclusive texel limits, so smoothing at a sprite's edge
        // does not pull in its neighbour on the sheet. An area at x = 10 that is 16 wide gives 10
        // to 25.
        span.loX = std::max(0, static_cast<int>(std::floor(src->x)));
        span.loY = std::max(0, static_cast<int>(std::floor(src->y)));
        span.hiX = std::min(src->texW, static_cast<int>(std::ceil(src->x + areaW))) - 1;
        span.hiY = std::min(src->texH, static_cast<int>(std::ceil(src->y + areaH))) - 1;
        if (span.hiX < span.loX || span.hiY < span.loY) return;
        auto texelOf = [&](float lx, float ly) {
            float u = lx / w, v = 1 - ly / h;  // v from the top
            if (q.flipY) v = 1 - v;
            if (q.flipX) u = 1 - u;
            if (q.transpose) std::swap(u, v);
            // For a turned picture with w = 30 and h = 50 stored at (10, 20), the top-left has ix
            // = iy = 0 and lands on (60, 20), the top-right of an area 50 wide and 30 tall.
            const float ix = u * src->w, iy = v * src->h;
            // Stored turned 90° clockwise: the image's top-left is the area's top-right.
            return src->rotated ? Vec2{src->x + (src->h - iy), src->y + ix} : Vec2{src->x + ix, src->y + iy};
        };
        // Three points fix an affine map: the images of the origin and of one unit along each
        // axis. Flips and turns are thus worked out once per quad and cost nothing per pixel.
        const Vec2 o = texelOf(0, 0), ex = texelOf(1, 0) - o, ey = texelOf(0, 1) - o;
        AffineTransform toTexel;
        toTexel.a = ex.x, toTexel.b = ex.y, toTexel.c = ey.x, toTexel.d = ey.y, toTexel.tx = o.x,
        toTexel.ty = o.y;
        span.toTexel = toTexel.after(inv);  // pixel -> texel
        span.pixels = src->pixels;
        span.stride = src->texW;
        span.texW = static_cast<float>(src->texW), span.texH = static_cast<float>(src->texH);
    }
    const bool axisAligned =
        inv.b == 0 && inv.c == 0 && (!src || (span.toTexel.b == 0 && span.toTexel.c == 0));
    // Masks, stencil ink, slices and discs need a decision at each pixel, so they go to the
    // general filler. It also handles this case when fastPaths_ is off, so a change to one
    // filler's arithmetic has to be made in the other.
    if (fastPaths_ && axisAligned && !maskOut && allowMask == nullptr &&
        (q.shape == Quad::Shape::Full || q.shape == Quad::Shape::Rect)) {
        fillAxisAligned(span, q);
        return;
    }
    fillGeneral(span, q);
}

// Asks the cache for the framebuffer pixels [x0, x1) of row y (a sprite's rows are far apart in memory).
void SoftwareRenderer::prefetchRow(int y, int x0, int x1) const {
#if defined(__SSE2__)
    // The callers ask for a row two below the current one, which may lie past the frame's end.
    if (y >= frame_.height || x0 >= x1) return;
    const uint8_t* row = frame_.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(frame_.width) * 4;
    // Sixteen pixels are 64 bytes, a usual cache line. The span need not start on a line boundary,
    // so its last pixel is asked for separately below.
    for (int x = x0; x < x1; x += 16)
        _mm_prefetch(reinterpret_cast<const char*>(row + static_cast<size_t>(x) * 4), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + static_cast<size_t>(x1 - 1) * 4), _MM_HINT_T0);
#else
    (void)y, (void)x0, (void)x1;
#endif
}

// Rows, each with the span of pixels inside the quad, walked with per-pixel steps of the inverse
// mapping. Any shape, mask, rotation or transposition.
void SoftwareRenderer::fillGeneral(const Span& s, const Quad& q) {
    const uint8_t* const allowMask = clip_.mask;
    std::vector<uint8_t>* const maskOut = maskOut_;
    const float maskThreshold = maskThreshold_;
    const AffineTransform inv = s.inv, toTexel = s.toTexel;
    const float w = s.w, h = s.h, texW = s.texW, texH = s.texH;
    const int loX = s.loX, hiX = s.hiX, loY = s.loY, hiY = s.hiY, x0 = s.x0, x1 = s.x1;
    const uint8_t* const pixels = s.pixels;
    const size_t stride = static_cast<size_t>(s.stride);
    const size_t fw = static_cast<size_t>(frame_.width);
    const Tint quadTint = Tint::of(q.r, q.g, q.b, q.a);
#if defined(__SSE2__)
    const Lanes lanes(quadTint);
    // The paired blending knows just the normal mode, and its loop does not look at masks or
    // shapes, so these conditions must match what it leaves out.
    const bool simple = q.shape == Quad::Shape::Full && !maskOut && !allowMask && !q.additive;
#endif
    // The stride counts pixels here, unlike in fillAxisAligned, where it counts bytes.
    auto at = [&](int x, int y) {
        return pixels + (static_cast<size_t>(y) * stride + static_cast<size_t>(x)) * 4;
    };

    for (int py = s.y0; py < s.y1; ++py) {
        // Coverage and texels are judged at the pixel's centre, so two quads sharing an edge do
        // not both claim the pixels along it.
        const float cy = static_cast<float>(py) + 0.5f;
        // The span of this row inside the quad: local x and y are affine in the pixel's x.
        const float lx0 = inv.a * (static_cast<float>(x0) + 0.5f) + inv.c * cy + inv.tx;
        const float ly0 = inv.b * (static_cast<float>(x0) + 0.5f) + inv.d * cy + inv.ty;
        // t counts pixels from x0. Both local coordinates must stay inside the quad, so the range
        // is narrowed by one and then by the other.
        float t0 = 0, t1 = static_cast<float>(x1 - x0);
        narrow(lx0, inv.a, w, t0, t1);
        narrow(ly0, inv.b, h, t0, t1);
        if (t1 < t0) continue;
        // One pixel of slack each way; the exact test below decides.
        const int sx0 = std::max(x0, x0 + static_cast<int>(std::floor(t0)) - 1);
        const int sx1 = std::min(x1, x0 + static_cast<int>(std::ceil(t1)) + 1);
        const float cx = static_cast<float>(sx0) + 0.5f;
        // From here the coordinates advance by repeated addition. fillAxisAligned starts at the
        // same pixel and adds the same steps, so both round alike.
        float lx = inv.a * cx + inv.c * cy + inv.tx;
        float ly = inv.b * cx + inv.d * cy + inv.ty;
        float tx = toTexel.a * cx + toTexel.c * cy + toTexel.tx;
        float ty = toTexel.b * cx + toTexel.d * cy + toTexel.ty;
        size_t idx = static_cast<size_t>(py) * fw + static_cast<size_t>(sx0);
        uint8_t* d = &frame_.rgba[idx * 4];
        prefetchRow(py + 2, sx0, sx1);
#if defined(__SSE2__)
        if (simple) {
            // A whole quad blended normally: only the coverage tests remain per pixel, and
            // neighbouring pixels are blended in pairs.
            uint8_t* pending = nullptr;  // a covered pixel waiting for its right-hand neighbour
            __m128i pendingSample = _mm_setzero_si128();
            for (int px = sx0; px < sx1;
                 ++px, d += 4, lx += inv.a, ly += inv.b, tx += toTexel.a, ty += toTexel.b) {
                if (lx < 0 || ly < 0 || lx >= w || ly >= h) continue;
                __m128i sample;
                if (!pixels) {
                    sample = _mm_set1_epi16(255);
                } else {
                    if (tx < 0 || ty < 0 || tx >= texW || ty >= texH) continue;
                    if (!q.smooth) {
                        const uint8_t* p = at(std::clamp(static_cast<int>(tx), loX, hiX),
                                              std::clamp(static_cast<int>(ty), loY, hiY));
                        if (p[3] == 0) continue;
                        // Nearest texels are kept raw here and premultiplied at blending time, two
                        // at once. The bilinear samples below come out premultiplied already.
                        sample = lanes.load2(p, p);
                    } else {
                        const float fx = tx - 0.5f, fy = ty - 0.5f;
                        const float flx = std::floor(fx), fly = std::floor(fy);
                        const int ix = static_cast<int>(flx), iy = static_cast<int>(fly);
                        const int xa = std::clamp(ix, loX, hiX), xb = std::clamp(ix + 1, loX, hiX);
                        const int ya = std::clamp(iy, loY, hiY), yb = std::clamp(iy + 1, loY, hiY);
                        sample = lanes.bilinear(at(xa, ya), at(xb, ya), at(xa, yb), at(xb, yb),
                                                Lanes::weights(weight256(fx - flx)), weight256(fy - fly));
                    }
                }
                // Pixels are paired only when they are neighbours in memory, since the blend
                // writes eight bytes in one go.
                if (pending && pending + 4 == d) {
                    __m128i pair = _mm_unpacklo_epi64(pendingSample, sample);
                    if (pixels && !q.smooth) pair = lanes.premultiplied2(pair);  // nearest texels are raw
                    lanes.over2(pending, pair);
                    pending = nullptr;
                    continue;
                }
                // A gap ends the wait: if pixel 5 is pending and 6 was skipped, 7 is no neighbour,
                // so 5 is blended alone and 7 waits in its turn.
                if (pending)
                    lanes.over1(pending,
                                pixels && !q.smooth ? lanes.premultiplied2(pendingSample) : pendingSample);
                pending = d, pendingSample = sample;
            }
            // The last covered pixel of the row may have found no partner.
            if (pending)
                lanes.over1(pending,
                            pixels && !q.smooth ? lanes.premultiplied2(pendingSample) : pendingSample);
            continue;
        }
#endif
        for (int px = sx0; px < sx1;
             ++px, ++idx, d += 4, lx += inv.a, ly += inv.b, tx += toTexel.a, ty += toTexel.b) {
            if (lx < 0 || ly < 0 || lx >= w || ly >= h) continue;
            // Masks span the whole frame, so idx counts pixels from its top-left corner and has to
            // advance over skipped pixels too.
            if (allowMask && !allowMask[idx]) continue;
            float falloff = 1;
            switch (q.shape) {
                case Quad::Shape::Full:
                    break;
                case Quad::Shape::Rect:
                    if (lx < q.rect.minX() || lx >= q.rect.maxX() || ly < q.rect.minY() ||
                        ly >= q.rect.maxY())
                        continue;
                    break;
                case Quad::Shape::Radial: {
                    if (q.sweep <= 0) continue;
                    if (q.sweep < 360) {
                        // Taking x before y measures the angle clockwise from straight up: a point
                        // to the right of the centre is at 90. A sweep of 90 keeps 0 to 90, the
                        // upper right quarter, and in reverse 270 to 360, the upper left one.
                        float ang = std::atan2(lx - q.centre.x, ly - q.centre.y) * 57.29577951308232f;
                        if (ang < 0) ang += 360;
                        if (q.reverse ? ang < 360 - q.sweep : ang >= q.sweep) continue;
                    }
                    break;
                }
                case Quad::Shape::Disc: {
                    const float dx = lx / w - 0.5f, dy = ly / h - 0.5f;
                    // The falloff is 1 at the centre, 0.75 half-way to the rim and 0 at the rim,
                    // so the quad's corners are left out.
                    falloff = 1 - 4 * (dx * dx + dy * dy);
                    if (falloff <= 0) continue;
                    break;
                }
            }
            // A quad without a source acts as a white opaque texel, which the tint then colours.
            Px sample{{255, 255, 255, 255}};
            if (pixels) {
                if (tx < 0 || ty < 0 || tx >= texW || ty >= texH) continue;
                if (!q.smooth) {
                    sample = premultiplied(at(std::clamp(static_cast<int>(tx), loX, hiX),
                                              std::clamp(static_cast<int>(ty), loY, hiY)));
                } else {
                    // Texel centres lie at half positions, hence the shift. At tx = 3.75, fx is
                    // 3.25, so texels 3 and 4 are mixed with weight 64 for the second.
                    const float fx = tx - 0.5f, fy = ty - 0.5f;
                    const float flx = std::floor(fx), fly = std::floor(fy);
                    const int ix = static_cast<int>(flx), iy = static_cast<int>(fly);
                    const int xa = std::clamp(ix, loX, hiX), xb = std::clamp(ix + 1, loX, hiX);
                    const int ya = std::clamp(iy, loY, hiY), yb = std::clamp(iy + 1, loY, hiY);
                    sample = bilinear(at(xa, ya), at(xb, ya), at(xa, yb), at(xb, yb), weight256(fx - flx),
                                      weight256(fy - fly));
                }
            }
            if (maskOut) {
                // A texel alpha of 128 at full opacity gives 0.502 and so passes a threshold of
                // 0.5. A threshold of 1 or more inks each covered pixel, whatever its alpha.
                const float alpha = static_cast<float>(sample.c[3]) * (q.a * falloff / 255.0f);
                if (maskThreshold >= 1 || alpha > maskThreshold) (*maskOut)[idx] = 1;
                continue;
            }
            // Discs change opacity from pixel to pixel and need a tint of their own for it; with a
            // falloff of 1 the quad's tint serves.
            put(d, sample, falloff == 1 ? quadTint : Tint::of(q.r, q.g, q.b, q.a * falloff), q.additive);
        }
    }
}

// An unrotated quad whose texels run along the framebuffer's rows and columns (any scale, mirrored
// or not): the texel column of each framebuffer column is found once, with the same stepping as the
// general path, and every row reuses it. Paints exactly what fillGeneral paints.
void SoftwareRenderer::fillAxisAligned(const Span& s, const Quad& q) {
    const AffineTransform inv = s.inv, toTexel = s.toTexel;
    const int x0 = s.x0, x1 = s.x1;
    const bool rect = q.shape == Quad::Shape::Rect;
    // inv.c is zero for these quads, so the row has no effect on the local x and the first row's
    // centre stands for the others.
    const float cy0 = static_cast<float>(s.y0) + 0.5f;
    const float lx0 = inv.a * (static_cast<float>(x0) + 0.5f) + inv.c * cy0 + inv.tx;
    float t0 = 0, t1 = static_cast<float>(x1 - x0);
    narrow(lx0, inv.a, s.w, t0, t1);
    if (t1 < t0) return;
    const int sx0 = std::max(x0, x0 + static_cast<int>(std::floor(t0)) - 1);
    const int sx1 = std::min(x1, x0 + static_cast<int>(std::ceil(t1)) + 1);
    if (sx0 >= sx1) return;

    // The columns: which are inside, and their texel column (nearest) or pair and weight (bilinear).
    const float cx = static_cast<float>(sx0) + 0.5f;
    float lx = inv.a * cx + inv.c * cy0 + inv.tx;
    float tx = toTexel.a * cx + toTexel.c * cy0 + toTexel.tx;
    int c0 = -1, c1 = -1;  // the inside columns, relative to sx0, half-open
    // The table is a member so that its memory is reused from quad to quad. Old values stay in it,
    // and only entries from c0 up to c1 are filled and read.
    columns_.resize(static_cast<size_t>(sx1 - sx0));
    for (int i = 0; i < sx1 - sx0; ++i, lx += inv.a, tx += toTexel.a) {
        bool inside = lx >= 0 && lx < s.w;
        if (rect) inside = inside && lx >= q.rect.minX() && lx < q.rect.maxX();
        if (s.pixels) inside = inside && tx >= 0 && tx < s.texW;
        if (!inside) continue;
        // Local x and texel x move one way along the row, so the inside columns form one run and
        // c0 to c1 has no holes.
        if (c0 < 0) c0 = i;
        c1 = i + 1;
        Column& col = columns_[static_cast<size_t>(i)];
        if (!s.pixels) continue;
        if (!q.smooth) {
            // Column offsets are in bytes, four to a texel, to be added straight to a row pointer.
            col.a = std::clamp(static_cast<int>(tx), s.loX, s.hiX) * 4;
        } else {
            const float fx = tx - 0.5f, flx = std::floor(fx);
            const int ix = static_cast<int>(flx);
            col.a = std::clamp(ix, s.loX, s.hiX) * 4, col.b = std::clamp(ix + 1, s.loX, s.hiX) * 4;
            col.w = weight256(fx - flx);
        }
    }
    if (c0 < 0) return;
    const Column* const cols = columns_.data();
    // Texel-centred columns (unscaled at whole positions): a bilinear sample there is its texel.
    bool centredColumns = true;
    // The weights are set for smoothed textures only. For other quads the flag has no meaning, and
    // it is not read for them.
    for (int i = c0; i < c1; ++i) centredColumns = centredColumns && cols[i].w == 0;

    const Tint tint = Tint::of(q.r, q.g, q.b, q.a);
    const bool additive = q.additive;
    // A factor of 256 returns a channel unchanged, as (c × 256 + 128) >> 8 is c, so an opaque
    // texel can be copied as it stands.
    const bool plain = !additive && tint.plain();
    const size_t fw = static_cast<size_t>(frame_.width);
    const size_t stride = static_cast<size_t>(s.stride) * 4;
#if defined(__SSE2__)
    const Lanes lanes(tint);
#endif
    // Solid colour: one value for the whole quad, painted like a white opaque texel.
    const Px white{{255, 255, 255, 255}};
    uint8_t solid[4] = {0, 0, 0, 0};
    put(solid, white, tint, true);  // the tinted colour itself (added to nothing)
    // put() writes nothing at alpha 0, so the buffer is still zero when the quad would be
    // invisible.
    if (!s.pixels && solid[3] == 0) return;

    // One row of nearest texels (texRow) painted from d on.
    auto nearestRow = [&](const uint8_t* texRow, uint8_t* d) {
        if (plain) {
            // Opaque texels are copied, transparent ones skipped, the rest blended.
            for (int i = c0; i < c1; ++i, d += 4) {
                const uint8_t* p = texRow + cols[i].a;
                const uint8_t a = p[3];
                if (a == 255) {
                    std::memcpy(d, p, 4);
                } else if (a != 0) {
#if defined(__SSE2__)
                    lanes.over1(d, lanes.premultiplied2(lanes.load2(p, p)));
#else
                    put(d, premultiplied(p), tint, false);
#endif
                }
            }
            return;
        }
#if defined(__SSE2__)
        if (!additive) {
            int i = c0;
            // Transparent texels need no test here, since the blend leaves their pixels as they
            // were. An odd column at the end is blended alone.
            for (; i + 1 < c1; i += 2, d += 8)
                lanes.over2(d, lanes.premultiplied2(lanes.load2(texRow + cols[i].a, texRow + cols[i + 1].a)));
            if (i < c1)
                lanes.over1(d, lanes.premultiplied2(lanes.load2(texRow + cols[i].a, texRow + cols[i].a)));
            return;
        }
#endif
        for (int i = c0; i < c1; ++i, d += 4) {
            const uint8_t* p = texRow + cols[i].a;
            if (p[3] == 0) continue;
            put(d, premultiplied(p), tint, additive);
        }
    };

    for (int py = s.y0; py < s.y1; ++py) {
        const float cy = static_cast<float>(py) + 0.5f;
        // inv.b is zero, so the local y is the same along the whole row and one test decides for
        // it.
        const float ly = inv.b * (static_cast<float>(x0) + 0.5f) + inv.d * cy + inv.ty;
        if (ly < 0 || ly >= s.h) continue;
        if (rect && (ly < q.rect.minY() || ly >= q.rect.maxY())) continue;
        // `d` starts at column c0, so the loops below run i from c0 and move both together.
        uint8_t* d = &frame_.rgba[(static_cast<size_t>(py) * fw + static_cast<size_t>(sx0 + c0)) * 4];
        prefetchRow(py + 2, sx0 + c0, sx0 + c1);
        if (!s.pixels) {
            // An opaque colour hides what is under it, so copying gives the same bytes as
            // blending.
            if (solid[3] >= 255 && !additive) {
                for (int i = c0; i < c1; ++i, d += 4) std::memcpy(d, solid, 4);
                continue;
            }
#if defined(__SSE2__)
            if (!additive) {
                const __m128i white2 = _mm_set1_epi16(255);
                int i = c0;
                for (; i + 1 < c1; i += 2, d += 8) lanes.over2(d, white2);
                if (i < c1) lanes.over1(d, white2);
                continue;
            }
#endif
            for (int i = c0; i < c1; ++i, d += 4) put(d, white, tint, additive);
            continue;
        }
        const float ty = toTexel.b * cx + toTexel.d * cy + toTexel.ty;
        if (ty < 0 || ty >= s.texH) continue;
        if (!q.smooth) {
            nearestRow(
                s.pixels + static_cast<size_t>(std::clamp(static_cast<int>(ty), s.loY, s.hiY)) * stride, d);
        } else {
            const float fy = ty - 0.5f, fly = std::floor(fy);
            const int iy = static_cast<int>(fly);
            // At the first and last row of the source area both indices are clamped to the same
            // row, which repeats the edge texels instead of reading beyond them.
            const uint8_t* rowA = s.pixels + static_cast<size_t>(std::clamp(iy, s.loY, s.hiY)) * stride;
            const uint8_t* rowB = s.pixels + static_cast<size_t>(std::clamp(iy + 1, s.loY, s.hiY)) * stride;
            const uint32_t wy = weight256(fy - fly);
            // With both weights zero the mix returns the texel of rowA unchanged, so the cheaper
            // nearest row paints the same bytes.
            if (centredColumns && wy == 0) {
                nearestRow(rowA, d);
                continue;
            }
#if defined(__SSE2__)
            if (!additive) {
                int i = c0;
                for (; i + 1 < c1; i += 2, d += 8) {
                    const Column &u = cols[i], &v = cols[i + 1];
                    const __m128i first = lanes.bilinear(rowA + u.a, rowA + u.b, rowB + u.a, rowB + u.b,
                                                         Lanes::weights(u.w), wy);
                    const __m128i second = lanes.bilinear(rowA + v.a, rowA + v.b, rowB + v.a, rowB + v.b,
                                                          Lanes::weights(v.w), wy);
                    // The low halves of the two samples are joined, which drops the left-over
                    // upper lanes.
                    lanes.over2(d, _mm_unpacklo_epi64(first, second));
                }
                if (i < c1) {
                    const Column& u = cols[i];
                    lanes.over1(d, lanes.bilinear(rowA + u.a, rowA + u.b, rowB + u.a, rowB + u.b,
                                                  Lanes::weights(u.w), wy));
                }
                continue;
            }
#endif
            for (int i = c0; i < c1; ++i, d += 4) {
                const Column& c = cols[i];
                const uint8_t *p00 = rowA + c.a, *p01 = rowA + c.b, *p10 = rowB + c.a, *p11 = rowB + c.b;
                // Four transparent texels mix to alpha 0, for which put() paints nothing, so the
                // mixing can be saved.
                if ((p00[3] | p01[3] | p10[3] | p11[3]) == 0) continue;
                put(d, bilinear(p00, p01, p10, p11, c.w, wy), tint, additive);
            }
        }
    }
}

}  // namespace hosts
