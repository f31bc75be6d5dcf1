// The PNG chunk walker on arbitrary bytes: never crashes or hangs, lists
// only what lies in the file, and its growth plan builds a file in which the
// walker finds the new packet.
#include "tools/fuzz/photo/layout_checks.h"

#include "engine/photo/png_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korv::fuzz::CheckLayout(data, size, korv::LocatePngLayout);
    return 0;
}
