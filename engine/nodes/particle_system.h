#pragma once
// A particle system run from a particle description (".plist"). A small deterministic emitter: it
// advances with the frame's scaled time while the node is running and not paused, uses its own
// seeded random sequence (never the C library's, which the game's own draws depend on), and so
// gives the same particles on every run. Particles live in the system's own space (they move with
// the node). It never removes itself: an emitter whose duration is over just stops emitting and
// stays until code removes it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/particle_description.h"
#include "engine/assets/texture.h"
#include "engine/core/node.h"

namespace engine {

/// A node emitting and moving particles as its description says.
class ParticleSystem : public Node {
  public:
    /// One live particle (node space, points, degrees, colours 0..1).
    struct Particle {
        Vec2 position, direction;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
        ParticleColor color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };

    ParticleSystem();
    /// A system from a particle description file, read and parsed once per file (see
    /// particleDescriptions()); null when it cannot be read (logged once per file).
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    /// A system from a description already read; `name` is what dumps show.
    static RefPtr<ParticleSystem> createWithDescription(const ParticleDescription& description,
                                                        const std::string& name,
                                                        RefPtr<Texture> texture = nullptr);
    const char* kind() const override { return "ParticleSystem"; }
    void describe(nlohmann::json& out) const override;

    /// The description it runs.
    const ParticleDescription& description() const { return desc_; }
    /// The file it came from.
    const std::string& fileName() const { return file_; }
    /// The particle image (null when the description names none or it cannot be loaded).
    Texture* texture() const { return texture_.get(); }
    /// The live particles.
    const std::vector<Particle>& particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }
    /// True while emitting (until the duration is over or stopSystem()).
    bool isActive() const { return active_; }
    /// Stops emitting; live particles run out.
    void stopSystem() { active_ = false; }
    /// Starts over: no particles, emission from the beginning (the random sequence continues).
    void resetSystem();
    /// Reseeds the random sequence (the default seed is the same for every system).
    void setSeed(uint64_t seed) { rng_ = seed ? seed : 1; }
    /// Seconds emitted so far.
    float elapsed() const { return elapsed_; }

    void advance(float scaledSeconds, Ticks scaledTicks) override;

  private:
    float random11();  // uniform in [-1, 1)
    void emit();

    ParticleDescription desc_;
    std::string file_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    bool active_ = true;
    float elapsed_ = 0, emitCounter_ = 0;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace engine
