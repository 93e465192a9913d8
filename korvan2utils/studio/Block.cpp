// Blocks and their patterns.
#include "korvan2utils/studio/Block.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

Block::Block(int start, int length, TrackGroup* group)
    : group(group), name("Block"), start(start), length(length)
{
    // Pattern i belongs to track i of the group. A null group gives no patterns.
    int count = group ? group->tracks.GetCount() : 0;
    patterns.Reserve(count);
    for (int i = 0; i < count; ++i)
        patterns.Add(new Pattern());
}

Block::~Block()
{
    for (int i = 0; i < patterns.GetCount(); ++i)
        patterns[i]->Release();
}

Block* Block::Clone() const
{
    // The null group keeps the constructor from making empty patterns, which would stand before
    // the cloned ones. The real group is set afterwards, and the pattern count follows this block,
    // not the group's present tracks.
    Block* clone = new Block(start, length, nullptr);
    clone->group = group;
    clone->patterns.Reserve(patterns.GetCount());
    for (int i = 0; i < patterns.GetCount(); ++i)
        clone->patterns.Add(patterns[i]->Clone());
    return clone;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
