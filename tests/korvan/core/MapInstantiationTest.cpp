// Every member of the maps, pools and queues built for each kind of key and value the engine stores.
#include "korvan/core/HashMap.h"
#include "korvan/core/LinearMap.h"
#include "korvan/core/Map.h"
#include "korvan/core/Pool.h"
#include "korvan/core/Queue.h"
#include "korvan/core/String.h"
#include "korvan/core/Tuple.h"
#include "korvan/graphics/BlendStateDescriptor.h"
#include "korvan/graphics/DepthStencilStateDescriptor.h"
#include "korvan/graphics/RasterizerStateDescriptor.h"
#include "korvan/graphics/SamplerStateDescriptor.h"
#include "korvan/math/Vector4t.h"

#include <gtest/gtest.h>

namespace Korvan
{
namespace
{

// Stand-ins for the engine classes that are held by pointer and never dereferenced by a map.
class Held;
enum Kind : int
{
    KindLow = -1,
    KindHigh = 0x50000
};

} // namespace

// Explicit instantiation builds every member, also those no test calls.
template class Map<Graphics::SamplerStateDescriptor, Held*>;
template class Map<Graphics::BlendStateDescriptor, Held*>;
template class Map<Graphics::DepthStencilStateDescriptor, Held*>;
template class Map<Graphics::RasterizerStateDescriptor, Held*>;
template class Map<String, Held*>;
template class Map<int, bool>;
template class Map<int, float>;
template class Map<Kind, String>;
template class Map<Held*, int*>;
template class Map<String, String>;
template class Map<int, Math::Vector4t<unsigned char>>;
template class LinearMap<Held*, Held*>;
template class LinearMap<String, Held*>;
template class LinearMap<String, String>;
template class HashMap<int, Held*>;
template class HashMap<Held*, int>;
template class HashMap<Utils::Tuple, int>;
template class HashMap<String, Held*>;
template class Pool<double>;
template class Queue<double>;

} // namespace Korvan

using namespace Korvan;

TEST(MapInstantiationTest, EnumerationKeysAreOrderedAsSignedNumbers)
{
    Map<Kind, String> names;
    names[KindHigh] = String("Geometry");
    names[KindLow] = String("None");
    Managed<Iterator<Pair<Kind, String>>> it = names.GetIterator();
    ASSERT_TRUE(it->MoveNext());
    EXPECT_EQ(KindHigh, it->GetCurrent().key);
    ASSERT_TRUE(it->MoveNext());
    EXPECT_EQ(KindLow, it->GetCurrent().key);
    EXPECT_TRUE(KeyLess(KindLow, KindHigh));
    EXPECT_STREQ("None", names[KindLow].GetCString());
}
