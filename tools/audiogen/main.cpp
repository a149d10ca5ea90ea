// audiogen: writes the game's music and sound effects from a manifest of synthesised recipes, so
// the desktop build plays sound without any outside recording. Runs at build time.
//
//   audiogen --manifest assets/audio/manifest.txt --out build/generated-assets [--assets assets]
//            [--stamp FILE]
//
// Every file is 16-bit mono PCM WAV at 22 050 Hz, whatever its name's extension: the game names
// its sounds ".mp3", and the desktop audio decodes by content. Effects are short and normalised to
// a peak of 0.9; music loops seamlessly (a whole number of bars) and peaks at 0.5, under the effects.
// A real file of the same name in the assets folder wins: its entry is skipped.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns manifest lines into sound files in one pass: parse checks the whole text and fills a list
// of entries, main drops those the assets folder already holds, and a small pool of threads
// renders the rest. For each entry a thread runs tune or effect to get float samples, then
// normalise, wav and writeAtomically, in that order, since the raw mix may exceed 1 and wav
// clamps. Random choices are seeded from a hash of the entry's name, so a sound does not depend on
// which thread renders it or on its place in the manifest.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// 32-bit FNV-1a. It is spelled out here because std::hash may differ between standard libraries,
// and the result decides how a sound comes out. Renaming an entry therefore changes its noise, and
// for music also the melody and the default tempo and key.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

/// A small deterministic noise source.
struct Noise {
    uint32_t state;
    // Xorshift never leaves a state of 0, so the lowest bit is forced on. Seeds that differ in
    // that bit alone, such as 6 and 7, give the same stream.
    explicit Noise(uint32_t seed) : state(seed | 1u) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state runs from 1 to 2^32 - 1, so the result lies strictly between -1 and 1.
        return double(state) / 2147483648.0 - 1.0;
    }
};

// One accepted manifest line. Options stay in a map by key, and the code that uses one supplies
// its default through param.
struct Entry {
    bool music = false;
    std::string name, recipe;
    std::map<std::string, double> params;
    int line = 0;
};

double param(const Entry& e, const std::string& key, double fallback) {
    auto it = e.params.find(key);
    return it == e.params.end() ? fallback : it->second;
}

// --- effects ---------------------------------------------------------------------------------------

/// An effect as the sum of a tone sweep and a noise burst under envelopes.
struct Voice {
    // voiceFor fills these fields by position, so their order is part of every recipe; moving or
    // inserting one shifts the values after it. Fields a recipe leaves off the end keep the
    // defaults given here.
    double seconds = 0.2;
    double f0 = 440, f1 = 440;         // the tone's sweep, Hz (0: no tone)
    double wave = 0;                   // 0 sine, 1 square, 2 saw
    double tone = 1, noise = 0;        // levels
    double attack = 0.005, decay = 1;  // decay: the exponent of the fade (higher = shorter)
    double lowpass = 1;                // 0..1: 1 = raw noise, small = darker noise
    double wobble = 0, wobbleHz = 0;   // vibrato depth (fraction of the frequency) and rate
    int pulses = 1;                    // repeats inside the length (babble, blips)
};

