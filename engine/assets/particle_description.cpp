/*
 * Turns particle plists into plain ParticleDescription values and keeps the parsed files in a
 * cache. Text goes through parsePlist, then every known key is read with a default, then the
 * values are checked and clamped; a file is either refused whole or returned complete. The cache
 * sits on top: it resolves a name, stamps and reads the file, parses it and remembers the outcome,
 * failures included. A later find compares the search path generation and the file's stamp to
 * decide whether the remembered outcome still holds.
 */
#include "engine/assets/particle_description.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/file_system.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

/// Numbers beyond this magnitude are treated as damage rather than intent.
constexpr double kMaxMagnitude = 1e7;

// Typed reads from one dict that remember the first error instead of stopping. After a bad value
// the getters go on returning fallbacks, so the caller can read all keys in a row and must test
// `error` once before using the results. It holds references, so the dict must outlive it.
struct Fields {
    const PlistValue& dict;
    const std::string& what;
    std::string error;

    /// The key's number, or `fallback` when absent; records an error for a non-number.
    float number(const char* key, float fallback) {
        const PlistValue* v = dict.find(key);
        if (!v) return fallback;
        auto n = v->asNumber();
        // An absent key is fine, but a present one must be a finite number of at most 1e7 either
        // way. The limit also keeps the later casts to int in range. Numbers written as strings
        // pass, since asNumber parses them.
        if (!n || !std::isfinite(*n) || std::fabs(*n) > kMaxMagnitude) {
            if (error.empty()) error = std::string("'") + key + "' is not a usable number";
            return fallback;
        }
        return float(*n);
    }

    // Tries asBool first and then asNumber, so a real such as 1.0 or the string "2" also counts as
    // true; text that is neither a flag nor a number is an error.
    bool flag(const char* key) {
        const PlistValue* v = dict.find(key);
        if (!v) return false;
        if (auto b = v->asBool()) return *b;
        if (auto n = v->asNumber()) return *n != 0;
        if (error.empty()) error = std::string("'") + key + "' is not a flag";
        return false;
    }

    // Builds four keys from the prefix, such as "startColorRed" and "startColorAlpha". Each
    // channel falls back on its own, so a file may give only some of them.
    ParticleColor color(const char* prefix, ParticleColor fallback) {
        std::string p(prefix);
        return {number((p + "Red").c_str(), fallback.r), number((p + "Green").c_str(), fallback.g),
                number((p + "Blue").c_str(), fallback.b), number((p + "Alpha").c_str(), fallback.a)};
    }
};

float clampChannel(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

ParticleColor clampColor(ParticleColor c) {
    return {clampChannel(c.r), clampChannel(c.g), clampChannel(c.b), clampChannel(c.a)};
}

}  // namespace

std::optional<ParticleDescription> parseParticleDescription(std::string_view xml, const std::string& what) {
    auto root = parsePlist(xml, what);
    if (!root) return std::nullopt;
    return parseParticleDescription(*root, what);
}

