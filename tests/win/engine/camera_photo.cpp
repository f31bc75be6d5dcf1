// The engine's fixture photos, built into this program too.
#include "tests/unit/engine/camera_photo.cpp"
