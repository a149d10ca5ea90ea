#pragma once
// The game's one pseudo-random generator is the C library's rand()/srand(): the game reseeds it
// with whole seconds and draws "mod n", and those semantics are part of its rules. These wrappers
// only give the calls one name to search for and to hook in tests.

#include <cstdlib>

namespace engine {

/// Seeds the C library generator (srand).
inline void seedRandom(unsigned seed) { std::srand(seed); }
/// One draw of the C library generator (rand), 0..RAND_MAX.
inline int randomInt() { return std::rand(); }
/// One draw reduced mod n (n > 0); 0 when n <= 0.
inline int randomMod(int n) { return n > 0 ? std::rand() % n : 0; }

}  // namespace engine
