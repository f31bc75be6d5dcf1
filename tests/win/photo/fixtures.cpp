// The photo fixtures of the unit tests, built into this program too.
#include "tests/unit/photo/camera_samples.cpp"
#include "tests/unit/photo/photo_fixtures.cpp"
