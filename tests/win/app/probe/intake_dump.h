// What the intake derived, as "key=value" lines that a test can compare
// between two runs. Dates equal to the start time are written as "start", so
// that runs started at different moments compare equal.
#pragma once

#include <string>

#include "core/env.h"
#include "core/options.h"

namespace korv::probe {

std::wstring DumpIntake(const TEnv& env, const TFI& fi, const TFO& fo);

}  // namespace korv::probe
