#pragma once
// The software renderer: draws a scene tree into an RGBA framebuffer of any pixel size, mapping
// the 800 × 480 design points onto it with exact fit (stretched both ways). One renderer serves
// the desktop window (uploaded to a texture) and the headless screenshots.
//
// What it draws: sprites and sheet frames (anchor, rotation, negative scale, flip, opacity, tint,
// trimmed and rotated frames), nine-slices, text labels, atlas digit labels, colour layers,
// progress bars (bar and radial), clipping nodes (a mask buffer, inverted or not), scroll views
// clipped to their view, motion streaks, particles, tile map layers, armatures (each bone's shown
// display at the bone's transform, in the bones' z order, with the armature's tint and opacity)
// and the director's transitions. A debug overlay adds every node's box and name and the tile
// maps' collision rectangles and objects on top.
// Children with z < 0 are drawn before their parent's own content, the rest after it. Textures
// are sampled nearest or bilinear as their smooth flag (tile layers: the layer's flag) says.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/sprite_frame.h"
#include "engine/core/node.h"
#include "engine/nodes/font_metrics.h"
#include "engine/render/renderer.h"
#include "hosts/render/image.h"

namespace engine {
class Armature;
}

namespace hosts {

class TextRasterizer;

/// An engine::Renderer drawing into memory.
class SoftwareRenderer : public engine::Renderer {
  public:
    /// A renderer with a framebuffer of width × height pixels (at least 1 × 1).
    SoftwareRenderer(int width, int height);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    /// Changes the framebuffer size (the window was resized).
    void resize(int width, int height);
    /// Sets the design size mapped onto the framebuffer (800 × 480 by default).
    void setDesignSize(engine::Size design) { design_ = design; }

    /// Clears to opaque black and draws the tree (hidden subtrees skipped).
    void draw(engine::Node& scene) override;
    /// Draws a transition frame: fade through black (kind 4) or a wipe (kinds 0, 1, 3).
    void drawTransition(const engine::TransitionView& view) override;
    /// Draws what the director shows now (a transition, or the running scene; black when none).
    void drawDirector();

    /// The last frame drawn.
    const Image& framebuffer() const { return frame_; }
    /// Writes the last frame as a PNG; false (logged) on failure.
    bool savePng(const std::string& path) const { return writePng(path, frame_); }
    /// The framebuffer pixel (x right, y down) that shows a design point (x right, y up).
    engine::Vec2 designToPixel(engine::Vec2 design) const;
    /// Chooses whether unrotated quads take the row-stepping fast path (on by default); off draws
    /// everything on the general path, so tests can check that both paint the same pixels.
    void setFastPaths(bool on) { fastPaths_ = on; }
    /// Draws a debug overlay over every frame: each visible node's box with its kind and name (the
    /// frame, image, armature and movement, or file it shows), and the tile maps' object groups:
    /// collision rectangles red, slopes cyan, map objects yellow, spawn points green. Off by default.
    void setDebugOverlay(bool on) { debugOverlay_ = on; }
    /// True while the debug overlay is drawn.
    bool debugOverlay() const { return debugOverlay_; }

  private:
    struct Quad;
    struct Source;
    struct Clip {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel rectangle, half-open
        const uint8_t* mask = nullptr;       // 1 where drawing is allowed, null: everywhere
    };
    // One quad set up for rasterising: its pixel box, inverse mapping and texel mapping.
    struct Span {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;      // pixel box, clipped, half-open
        float w = 0, h = 0;                      // quad size, local points
        engine::AffineTransform inv, toTexel;    // pixel -> local point, pixel -> texel
        const uint8_t* pixels = nullptr;         // null: a solid colour
        int stride = 0;                          // texture width, pixels
        float texW = 0, texH = 0;                // texture size
        int loX = 0, hiX = 0, loY = 0, hiY = 0;  // texels sampled, inclusive
    };
    // A framebuffer column of an unrotated quad: texel byte offsets in a row and the bilinear weight.
    struct Column {
        int a = 0, b = 0;
        uint32_t w = 0;
    };
    struct CachedImage {
        std::string key;
        Image image;
        bool used = false;
    };

    void clear(const Clip& clip);
    engine::AffineTransform designTransform() const;
    void drawTree(engine::Node& node, const engine::AffineTransform& parentToPixel);
    void drawOwn(engine::Node& node, const engine::AffineTransform& parentToPixel,
                 const engine::AffineTransform& toPixel);
    void drawChildren(engine::Node& node, const engine::AffineTransform& toPixel, bool negative);
    void drawClipped(engine::Node& node, const engine::AffineTransform& parentToPixel,
                     const engine::AffineTransform& toPixel);
    void drawTileLayer(engine::Node& node, const engine::AffineTransform& toPixel);
    void drawArmature(const engine::Armature& armature, const engine::AffineTransform& toPixel);
    void drawText(engine::Node& node, const engine::TextLayout& layout, float fontSize,
                  const engine::AffineTransform& toPixel, engine::Color4B tint);
    void fillQuad(const engine::AffineTransform& localToPixel, float w, float h, const Source* source,
                  const Quad& style);
    void fillGeneral(const Span& span, const Quad& style);
    void prefetchRow(int y, int x0, int x1) const;
    void fillAxisAligned(const Span& span, const Quad& style);
    void drawFrame(const engine::SpriteFrame& frame, const engine::AffineTransform& contentToPixel,
                   bool flipX, bool flipY, engine::Color3B colour, uint8_t opacity, const Quad* shape);
    engine::Texture* tilesetTexture(const std::string& mapDir, const std::string& image);
    const Image& cachedText(const engine::Node& node, const engine::TextLayout& layout, float fontSize,
                            float scale);
    void endFrame();
    void drawOverlay(engine::Node& node, const engine::AffineTransform& parentToPixel);
    void overlayBox(const engine::AffineTransform& toPixel, engine::Rect box, engine::Color4B colour);
    void overlayLine(engine::Vec2 a, engine::Vec2 b, engine::Color4B colour);
    void overlayText(const std::string& text, engine::Vec2 pixel, engine::Color4B colour);

    Image frame_;
    engine::Size design_{800, 480};
    Clip clip_;
    // Mask mode: quads mark coverage in maskOut_ instead of painting (clipping-node stencils).
    std::vector<uint8_t>* maskOut_ = nullptr;
    float maskThreshold_ = 0;
    bool fastPaths_ = true;
    bool debugOverlay_ = false;
    std::map<std::string, Image> overlayTexts_;  // rasterised overlay captions by text
    std::vector<Column> columns_;                // reused by every unrotated quad
    std::deque<std::vector<uint8_t>>
        maskBuffers_;  // ink and allowed masks, two per clipping depth (stable when grown)
    size_t maskDepth_ = 0;
    std::unique_ptr<TextRasterizer> text_;
    std::map<const engine::Node*, CachedImage> textCache_;
    std::map<std::string, std::string> resolvedTilesets_;  // map dir + image -> asset name
};

}  // namespace hosts
