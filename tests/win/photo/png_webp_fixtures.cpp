// The PNG and WebP builders of the unit tests, built into this program too.
#include "tests/unit/photo/png_webp_support.cpp"