std::optional<ParticleDescription> parseParticleDescription(const PlistValue& root, const std::string& what) {
    if (!root.isDict()) {
        logWarning("particles %s: the top value is not a dictionary", what.c_str());
        return std::nullopt;
    }
    Fields f{root, what, {}};
    ParticleDescription d;

    const PlistValue* maxValue = root.find("maxParticles");
    auto max = maxValue ? maxValue->asNumber() : std::nullopt;
    // The count is the one required key. It is read outside Fields because its absence must refuse
    // the file rather than yield a default.
    if (!max || !std::isfinite(*max)) {
        logWarning("particles %s: missing or malformed 'maxParticles'", what.c_str());
        return std::nullopt;
    }
    if (*max < 0) {
        logWarning("particles %s: negative 'maxParticles' %g", what.c_str(), *max);
        return std::nullopt;
    }
    // The cap comes before the cast, so the cast only sees values from 0 to 5000. For example
    // 12000 becomes 5000 with a warning, and 250.7 is cut to 250.
    if (*max > kMaxParticles) {
        logWarning("particles %s: 'maxParticles' %g capped at %d", what.c_str(), *max, kMaxParticles);
        d.maxParticles = kMaxParticles;
    } else {
        d.maxParticles = int(*max);
    }

    d.duration = f.number("duration", -1);
    d.lifespan = f.number("particleLifespan", 0);
    d.lifespanVariance = f.number("particleLifespanVariance", 0);
    d.angle = f.number("angle", 0);
    d.angleVariance = f.number("angleVariance", 0);
    d.speed = f.number("speed", 0);
    d.speedVariance = f.number("speedVariance", 0);
    d.gravityX = f.number("gravityx", 0);
    d.gravityY = f.number("gravityy", 0);
    d.radialAcceleration = f.number("radialAcceleration", 0);
    d.radialAccelVariance = f.number("radialAccelVariance", 0);
    d.tangentialAcceleration = f.number("tangentialAcceleration", 0);
    d.tangentialAccelVariance = f.number("tangentialAccelVariance", 0);
    d.rotationIsDir = f.flag("rotationIsDir");
    d.sourcePositionX = f.number("sourcePositionx", 0);
    d.sourcePositionY = f.number("sourcePositiony", 0);
    d.sourcePositionVarianceX = f.number("sourcePositionVariancex", 0);
    d.sourcePositionVarianceY = f.number("sourcePositionVariancey", 0);
    d.startColor = f.color("startColor", {1, 1, 1, 1});
    d.startColorVariance = f.color("startColorVariance", {});
    d.finishColor = f.color("finishColor", {1, 1, 1, 0});
    d.finishColorVariance = f.color("finishColorVariance", {});
    d.startSize = f.number("startParticleSize", 0);
    d.startSizeVariance = f.number("startParticleSizeVariance", 0);
    d.finishSize = f.number("finishParticleSize", -1);
    d.finishSizeVariance = f.number("finishParticleSizeVariance", 0);
    d.rotationStart = f.number("rotationStart", 0);
    d.rotationStartVariance = f.number("rotationStartVariance", 0);
    d.rotationEnd = f.number("rotationEnd", 0);
    d.rotationEndVariance = f.number("rotationEndVariance", 0);
    // Kept as a float until the error check has passed, so that a fraction such as 0.5 is seen as
    // an unknown type and not cut to 0.
    float emitter = f.number("emitterType", 0);
    d.maxRadius = f.number("maxRadius", 0);
    d.maxRadiusVariance = f.number("maxRadiusVariance", 0);
    d.minRadius = f.number("minRadius", 0);
    d.minRadiusVariance = f.number("minRadiusVariance", 0);
    d.rotatePerSecond = f.number("rotatePerSecond", 0);
    d.rotatePerSecondVariance = f.number("rotatePerSecondVariance", 0);
    d.blendSource = int(f.number("blendFuncSource", 770));
    d.blendDestination = int(f.number("blendFuncDestination", 771));
    d.yCoordFlipped = f.number("yCoordFlipped", 0) == 1;
    // The fallback of -1 marks a missing rate; a negative rate in the file is treated the same way
    // and replaced at the end.
    float rate = f.number("emissionRate", -1);
    // The single check for all the reads above. One unusable number refuses the file, even if the
    // key belongs to the emitter type that is not in use.
    if (!f.error.empty()) {
        logWarning("particles %s: %s", what.c_str(), f.error.c_str());
        return std::nullopt;
    }
    if (emitter != 0 && emitter != 1) {
        logWarning("particles %s: unknown emitter type %g, gravity used", what.c_str(), emitter);
        emitter = 0;
    }
    d.emitterType = emitter == 1 ? EmitterType::Radius : EmitterType::Gravity;

    // A texture name that is not a string is ignored, leaving "", and does not refuse the file.
    if (const PlistValue* t = root.find("textureFileName"); t && t->isString()) d.textureFileName = t->text();
    if (const PlistValue* data = root.find("textureImageData"))
        d.hasEmbeddedTexture = (data->isString() && !data->text().empty()) || !data->data().empty();

    // Values no emitter can honour are clamped so the particle node never sees them.
    if (d.lifespan < 0 || d.lifespanVariance < 0 || d.startSize < 0 || d.startSizeVariance < 0 ||
        d.finishSizeVariance < 0 || d.speedVariance < 0 || d.maxRadius < 0) {
        logWarning("particles %s: negative lifespan, size, variance or radius clamped to 0", what.c_str());
        d.lifespan = std::max(d.lifespan, 0.0f);
        d.lifespanVariance = std::max(d.lifespanVariance, 0.0f);
        d.startSize = std::max(d.startSize, 0.0f);
        d.startSizeVariance = std::max(d.startSizeVariance, 0.0f);
        d.finishSizeVariance = std::max(d.finishSizeVariance, 0.0f);
        d.speedVariance = std::max(d.speedVariance, 0.0f);
        d.maxRadius = std::max(d.maxRadius, 0.0f);
    }
    // Negative is a meaning here, not damage, so the finish size is left out of the clamping
    // above. All negative values become exactly -1, the mark for "same as the start size".
    if (d.finishSize < 0) d.finishSize = -1;
    d.startColor = clampColor(d.startColor);
    d.startColorVariance = clampColor(d.startColorVariance);
    d.finishColor = clampColor(d.finishColor);
    d.finishColorVariance = clampColor(d.finishColorVariance);
    // A rate of 0 in the file is kept as given; only a negative one is derived.
    if (rate >= 0) {
        d.emissionRate = rate;
    } else {
        // A vanishing lifespan must not give an endless rate.
        double derived = d.lifespan > 0 ? double(d.maxParticles) / d.lifespan : double(d.maxParticles);
        // With 100 particles and a lifespan of 2 s the rate is 50 per second. With 5000 particles
        // and 0.0001 s it would be 50 million, and is cut to 10 million. A lifespan of 0 avoids
        // the division and uses the count itself as the rate.
        d.emissionRate = float(std::min(derived, kMaxMagnitude));
    }
    return d;
}

