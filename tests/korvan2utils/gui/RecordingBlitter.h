// A blitter that draws nothing and keeps what widgets gave it: every group's quads as last written, the
// groups queued in the last frame, pins by bitmap and the number of groups made.
#pragma once

#include "korvan2utils/draw2d/Blitter.h"

#include <map>
#include <vector>

namespace GuiTesting
{

using namespace Korvan;
using namespace Korvan::Utils;

// Keeps real copies of the quads, so tests can check geometry and resource counts without a
// device. A group enters live when constructed and leaves it when destroyed, so a non-empty live
// after teardown means a group was not freed. Begin empties queued, DrawQuads appends to it, and
// Drawn reads the groups only when called, so it shows their latest contents. Both lists hold bare
// pointers, so Drawn needs the queued groups to be still alive.
class RecordingBlitter : public Draw2D::Blitter
{
public:
    class Group : public Quads
    {
    public:
        Group(RecordingBlitter* owner, int count, const Draw2D::Quad* q) : owner(owner), quads(q, q + count)
        {
            owner->live.push_back(this);
        }
        ~Group() override
        {
            // A group is listed once, so it does no harm that the element sliding into the erased
            // place is skipped.
            for (size_t i = 0; i < owner->live.size(); ++i)
                if (owner->live[i] == this)
                    owner->live.erase(owner->live.begin() + static_cast<long>(i));
            owner->freed++;
        }
        RecordingBlitter* owner;
        std::vector<Draw2D::Quad> quads;
    };

    // Index 0 belongs to the null bitmap, so a quad without a bitmap pins 0 and the first real
    // bitmap gets 1.
    RecordingBlitter() { bitmaps.push_back(nullptr); }

    void Draw() override {}
    int PinBitmap(Bitmap2D* bitmap) override
    {
        // Entries are not removed at an unpin, so a bitmap pinned again gets its old index back
        // and only its count grows.
        for (size_t i = 0; i < bitmaps.size(); ++i)
            if (bitmaps[i] == bitmap)
            {
                pins[static_cast<int>(i)]++;
                return static_cast<int>(i);
            }
        bitmaps.push_back(bitmap);
        int index = static_cast<int>(bitmaps.size()) - 1;
        pins[index] = 1;
        return index;
    }
    int* PinFont(Typography::FontFace* font, int) override
    {
        auto found = fonts.find(font);
        if (found != fonts.end())
            return found->second.data();
        // Map nodes don't move and the table is filled just once, so the returned pointer stays
        // valid while other fonts are added. Glyph codes start at 1000 to stand apart from the
        // small bitmap indices: 'A' (65) becomes 1065.
        std::vector<int>& table = fonts[font];
        for (int c = 0; c < 256; ++c)
            table.push_back(1000 + c);
        return table.data();
    }
    void UnpinBitmap(int index) override { pins[index]--; }
    void Update() override {}
    Quads* CreateQuads(int count, const Draw2D::Quad* quads) override
    {
        created++;
        createdQuads += count;
        return new Group(this, count, quads);
    }
    void SetQuads(Quads* group, int first, int count, const Draw2D::Quad* quads) override
    {
        rewrites++;
        Group* g = static_cast<Group*>(group);
        // Overwrites in place and never grows the group: first + count must not exceed the count
        // it was created with.
        for (int i = 0; i < count; ++i)
            g->quads[static_cast<size_t>(first + i)] = quads[i];
    }
    void ReleaseUnpinned() override {}
    void Begin() override { queued.clear(); }
    void DrawQuads(Quads* group) override { queued.push_back(static_cast<Group*>(group)); }
    void End() override {}

    // Every quad queued in the last frame, in drawing order.
    std::vector<Draw2D::Quad> Drawn() const
    {
        std::vector<Draw2D::Quad> all;
        for (Group* g : queued)
            all.insert(all.end(), g->quads.begin(), g->quads.end());
        return all;
    }

    std::vector<Bitmap2D*> bitmaps;
    std::map<int, int> pins;
    std::map<Typography::FontFace*, std::vector<int>> fonts;
    std::vector<Group*> live;
    std::vector<Group*> queued;
    int created = 0;
    int createdQuads = 0;
    int rewrites = 0;
    int freed = 0;
};

} // namespace GuiTesting
