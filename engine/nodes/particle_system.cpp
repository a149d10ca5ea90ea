/*
 * Emits particles from a description and moves them each frame until their time runs out. emit
 * draws every random value once, at birth, and stores the changes as rates per second; advance
 * then only adds rate times dt. Emission, limited by the emission rate and the particle cap, comes
 * first in a frame, followed by movement and the removal of dead particles. The emitter type
 * decides whether a particle flies under acceleration or circles the origin on a changing radius,
 * and both methods must branch on it alike.
 */
#include "engine/nodes/particle_system.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/platform/log.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

ParticleSystem::ParticleSystem() {
    setAnchorPoint({0.5f, 0.5f});
    setSelfAdvancing(true);
}

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    // Each file is read and parsed once (the cache logs a missing or broken file, once).
    std::shared_ptr<const ParticleFile> file = particleDescriptions().find(plistFile);
    if (!file) return nullptr;
    RefPtr<Texture> tex;
    if (!file->textureName.empty()) {
        tex = textures().addImage(file->textureName);
        // The flag sits on the shared parsed file, so several systems made from it log the missing
        // image once. The system is still created, without a texture.
        if (!tex && !file->imageMissingLogged) {
            file->imageMissingLogged = true;
            logWarning("particle system %s: no particle image %s", plistFile.c_str(),
                       file->description.textureFileName.c_str());
        }
    }
    return createWithDescription(file->description, plistFile, tex);
}

RefPtr<ParticleSystem> ParticleSystem::createWithDescription(const ParticleDescription& description,
                                                             const std::string& name,
                                                             RefPtr<Texture> texture) {
    auto s = makeRef<ParticleSystem>();
    s->desc_ = description;
    s->desc_.maxParticles = std::clamp(s->desc_.maxParticles, 0, kMaxParticles);
    s->file_ = name;
    s->texture_ = std::move(texture);
    // Only up to 512 places are reserved ahead; a larger system grows its vector as needed.
    s->particles_.reserve(static_cast<size_t>(std::min(s->desc_.maxParticles, 512)));
    return s;
}

// The random state is left alone, so a restarted system goes on with new values instead of
// repeating its last run.
void ParticleSystem::resetSystem() {
    particles_.clear();
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

float ParticleSystem::random11() {
    // splitmix64: small, fast and the same everywhere.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits, which a float holds exactly, are divided by 2^23 to give 0 up to just under
    // 2. Subtracting 1 yields -1 up to just under 1; a value of 2^23 gives 0.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

void ParticleSystem::emit() {
    const ParticleDescription& d = desc_;
    Particle p;
    p.timeToLive = std::max(0.0f, d.lifespan + d.lifespanVariance * random11());
    // A particle without life is dropped here, which also protects the divisions by life below.
    if (p.timeToLive <= 0) return;
    // Each draw moves the random state on, and braces evaluate left to right, so adding or
    // reordering draws changes all values that follow.
    p.position = {d.sourcePositionVarianceX * random11(), d.sourcePositionVarianceY * random11()};
    auto color = [&](const ParticleColor& base, const ParticleColor& var) {
        return ParticleColor{clamp01(base.r + var.r * random11()), clamp01(base.g + var.g * random11()),
                             clamp01(base.b + var.b * random11()), clamp01(base.a + var.a * random11())};
    };
    ParticleColor start = color(d.startColor, d.startColorVariance);
    ParticleColor end = color(d.finishColor, d.finishColorVariance);
    const float life = p.timeToLive;
    p.color = start;
    // Rates are per second of life: alpha going from 1 to 0 over 2 seconds gives -0.5.
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    p.size = std::max(0.0f, d.startSize + d.startSizeVariance * random11());
    // A negative finish size means no end size is drawn, and deltaSize keeps its initial value.
    if (d.finishSize >= 0) {
        float endSize = std::max(0.0f, d.finishSize + d.finishSizeVariance * random11());
        p.deltaSize = (endSize - p.size) / life;
    }
    float rotStart = d.rotationStart + d.rotationStartVariance * random11();
    float rotEnd = d.rotationEnd + d.rotationEndVariance * random11();
    p.rotation = rotStart;
    p.deltaRotation = (rotEnd - rotStart) / life;
    const float a = (d.angle + d.angleVariance * random11()) * kDegToRad;
    if (d.emitterType == EmitterType::Gravity) {
        float speed = d.speed + d.speedVariance * random11();
        p.direction = Vec2{std::cos(a), std::sin(a)} * speed;
        p.radialAccel = d.radialAcceleration + d.radialAccelVariance * random11();
        p.tangentialAccel = d.tangentialAcceleration + d.tangentialAccelVariance * random11();
        // Replaces the start rotation with the negated flight direction in degrees, so flying
        // straight up gives -90. The rotation rate computed above still applies.
        if (d.rotationIsDir) p.rotation = -std::atan2(p.direction.y, p.direction.x) / kDegToRad;
    } else {
        float startRadius = d.maxRadius + d.maxRadiusVariance * random11();
        float endRadius = d.minRadius + d.minRadiusVariance * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = a;
        // Converted to radians per second, because advance adds it to an angle that goes straight
        // into cos and sin.
        p.degreesPerSecond = (d.rotatePerSecond + d.rotatePerSecondVariance * random11()) * kDegToRad;
        p.position = {-std::cos(a) * startRadius, -std::sin(a) * startRadius};
    }
    particles_.push_back(p);
}

void ParticleSystem::advance(float dt, Ticks) {
    // Written as a negation so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0)) return;
    const ParticleDescription& d = desc_;
    if (active_ && d.emissionRate > 0) {
        const float rate = 1.0f / d.emissionRate;
        // Time is not saved up while the system is full, which avoids a burst once places become
        // free.
        if (particles_.size() < static_cast<size_t>(d.maxParticles)) emitCounter_ += dt;
        // At 50 particles per second the interval is 0.02, so a step of 0.05 emits twice and
        // carries 0.01 over. The counter drops even when emit adds nothing, so the loop ends.
        while (particles_.size() < static_cast<size_t>(d.maxParticles) && emitCounter_ > rate) {
            emit();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // A negative duration sets no time limit.
        if (d.duration >= 0 && elapsed_ > d.duration) stopSystem();
    }
    for (auto& p : particles_) {
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (d.emitterType == EmitterType::Gravity) {
            Vec2 radial;
            float len = p.position.length();
            // A particle exactly at the origin has no outward direction, so the division by its
            // length is skipped.
            if (len > 0) radial = p.position / len;
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            Vec2 tangential{-radial.y, radial.x};
            Vec2 accel =
                radial * p.radialAccel + tangential * p.tangentialAccel + Vec2{d.gravityX, d.gravityY};
            // Velocity changes before position, so this step's acceleration already affects this
            // step's movement.
            p.direction += accel * dt;
            p.position += p.direction * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.position = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color = {clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
                   clamp01(p.color.b + p.deltaColor.b * dt), clamp01(p.color.a + p.deltaColor.a * dt)};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
    }
    // Dead particles are removed together after the loop, since erasing inside it would invalidate
    // the iteration.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.timeToLive <= 0; }),
                     particles_.end());
}

void ParticleSystem::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["file"] = file_;
    out["particles"] = particles_.size();
    out["active"] = active_;
}

}  // namespace engine
