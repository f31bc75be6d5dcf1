/*
 * Returns an empty reason for every item and does not read env.
 */
#include "report/failure_reason.h"

namespace korv {

std::wstring ItemFailureReason(const TEnv& env) {
    (void)env;
    return {};
}

}  // namespace korv
