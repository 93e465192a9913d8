// The pictures of the board room and the cube room. Each one wraps in both directions unless it says
// otherwise; row 0 is the picture's top, which the programs read at v = 0.
#pragma once

#include "tools/quelfor-pictures/Pictures.h"

#include <string>

namespace QuelforPictures
{

// The board room's floor: oak boards half a unit wide across the picture and two to four units long along
// it, staggered, each of its own shade, with growth rings, fibres and dark joints; 512 x 512 for 8 x 8 units.
Picture OakFloor();
// The table's and the chairs' wood: walnut with its rings along the picture, 512 x 256 for 4 x 2 units.
Picture Walnut();
// A wall from the ceiling (row 0) to the floor (the last row), 512 x 512 for 8 units across and 12 high:
// a white cornice, cream plaster, a wooden rail at 3.3 to 3.6 units, painted panels below it two units
// wide, a dark skirting under 0.45 units.
Picture ClassroomWall();
// The ceiling: two by two tiles of two units with fissures in a light grid, 256 x 256 for 4 x 4 units.
Picture CeilingTiles();
// The chalkboard's face, 512 x 256 for 16 x 6 units (not wrapping): dark slate, wiped in swathes, with a
// title, a formula, a sine wave on axes, a cube in perspective and a bar of music in chalk. The text is
// drawn with the font at fontPath through FreeType.
Picture Chalkboard(const std::string& fontPath);
// The details of the board room side by side in one 512 x 512 picture (not wrapping), each at the
// region given below in pixels (left, top, width, height).
Picture ClassroomDetails();
struct PixelRegion
{
    int left, top, width, height;
};
// A panelled door with its handle; a square wooden clock showing ten past ten; a cork board with notes
// pinned to it; the view through a window (sky, trees, the window's bars); a map of made-up lands.
const PixelRegion DoorRegion = {0, 0, 128, 256};
const PixelRegion ClockRegion = {128, 0, 128, 128};
const PixelRegion PinboardRegion = {256, 0, 256, 128};
const PixelRegion WindowRegion = {256, 128, 128, 176};
const PixelRegion MapRegion = {0, 256, 256, 160};
const int DetailsSize = 512;

// The cube room's floor: terrazzo slabs of 40 units with chips of stone and thin joints, 512 x 512 for
// 80 x 80 units.
Picture TerrazzoFloor();
// The cube room's walls: board-formed concrete in panels 100 units wide and 50 high with tie holes, seams,
// pits and faint stains running down, 512 x 512 for 100 x 100 units, row 0 up.
Picture ConcreteWall();

} // namespace QuelforPictures
