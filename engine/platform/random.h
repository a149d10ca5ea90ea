#pragma once
// The game's one pseudo-random generator is the C library's rand()/srand(): the game reseeds it
// from the clock and draws "mod n", and those semantics are part of its rules. These wrappers
// give the calls one name to search for, and carry the run's seed (--seed) into every reseed:
// the generator is seeded with a function of the clock reading and the run's seed, so the same
// start time and seed repeat a run and different seeds give different runs. Nothing else in the
// program may call srand().

#include <cstdlib>

namespace engine {

/// Sets the run's seed, mixed into every later seedRandom(). 0 (the default) leaves the clock
/// readings as they are.
void setRunSeed(unsigned seed);
/// The run's seed set by setRunSeed().
unsigned runSeed();
/// What seedRandom(value) gives srand() under the current run seed: `value` itself for run
/// seed 0, and for one value a different number for every run seed.
unsigned mixedSeed(unsigned value);
/// Seeds the C library generator (srand) with `value` (a clock reading) mixed with the run's seed.
inline void seedRandom(unsigned value) {
    std::srand(mixedSeed(value));
}
/// One draw of the C library generator (rand), 0..RAND_MAX.
inline int randomInt() {
    return std::rand();
}
/// One draw reduced mod n (n > 0); 0 when n <= 0.
inline int randomMod(int n) {
    return n > 0 ? std::rand() % n : 0;
}

}  // namespace engine
