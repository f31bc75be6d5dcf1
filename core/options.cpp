/*
 * Maps a file filter's size-unit code to its byte multiplier; any other code gives 0.
 */
#include "core/options.h"

namespace korv {

uint64_t SizeUnitMultiplier(uint32_t unitCode) {
    switch (unitCode) {
        case size_unit::Bytes: return 1;
        case size_unit::KBytes: return 1024;
        case size_unit::MBytes: return 1024 * 1024;
        default: return 0;
    }
}

}  // namespace korv
