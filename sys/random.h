// Pseudo-random numbers. One generator for every platform: the engine seeds it
// itself, so the draws of a seeded run are the same on Windows and in tests.
#pragma once

#include <cstdint>

namespace korv {

class Random {
public:
    virtual ~Random() = default;
    virtual void seed(uint64_t seed) = 0;
    // Uniform in [0, bound); 0 when bound is 0.
    virtual uint64_t below(uint64_t bound) = 0;
};

// xoshiro256** seeded through splitmix64.
class StandardRandom final : public Random {
public:
    explicit StandardRandom(uint64_t seed = 0x9E3779B97F4A7C15ull) { this->seed(seed); }
    void seed(uint64_t seed) override;
    uint64_t below(uint64_t bound) override;
    uint64_t next();

private:
    uint64_t s_[4];
};

}  // namespace korv