// Every name in kEffects needs a branch here: a recipe that parse accepts but this chain lacks
// would come out as the default voice, a 0.2 s sine at 440 Hz.
Voice voiceFor(const Entry& e) {
    Voice v;
    const std::string& r = e.recipe;
    if (r == "blip")
        v = {0.08, 1200, 900, 1, 0.7, 0, 0.002, 2};
    else if (r == "jump")
        v = {0.22, 300, 900, 1, 0.8, 0, 0.005, 1.5};
    else if (r == "shot")
        v = {0.18, 220, 80, 1, 0.4, 1, 0.001, 4, 0.6};
    else if (r == "heavy")
        v = {0.35, 120, 45, 1, 0.5, 1, 0.001, 3, 0.35};
    else if (r == "blast")
        v = {0.9, 90, 30, 0, 0.6, 1, 0.003, 2.2, 0.18};
    else if (r == "pickup")
        v = {0.25, 660, 1320, 0, 0.8, 0, 0.004, 1.2, 1, 0, 0, 2};
    else if (r == "heal")
        v = {0.6, 440, 880, 0, 0.7, 0.05, 0.02, 1.2, 0.3, 0.03, 7, 3};
    else if (r == "hurt")
        v = {0.3, 420, 160, 1, 0.7, 0.3, 0.002, 2, 0.5};
    else if (r == "groan")
        v = {0.7, 110, 80, 2, 0.7, 0.15, 0.05, 1.5, 0.2, 0.08, 5};
    else if (r == "growl")
        v = {0.45, 90, 70, 2, 0.6, 0.4, 0.01, 1.8, 0.3, 0.12, 25};
    else if (r == "screech")
        v = {0.4, 1400, 900, 2, 0.6, 0.2, 0.01, 1.5, 0.8, 0.05, 30};
    else if (r == "death")
        v = {0.8, 200, 50, 2, 0.7, 0.3, 0.01, 1.6, 0.25, 0.05, 6};
    else if (r == "swish")
        v = {0.25, 0, 0, 0, 0, 1, 0.06, 2.5, 0.5};
    else if (r == "break")
        v = {0.4, 180, 90, 1, 0.3, 1, 0.001, 3, 0.45, 0, 0, 3};
    else if (r == "door")
        v = {0.7, 70, 55, 1, 0.7, 0.3, 0.01, 1.2, 0.15, 0.02, 3};
    else if (r == "laser")
        v = {0.35, 1800, 300, 1, 0.6, 0, 0.002, 1.4};
    else if (r == "flame")
        v = {0.6, 0, 0, 0, 0, 1, 0.05, 0.8, 0.3};
    else if (r == "ice")
        v = {0.5, 2400, 1800, 0, 0.6, 0.4, 0.002, 2, 0.9, 0, 0, 4};
    else if (r == "gas")
        v = {0.8, 0, 0, 0, 0, 1, 0.2, 0.7, 0.25};
    else if (r == "talk")
        v = {0.4, 300, 360, 1, 0.5, 0, 0.004, 2, 1, 0.1, 9, 4};
    else if (r == "empty")
        v = {0.2, 180, 160, 1, 0.6, 0, 0.001, 3, 1, 0, 0, 2};
    else if (r == "change")
        v = {0.2, 900, 500, 1, 0.5, 0.5, 0.001, 3, 0.7, 0, 0, 2};
    else if (r == "charge")
        v = {0.7, 200, 1200, 2, 0.6, 0.1, 0.05, 0.6, 0.5};
    else if (r == "thunder")
        v = {0.9, 60, 40, 0, 0.4, 1, 0.001, 1.6, 0.3, 0, 0, 2};
    v.seconds = param(e, "length", v.seconds);
    // Both ends of the sweep are scaled alike, which keeps its interval: a jump with pitch=2 runs
    // from 600 to 1800 Hz. Recipes of noise alone have f0 = 0 and stay without a tone.
    v.f0 *= param(e, "pitch", 1);
    v.f1 *= param(e, "pitch", 1);
    return v;
}

std::vector<float> effect(const Entry& e) {
    const Voice v = voiceFor(e);
    const int n = std::max(1, int(v.seconds * kRate));
    std::vector<float> out(size_t(n), 0);
    Noise noise(hashOf(e.name));
    double phase = 0, low = 0;
    // Length of one repeat in samples. The division may leave a few samples over, which start one
    // more repeat: ice has 11025 samples in pulses of 2756, and the single one left falls on the
    // silent start of the envelope.
    const int pulse = std::max(1, n / std::max(1, v.pulses));
    for (int i = 0; i < n; ++i) {
        const int inPulse = i % pulse;
        // The envelope follows t and restarts with each pulse, while the sweep follows whole and
        // runs on across them. So pickup's second pulse starts at 990 Hz, halfway from 660 to
        // 1320.
        const double t = double(inPulse) / pulse, whole = double(i) / n;
        // A linear rise times a power fade: halfway through a pulse, a decay of 2 leaves a quarter
        // of the level. The + 1 keeps the divisor above 0 when attack is 0.
        const double env = std::min(1.0, double(inPulse) / (v.attack * kRate + 1)) * std::pow(1 - t, v.decay);
        double s = 0;
        if (v.tone > 0 && v.f0 > 0) {
            const double f =
                (v.f0 + (v.f1 - v.f0) * whole) * (1 + v.wobble * std::sin(2 * kPi * v.wobbleHz * i / kRate));
            // The phase counts cycles and is summed sample by sample, so the wave stays continuous
            // while the frequency moves. Computing it as f * i / kRate would bend the sweep.
            // Wrapping to 0..1 is what the square and saw shapes below rely on.
            phase += f / kRate;
            phase -= std::floor(phase);
            const double osc = v.wave == 1   ? (phase < 0.5 ? 1 : -1)
                               : v.wave == 2 ? 2 * phase - 1
                                             : std::sin(2 * kPi * phase);
            s += v.tone * osc;
        }
        if (v.noise > 0) {
            // A one-pole low-pass: each step covers the given fraction of the way to the new noise
            // value. At 1 the noise passes unchanged; smaller values smooth it and make it
            // quieter, which the factor 1.6 below partly makes up for.
            low += (noise.next() - low) * v.lowpass;
            s += v.noise * low * (v.lowpass < 1 ? 1.6 : 1);
        }
        out[size_t(i)] = float(s * env);
    }
    return out;
}

