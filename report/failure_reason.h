// The one place the detailed report takes a failed item's reason from.
#pragma once

#include <string>

#include "core/env.h"

namespace korv {

// Why the item just logged in `env` failed, as the report shows it after the
// item's name and folder; empty while the run environment carries no reason.
std::wstring ItemFailureReason(const TEnv& env);

}  // namespace korv
