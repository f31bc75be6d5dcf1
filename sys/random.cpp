/*
 * Implements StandardRandom. seed fills all four state words from successive splitmix64 outputs,
 * next advances the state and returns a scrambled word, and below maps next onto [0, bound).
 */
#include "sys/random.h"

namespace korv {

namespace {
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void StandardRandom::seed(uint64_t seed) {
    for (auto& s : s_) s = splitmix64(seed);
}

uint64_t StandardRandom::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

uint64_t StandardRandom::below(uint64_t bound) {
    if (bound == 0) return 0;
    // Rejection keeps the draw uniform for every bound.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    // E.g. bound 10: UINT64_MAX % 10 is 5, so the five draws from limit upward are drawn again and
    // every remainder 0..9 has the same number of sources.
    uint64_t r;
    do r = next();
    while (r >= limit);
    return r % bound;
}

}  // namespace korv
