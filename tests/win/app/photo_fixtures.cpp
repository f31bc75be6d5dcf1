// The photo builders of the unit tests, built into this program too.
#include "tests/unit/photo/photo_fixtures.cpp"
