// Collage2D: the tile table of a texture atlas, four normalised corners and a rotated flag per tile.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Object.h"
#include "korvan/math/Vector2t.h"

namespace Korvan
{
namespace Utils
{

class Collage2D : public Object
{
public:
    struct Tile
    {
        Math::Vector2t<float> corner0;
        Math::Vector2t<float> corner1;
        Math::Vector2t<float> corner2;
        Math::Vector2t<float> corner3;
        // The bitmap was stored turned by a quarter.
        bool rotated;
    };

    // Every tile starts with zero corners, not rotated.
    explicit Collage2D(int tileCount);
    virtual ~Collage2D();

    Collage2D(const Collage2D&) = delete;
    Collage2D& operator=(const Collage2D&) = delete;

    int GetTileCount() const { return tiles.GetCount(); }
    void SetTile(int index, Math::Vector2t<float> c0, Math::Vector2t<float> c1, Math::Vector2t<float> c2,
                 Math::Vector2t<float> c3, bool rotated);
    Math::Vector2t<float> GetTileCorner0(int index) const { return tiles[index].corner0; }
    Math::Vector2t<float> GetTileCorner1(int index) const { return tiles[index].corner1; }
    Math::Vector2t<float> GetTileCorner2(int index) const { return tiles[index].corner2; }
    Math::Vector2t<float> GetTileCorner3(int index) const { return tiles[index].corner3; }
    bool IsTileRotated(int index) const { return tiles[index].rotated; }

private:
    Array<Tile> tiles;
};

} // namespace Utils
} // namespace Korvan