// --- music -----------------------------------------------------------------------------------------

double noteHz(int semitonesFromA4) {
    // Equal temperament: 12 semitones double the frequency, so 12 gives 880 Hz and -12 gives 220
    // Hz.
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

/// A looping tune: drums, a bass on the chord roots and a pentatonic melody, a few bars long.
std::vector<float> tune(const Entry& e) {
    const uint32_t seed = hashOf(e.name);
    // Without options the name picks the tempo, 96 to 135 bpm, and the tonic, 12 to 6 semitones
    // below A4.
    const double bpm = param(e, "bpm", 96 + seed % 40);
    const int bars = int(param(e, "bars", 4));
    const bool minor = param(e, "minor", 1) != 0;
    const int key = int(param(e, "key", -12 + int(seed % 7)));  // semitones from A4 of the tonic
    const double beat = 60.0 / bpm;
    const int beats = bars * 4;
    // The length comes from the beats alone, so the loop closes on a bar line: 4 bars at 120 bpm
    // are 16 beats of 0.5 s, or 176400 samples.
    const int n = int(beats * beat * kRate);
    std::vector<float> out(size_t(n), 0);
    // The noise drums and the melody share this stream, so changing the number, length or order of
    // those drums also changes the tune that follows.
    Noise noise(seed);
    const int progression[4] = {0, minor ? 8 : 5, minor ? 3 : 7, minor ? 10 : 9};  // chord roots in semitones
    const int scale[5] = {0, minor ? 3 : 2, 5, 7, minor ? 10 : 9};

    // Mixes one note into out, adding to what is there. Whatever would run past the end is cut,
    // not carried round to the start of the loop.
    auto addNote = [&](double start, double length, double hz, double level, int wave) {
        const int i0 = int(start * kRate), len = int(length * kRate);
        double phase = 0;
        for (int i = 0; i < len && i0 + i < n; ++i) {
            const double t = double(i) / len;
            // The first 60 samples, about 3 ms, ramp up from 0 to avoid a click; the other factors
            // bring the note down to 0 at its end.
            const double env = std::min(1.0, i / 60.0) * (1 - t) * (1 - t * 0.3);
            phase += hz / kRate;
            phase -= std::floor(phase);
            const double osc = wave == 1   ? (phase < 0.5 ? 0.6 : -0.6)
                               : wave == 2 ? 2 * phase - 1
                                           : std::sin(2 * kPi * phase);
            out[size_t(i0 + i)] += float(level * env * osc);
        }
    };
    // Mixes in a kick, a sine falling from 120 to 40 Hz, or a short burst of noise. Only the burst
    // draws from the shared stream.
    auto addDrum = [&](double start, bool kick, double level) {
        const int i0 = int(start * kRate), len = int((kick ? 0.18 : 0.05) * kRate);
        double phase = 0;
        for (int i = 0; i < len && i0 + i < n; ++i) {
            const double t = double(i) / len, env = (1 - t) * (1 - t);
            double s;
            if (kick) {
                phase += (120 - 80 * t) / kRate;
                s = std::sin(2 * kPi * phase);
            } else {
                s = noise.next();
            }
            out[size_t(i0 + i)] += float(level * env * s);
        }
    };

    int degree = 2;
    for (int b = 0; b < beats; ++b) {
        const double t = b * beat;
        // One chord per bar, coming round again after four bars.
        const int root = key + progression[(b / 4) % 4];
        // Kicks fall on even beats. On odd beats the level is 0, which adds nothing to the sound
        // but still takes values from the noise stream.
        addDrum(t, b % 2 == 0, b % 2 == 0 ? 0.9 : 0.0);
        addDrum(t + beat / 2, false, 0.25);
        if (b % 4 == 3) addDrum(t + beat * 0.75, false, 0.18);
        addNote(t, beat * 0.9, noteHz(root - 12), 0.45, 2);
        // The melody: eighth notes wandering over the scale, resting now and then.
        for (int half = 0; half < 2; ++half) {
            // Values are spread evenly over -1..1, so about 22 % of the eighths are rests. A rest
            // leaves degree alone, and the melody goes on from where it was.
            if (noise.next() < -0.55) continue;
            // Moves by at most two scale steps and stays within ten degrees, two octaves of the
            // five-note scale.
            degree = std::clamp(degree + int(std::lround(noise.next() * 2)), 0, 9);
            // The remainder picks the scale step and the quotient the octave: degree 7 is scale[2]
            // = 5 plus 12, so 29 semitones above key with the fixed octave added.
            const int semis = key + 12 + scale[degree % 5] + 12 * (degree / 5);
            addNote(t + half * beat / 2, beat / 2 * 0.95, noteHz(semis), 0.22, 1);
        }
    }
    return out;
}

// --- writing ---------------------------------------------------------------------------------------

void normalise(std::vector<float>& s, float peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::fabs(v));
    // A silent sound stays silent; scaling it would divide by 0.
    if (top <= 0) return;
    for (float& v : s) v *= peak / top;
}

// Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xff));
}
void put16(std::string& b, uint16_t v) {
    b.push_back(char(v & 0xff));
    b.push_back(char(v >> 8));
}

std::string wav(const std::vector<float>& samples) {
    std::string b = "RIFF";
    const uint32_t data = uint32_t(samples.size() * 2);
    // The RIFF size leaves out its own 8-byte start: 36 more header bytes, then the samples.
    put32(b, 36 + data);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, kRate);
    // Bytes per second; the next field is bytes per sample frame, 2 for one 16-bit channel.
    put32(b, kRate * 2);
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, data);
    for (float v : samples) put16(b, uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    return b;
}

// Writes a temporary file beside the target and renames it, so a reader finds the old content or
// the whole new one. The thread id in the name keeps workers apart. An error from
// create_directories is not checked by itself: a missing folder shows up as a failed write.
bool writeAtomically(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp-" + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
    {
        std::ofstream out(tmp, std::ios::binary);
        out << bytes;
        // Flushing here brings out errors such as a full disk before the rename, and the end of
        // the block closes the file first.
        if (!out.flush()) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

// The recipes parse accepts for effects; keep in step with the branches of voiceFor.
const char* const kEffects[] = {"blip",  "jump",  "shot",    "heavy", "blast", "pickup", "heal",   "hurt",
                                "groan", "growl", "screech", "death", "swish", "break",  "door",   "laser",
                                "flame", "ice",   "gas",     "talk",  "empty", "change", "charge", "thunder"};

// Names are joined to the output and assets folders, so they must be relative and free of dot
// parts. "sfx/a.mp3" passes; "/a.mp3", "../a.mp3" and "a//b.mp3" do not.
bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

/// Reads the manifest; every bad line is reported and fails the run.
bool parse(const std::string& text, std::vector<Entry>& out, const std::string& file) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool ok = true;
    std::map<std::string, int> seen;
    auto bad = [&](const std::string& why) {
        std::fprintf(stderr, "audiogen: %s: line %d: %s\n", file.c_str(), lineNo, why.c_str());
        ok = false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::istringstream words(raw);
        std::vector<std::string> w;
        // A word that starts with # ends the line as a comment; a # inside a word is kept.
        for (std::string word; words >> word && word[0] != '#';) w.push_back(word);
        if (w.empty()) continue;
        Entry e;
        e.line = lineNo;
        if ((w[0] != "music" && w[0] != "effect") || w.size() < 3) {
            bad("expected 'music NAME tune [key=value ...]' or 'effect NAME RECIPE [key=value ...]'");
            continue;
        }
        e.music = w[0] == "music";
        e.name = w[1];
        e.recipe = w[2];
        if (!safeName(e.name)) {
            bad("bad file name '" + e.name + "'");
            continue;
        }
        const bool known =
            e.music ? e.recipe == "tune"
                    : std::find(std::begin(kEffects), std::end(kEffects), e.recipe) != std::end(kEffects);
        if (!known) {
            bad("unknown recipe '" + e.recipe + "'");
            continue;
        }
        // The option loop can only break out of itself, so this flag carries the failure on to
        // skip the entry.
        bool good = true;
        for (size_t i = 3; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            char* end = nullptr;
            const double v = eq == std::string::npos ? 0 : std::strtod(w[i].c_str() + eq + 1, &end);
            // A nonzero *end means text after the number, as in "bpm=120x".
            if (eq == std::string::npos || !end || *end || !std::isfinite(v) || v < -100 || v > 1000) {
                bad("bad option '" + w[i] + "'");
                good = false;
                break;
            }
            e.params[w[i].substr(0, eq)] = v;
        }
        if (!good) continue;
        // The defaults only let an absent option pass. The limits bound the size of the sample
        // buffers: 5 s is 110250 samples.
        if (param(e, "length", 0.5) > 5 || param(e, "bars", 4) < 1 || param(e, "bars", 4) > 32) {
            bad("length above 5 s or bars outside 1..32");
            continue;
        }
        // Two entries of one name would have two threads writing the same file.
        if (seen.count(e.name)) {
            bad("duplicate '" + e.name + "'");
            continue;
        }
        seen[e.name] = lineNo;
        out.push_back(std::move(e));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifest, outDir, assets, stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A missing value reads as empty, which for --manifest and --out leads to the usage
        // message below, as does an unknown option.
        auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--manifest")
            manifest = next();
        else if (a == "--out")
            outDir = next();
        else if (a == "--assets")
            assets = next();
        else if (a == "--stamp")
            stamp = next();
        else
            manifest.clear(), i = argc;
    }
    if (manifest.empty() || outDir.empty()) {
        std::fprintf(stderr, "usage: audiogen --manifest FILE --out DIR [--assets DIR] [--stamp FILE]\n");
        return 2;
    }
    std::ifstream in(manifest, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "audiogen: cannot read %s\n", manifest.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Entry> entries;
    // One bad line stops the run before any sound is written or removed.
    if (!parse(text.str(), entries, manifest)) return 1;

    // Points into entries, which must not grow or move from here until the threads are joined.
    std::vector<const Entry*> jobs;
    int skipped = 0;
    for (const Entry& e : entries) {
        std::error_code ec;
        if (!assets.empty() && fs::exists(fs::path(assets) / e.name, ec)) {
            fs::remove(fs::path(outDir) / e.name, ec);  // a stale one must not linger next to the real file
            ++skipped;
            continue;
        }
        jobs.push_back(&e);
    }
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is
    // started.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to one thread only. Each thread ends when it
            // draws an index past the last job.
            for (size_t i; (i = next++) < jobs.size();) {
                const Entry& e = *jobs[i];
                std::vector<float> s = e.music ? tune(e) : effect(e);
                normalise(s, e.music ? 0.5f : 0.9f);
                if (!writeAtomically(fs::path(outDir) / e.name, wav(s))) {
                    std::fprintf(stderr, "audiogen: cannot write %s\n", e.name.c_str());
                    // A failed write is counted and the other sounds still get made; the exit code
                    // reports it after the join.
                    ++failed;
                }
            }
        });
    for (auto& t : pool) t.join();
    if (failed) return 1;
    // The stamp comes last, so a run that failed to write a sound leaves it untouched.
    if (!stamp.empty() && !writeAtomically(stamp, std::to_string(jobs.size()) + " written\n")) return 1;
    std::printf("audiogen: %zu sounds written, %d provided by real assets\n", jobs.size(), skipped);
    return 0;
}
