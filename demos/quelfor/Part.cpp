// Part: the base of the demo's scenes.
#include "demos/quelfor/Part.h"

Part::Part() {}

Part::~Part() {}
