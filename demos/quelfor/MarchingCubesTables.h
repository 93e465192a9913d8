// The marching-cubes tables of the metaball field. Corners of a cell: 0 (x, y, z), 1 (x+1, y, z),
// 2 (x+1, y, z+1), 3 (x, y, z+1), 4 (x, y+1, z), 5 (x+1, y+1, z), 6 (x+1, y+1, z+1), 7 (x, y+1, z+1); bit i
// of a case is set when corner i lies below the iso level. Edges: 0 (0-1), 1 (1-2), 2 (2-3), 3 (3-0), 4
// (4-5), 5 (5-6), 6 (6-7), 7 (7-4), 8 (0-4), 9 (1-5), 10 (2-6), 11 (3-7).
#pragma once

// The two corners of each edge.
extern const int MarchingCubesEdgeCorners[12][2];
// Per case, bit e set when edge e joins a corner below the level to one that is not.
extern const int MarchingCubesEdgeTable[256];
// Per case, up to five triangles as edge triples, ended by -1.
extern const signed char MarchingCubesTriangleTable[256][16];
