#pragma once
// Particle descriptions: the common ".plist" particle format (as particle designers write it) read
// into plain data. The particle node that runs a description lives with the other nodes; this is
// only the file. Out-of-range values are clamped (logged); a file that is not a particle
// description is refused (logged) as a whole.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/plist.h"

namespace engine {

/// An RGBA colour with channels in 0..1.
struct ParticleColor {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const ParticleColor&) const = default;
};

/// How particles move.
enum class EmitterType {
    Gravity = 0,  ///< particles fly from the source with speed, gravity and accelerations
    Radius = 1,   ///< particles circle the source between two radii
};

/// Everything a particle description file holds, in the file's units (points, degrees, seconds).
struct ParticleDescription {
    int maxParticles = 0;    ///< most particles alive at once (1..kMaxParticles)
    float duration = -1;     ///< seconds of emission; negative = endless
    float emissionRate = 0;  ///< particles per second (file value, else maxParticles / lifespan)
    float lifespan = 0, lifespanVariance = 0;  ///< seconds a particle lives (≥ 0)
    float angle = 0, angleVariance = 0;        ///< emission direction, degrees
    float speed = 0, speedVariance = 0;        ///< points per second
    float gravityX = 0, gravityY = 0;          ///< points per second²
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;
    bool rotationIsDir = false;                      ///< particles face their direction of travel
    float sourcePositionX = 0, sourcePositionY = 0;  ///< emitter position in the file
    float sourcePositionVarianceX = 0, sourcePositionVarianceY = 0;
    ParticleColor startColor, startColorVariance, finishColor, finishColorVariance;
    float startSize = 0, startSizeVariance = 0;     ///< points (≥ 0)
    float finishSize = -1, finishSizeVariance = 0;  ///< points; negative = same as the start size
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    EmitterType emitterType = EmitterType::Gravity;
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    int blendSource = 770, blendDestination = 771;  ///< GL blend factors (default: alpha blending)
    std::string textureFileName;                    ///< image name as written in the file ("" when none)
    bool hasEmbeddedTexture = false;  ///< the file also carries texture data (ignored; the file name is used)
    bool yCoordFlipped = false;       ///< the file's y axis points down
};

/// Largest maxParticles accepted; larger values are clamped (logged).
inline constexpr int kMaxParticles = 5000;

/// Reads a particle description from plist text; nullopt (one log line naming `what`) when it is not
/// a plist dict, lacks maxParticles, holds a negative or non-numeric count, or a non-finite number.
std::optional<ParticleDescription> parseParticleDescription(std::string_view xml, const std::string& what);
/// Reads a particle description from a parsed plist.
std::optional<ParticleDescription> parseParticleDescription(const PlistValue& root, const std::string& what);
/// Loads a particle description asset through engine::files(); nullopt (logged) on failure.
std::optional<ParticleDescription> loadParticleDescription(const std::string& name);

/// A particle file as the cache keeps it.
struct ParticleFile {
    ParticleDescription description;
    std::string textureName;                  ///< its image, resolved next to the file ("" when none)
    mutable bool imageMissingLogged = false;  ///< a user has logged that the image is missing
};

/// Particle files by asset name, each read and parsed once. An entry is read again when its file
/// changes on disk (size or modification time) or the search paths change; a missing or broken
/// file is logged once and then retried quietly, so it is found as soon as it appears.
class ParticleDescriptionCache {
  public:
    /// The parsed file of an asset name, or null (logged once, see above).
    std::shared_ptr<const ParticleFile> find(const std::string& name);
    /// Forgets one file (the next find reads it again).
    void remove(const std::string& name) { entries_.erase(name); }
    /// Forgets every file.
    void clear() { entries_.clear(); }
    /// Number of names remembered (missing ones included).
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::shared_ptr<const ParticleFile> file;  // null: missing or not a description
        std::string path;                          // where it was found, "" when missing
        int64_t bytes = -1, modifiedNs = -1;       // the file's stamp when it was read
        uint64_t generation = 0;                   // files().generation() when it was read
    };
    std::unordered_map<std::string, Entry> entries_;
};

/// The process-wide particle file cache (ParticleSystem::create reads through it).
ParticleDescriptionCache& particleDescriptions();

}  // namespace engine
