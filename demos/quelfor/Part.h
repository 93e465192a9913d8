// Part: one scene of the demo. Each frame the playback loop lets the part chosen by the sync data render
// into the framebuffer on top of the state's stack; while it renders, the part is also the effect through
// which its scene graph draws.
#pragma once

#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/State.h"

class Part : public Korvan::Utils::Effect
{
public:
    Part();
    virtual ~Part();

    // Draws one frame into the framebuffer on top of the state's Framebuffer stack at the time on top of its
    // Time stack. Pops everything it pushes; the tops it overwrites in place keep its values.
    virtual void Render(Korvan::Utils::State* state) = 0;
};
