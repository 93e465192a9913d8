// An effect for scene-graph tests that records every call it receives, with what the state held at that
// moment, and can run a hook on each call.
#pragma once

#include "korvan2utils/render/Drawable.h"
#include "korvan2utils/render/Effect.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/render/Target.h"

#include <functional>
#include <string>
#include <vector>

namespace Testing
{

class RecordingEffect : public Korvan::Utils::Effect
{
public:
    struct Call
    {
        std::string kind;
        Korvan::Utils::Target* target;
    };

    void ApplyToSolid(Korvan::Utils::Target* t, Korvan::Utils::State* s) override { Record("solid", t, s); }
    void ApplyToCamera(Korvan::Utils::Target* t, Korvan::Utils::State* s) override { Record("camera", t, s); }
    void ApplyToLight(Korvan::Utils::Target* t, Korvan::Utils::State* s) override { Record("light", t, s); }
    void ApplyToPlayable(Korvan::Utils::Target* t, Korvan::Utils::State* s) override
    {
        Record("playable", t, s);
    }
    void ApplyToDrawable(Korvan::Utils::Drawable* d, Korvan::Utils::State* s) override
    {
        Record("drawable", d, s);
    }

    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const Call& c : calls)
            kinds.push_back(c.kind);
        return kinds;
    }

    std::vector<Call> calls;
    std::function<void(const std::string&, Korvan::Utils::Target*, Korvan::Utils::State*)> hook;

private:
    void Record(const char* kind, Korvan::Utils::Target* t, Korvan::Utils::State* s)
    {
        calls.push_back(Call{kind, t});
        if (hook)
            hook(kind, t, s);
    }
};

// A drawable that counts its draws.
class CountingDrawable : public Korvan::Utils::Drawable
{
public:
    void Draw() override { draws++; }
    int draws = 0;
};

} // namespace Testing
