#pragma once
// Image sizes without decoding or a GPU: the PNG signature and IHDR chunk are enough. Game logic
// depends on these sizes (object extents, touch areas), so the headless runner reads them here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

/// A size in whole pixels.
struct ImageSize {
    int width = 0;   ///< pixels
    int height = 0;  ///< pixels
    constexpr bool operator==(const ImageSize&) const = default;
};

/// Largest side accepted from an image file; larger images are refused as damaged or hostile.
inline constexpr int kMaxImageSide = 16384;
/// Most pixels an image may decode to: 2048 × 2048, 16 MiB of RGBA. The content's largest images
/// are full-screen backdrops of 800 × 480, and the largest sprite sheets a phone takes are 2048 a
/// side; a small file that claims more (a few hundred KB of zeros can say 16384 × 16384) is refused
/// before it costs a gigabyte.
inline constexpr int64_t kMaxImagePixels = int64_t(2048) * 2048;

/// The size stored in a PNG header held in memory; nullopt (one log line naming `what`) when the
/// bytes are not a PNG, are truncated, or the IHDR chunk is invalid.
std::optional<ImageSize> readPngSize(const uint8_t* data, size_t size, const std::string& what);

/// The size of an image asset, resolved through engine::files(); reads only the header.
/// nullopt (one log line) when the file is missing or not a valid PNG.
std::optional<ImageSize> imageSize(const std::string& name);

/// The size of an image file by path (no search paths); nullopt (one log line) on failure.
std::optional<ImageSize> imageSizeOfFile(const std::string& path);

}  // namespace engine
