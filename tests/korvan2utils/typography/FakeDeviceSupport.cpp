// The render tests' recording device, built into this folder's test program as well.
#include "tests/korvan2utils/render/FakeDevice.cpp"
