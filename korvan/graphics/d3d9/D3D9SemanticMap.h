// The 16 vertex-semantic names that shaders are compiled against; an empty name defines no macro.
#pragma once

#include "korvan/core/String.h"
#include "korvan/graphics/SemanticMap.h"

namespace Korvan
{
namespace Graphics
{

class D3D9SemanticMap : public SemanticMap
{
public:
    static const int NameCount = 16;

    // Copies 16 names (the copies share their text).
    explicit D3D9SemanticMap(const String* names);
    virtual ~D3D9SemanticMap() {}

    const String& GetName(int semantic) const { return names[semantic]; }

private:
    String names[NameCount];
};

} // namespace Graphics
} // namespace Korvan