// Reads and parses on every call, without the cache, and leaves the texture name as written in the
// file.
std::optional<ParticleDescription> loadParticleDescription(const std::string& name) {
    auto text = files().readText(name);
    if (!text) return std::nullopt;  // the file system has said why
    return parseParticleDescription(*text, name);
}

namespace {

// Size and modification time of a file, or false when it is not a regular file.
bool stampOf(const std::string& path, int64_t& bytes, int64_t& modifiedNs) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    bytes = static_cast<int64_t>(st.st_size);
    // Widened to 64 bits before the multiplication. Whole seconds alone would miss a second save
    // within the same second that keeps the size.
    modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace

// Returns the remembered outcome while it is still valid, and otherwise falls through to a fresh
// read that replaces the entry. The returned pointer shares ownership, so a caller keeps its
// description even after the entry is replaced, removed or cleared.
std::shared_ptr<const ParticleFile> ParticleDescriptionCache::find(const std::string& name) {
    const uint64_t generation = files().generation();
    auto it = entries_.find(name);
    bool logged = false;  // this name's failure has been logged already
    if (it != entries_.end()) {
        Entry& e = it->second;
        // An entry from older search paths is not trusted at all: the name may now resolve
        // elsewhere, and a failure under the new paths is logged anew.
        if (e.generation == generation) {
            int64_t bytes = -1, modifiedNs = -1;
            if (e.path.empty()) {
                if (files().fullPath(name).empty()) return nullptr;  // still missing: said so already
            } else if (stampOf(e.path, bytes, modifiedNs) && bytes == e.bytes && modifiedNs == e.modifiedNs) {
                return e.file;  // unchanged (a broken file stays refused until it changes)
            }
            // True only for a name that was missing or unreadable before. It silences the "cannot
            // read" line alone; a file that appears but does not parse is still logged.
            logged = !e.file && e.path.empty();
        }
    }

    Entry e;
    e.generation = generation;
    e.path = files().fullPath(name);
    std::optional<std::vector<uint8_t>> bytes;
    // The stamp is taken before the read. If the file is written in between, the stored stamp is
    // the older one and the next find reads again; the other order could keep old content under a
    // new stamp.
    if (!e.path.empty() && stampOf(e.path, e.bytes, e.modifiedNs)) bytes = FileSystem::readFile(e.path);
    if (!bytes) {
        if (!logged) logWarning("particle system: cannot read %s", name.c_str());
        // A file that was found but could not be read is stored as missing, so the next find tries
        // it again instead of trusting its stamp.
        e.path.clear();
    } else {
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        // On a parse failure e.file stays null while path and stamp are kept, which is what stops
        // the file from being parsed and logged again until it changes.
        if (auto d = parseParticleDescription(text, name)) {  // logs what is wrong otherwise
            auto file = std::make_shared<ParticleFile>();
            file->description = std::move(*d);
            if (!file->description.textureFileName.empty())
                file->textureName = resolveSiblingAsset(name, file->description.textureFileName);
            e.file = std::move(file);
        }
    }
    // Copied before the entry is moved into the map, since the move leaves e.file null.
    auto result = e.file;
    entries_.insert_or_assign(name, std::move(e));
    return result;
}

ParticleDescriptionCache& particleDescriptions() {
    static ParticleDescriptionCache instance;
    return instance;
}

}  // namespace engine
