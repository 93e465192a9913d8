// The metaball field: kernel table, balls added into the integer field, marching cubes into int16 buffers.
#include "demos/quelfor/MetaballField.h"

#include "demos/quelfor/MarchingCubesTables.h"
#include "korvan/core/Exception.h"
#include "korvan/graphics/InputElementDescriptor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

using namespace Korvan;

namespace
{

// 1/12 as the float the maximum ball positions subtract.
const float kLastSubStep = 0.083333336f;

// Int16 normals keep their direction when a component would not fit: all three are scaled down together.
void StoreNormal(int gx, int gy, int gz, int16_t* out)
{
    int largest = std::abs(gx);
    if (std::abs(gy) > largest)
        largest = std::abs(gy);
    if (std::abs(gz) > largest)
        largest = std::abs(gz);
    if (largest > 32767)
    {
        // For (40000, -20000, 0) this gives (32767, -16383, 0). The product needs 64 bits, since
        // 70000 * 32767 is already beyond an int.
        gx = static_cast<int>(static_cast<int64_t>(gx) * 32767 / largest);
        gy = static_cast<int>(static_cast<int64_t>(gy) * 32767 / largest);
        gz = static_cast<int>(static_cast<int64_t>(gz) * 32767 / largest);
    }
    out[0] = static_cast<int16_t>(gx);
    out[1] = static_cast<int16_t>(gy);
    out[2] = static_cast<int16_t>(gz);
    out[3] = 0;
}

// A cell's case from the below-level bits of its two x sides: each side's four points in the order (y, z),
// (y, z + 1), (y + 1, z), (y + 1, z + 1) map to corners 0, 3, 4, 7 on the low side and 1, 2, 5, 6 on the
// high.
struct SideCases
{
    unsigned char low[16], high[16];
};

// Turns each four-bit side code into the matching corner bits, so that a cell's case is just one
// low entry OR one high entry. Code 5 has bits 0 and 2 set: on the low side that is corners 0 and
// 4, or 17, and on the high side corners 1 and 5, or 34. The entries must start at 0 because the
// bits are ORed in.
constexpr SideCases MakeSideCases()
{
    SideCases cases{};
    const int low[4] = {0, 3, 4, 7}, high[4] = {1, 2, 5, 6};
    for (int code = 0; code < 16; ++code)
        for (int bit = 0; bit < 4; ++bit)
            if (code >> bit & 1)
            {
                cases.low[code] = static_cast<unsigned char>(cases.low[code] | 1 << low[bit]);
                cases.high[code] = static_cast<unsigned char>(cases.high[code] | 1 << high[bit]);
            }
    return cases;
}

const SideCases kSideCases = MakeSideCases();

// The planes of kept edge vertices, in the order the sweep holds them for a slab.
enum EdgePlaneSlot
{
    SlotXPlus,
    SlotXMinus,
    SlotZPlus,
    SlotZMinus,
    SlotYLow,
    SlotYHigh
};

// Each of a cell's twelve edges in table order: the plane keeping it, the offset of its entry in that plane
// (x, y) from the cell's, its first corner's offset (x, y, z), and its axis and direction from that corner.
struct CellEdge
{
    EdgePlaneSlot slot;
    int entryX, entryY;
    int firstX, firstY, firstZ;
    int axis, direction;
};

// Entry offsets make neighbours meet in the same entry: edge 5 of the cell at y - 1 and edge 1 of
// the cell at y both land on (x + 1, y) of the +z plane. The first corner and direction must agree
// between such edges too, since whichever cell comes first makes the vertex for both.
const CellEdge kCellEdges[12] = {{SlotXPlus, 0, 0, 0, 0, 0, 0, 1},   {SlotZPlus, 1, 0, 1, 0, 0, 2, 1},
                                 {SlotXMinus, 0, 0, 1, 0, 1, 0, -1}, {SlotZMinus, 0, 0, 0, 0, 1, 2, -1},
                                 {SlotXPlus, 0, 1, 0, 1, 0, 0, 1},   {SlotZPlus, 1, 1, 1, 1, 0, 2, 1},
                                 {SlotXMinus, 0, 1, 1, 1, 1, 0, -1}, {SlotZMinus, 0, 1, 0, 1, 1, 2, -1},
                                 {SlotYLow, 0, 0, 0, 0, 0, 1, 1},    {SlotYLow, 1, 0, 1, 0, 0, 1, 1},
                                 {SlotYHigh, 1, 0, 1, 0, 1, 1, 1},   {SlotYHigh, 0, 0, 0, 0, 1, 1, 1}};

// A coordinate held between 0 and the largest position; what is not a number goes to 0.
float ClampPosition(float value, float largest)
{
    // Written as a negation because comparisons with NaN are false; value < 0.0f would let NaN
    // through to the integer casts in AddBall.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > largest ? largest : value;
}

} // namespace

MetaballField::MetaballField(Graphics::Device* device, int sizeX, int sizeY, int sizeZ, int kernelSize,
                             int maxVertices)
    : kernelSize(kernelSize), sizeX(sizeX), sizeY(sizeY), sizeZ(sizeZ), pointCount(sizeX * sizeY * sizeZ),
      radius((kernelSize - 1) / 2.0f), maxVertices(maxVertices), kernel(nullptr), values(nullptr),
      xPlusEdges(), xMinusEdges(), zPlusEdges(), zMinusEdges(), yEdges(), generation(0), vertexCount(0)
{
    // Checked before anything is allocated, so the throw leaves nothing behind. A size of at least
    // kernelSize + 1 also keeps the largest position positive, at 11/12 or more.
    if (kernelSize < 2 || sizeX <= kernelSize || sizeY <= kernelSize || sizeZ <= kernelSize ||
        maxVertices < 0)
        throw Exception("MetaballField: the grid must be larger than the kernel");
    const int n3 = kernelSize * kernelSize * kernelSize;
    // Steps through the kernel table, slowest first: sub-step in z, y, x, then kernel point in z,
    // y, x. For a kernel of 5 they are 18000, 1500, 125, 25, 5 and 1. The fill loop below and
    // AddBall must both follow this order.
    kernelStrides[0] = n3 * SubSteps * SubSteps;
    kernelStrides[1] = n3 * SubSteps;
    kernelStrides[2] = n3;
    kernelStrides[3] = kernelSize * kernelSize;
    kernelStrides[4] = kernelSize;
    kernelStrides[5] = 1;
    strides[0] = sizeX * sizeY;
    strides[1] = sizeX;
    strides[2] = 1;
    // For 10 points and a kernel of 5 the limit is about 4.917, so the last box covers points 4 to
    // 8 and never reaches border point 9.
    maxPosition[0] = sizeX - kernelSize - kLastSubStep;
    maxPosition[1] = sizeY - kernelSize - kLastSubStep;
    maxPosition[2] = sizeZ - kernelSize - kLastSubStep;

    kernel = new int[static_cast<size_t>(SubSteps * SubSteps * SubSteps) * n3];
    // Cleared here too, so that a field polygonised before its first Clear is empty rather than garbage.
    values = new int[static_cast<size_t>(pointCount)]();
    // Besides zeroing the values this sets the touched box to empty, which Polygonise reads and
    // which nothing else in the constructor initialises.
    Clear();
    const size_t planePoints = static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY);
    for (EdgePlane* plane : {&xPlusEdges, &xMinusEdges, &zPlusEdges, &zMinusEdges, &yEdges[0], &yEdges[1]})
    {
        plane->vertices = new EdgeVertex[planePoints];
        // Marks start at 0 while the sweep's marks start at 1, so no entry passes for made and the
        // vertices can stay uninitialised.
        plane->made = new uint32_t[planePoints]();
    }

    const float q = radius;
    for (int i = 0; i < SubSteps; ++i)
        for (int j = 0; j < SubSteps; ++j)
            for (int k = 0; k < SubSteps; ++k)
            {
                const float cx = q + k / 12.0f, cy = q + j / 12.0f, cz = q + i / 12.0f;
                int* entry = kernel + ((i * SubSteps + j) * SubSteps + k) * n3;
                for (int pz = 0; pz < kernelSize; ++pz)
                    for (int py = 0; py < kernelSize; ++py)
                        for (int px = 0; px < kernelSize; ++px)
                        {
                            const float dx = px - cx, dy = py - cy, dz = pz - cz;
                            const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
                            float value = 0.0f;
                            // The kernel's first point on each axis is at least q from the centre,
                            // so it stays 0. Together with the position limit this keeps the
                            // grid's whole border at 0, and the surface closes inside the grid.
                            if (r < q)
                            {
                                // The value falls from 4 at the centre through 1 at r = q / 2 to 0
                                // at r = q. Times 1000, a lone ball therefore meets IsoLevel at
                                // half the kernel radius, which is one cell for a kernel of 5.
                                const float s = (r - q) / (q / 2.0f);
                                value = s * s;
                            }
                            entry[(pz * kernelSize + py) * kernelSize + px] =
                                static_cast<int>(value * 1000.0f);
                        }
            }

    this->device = device;
    device->AddRef();
    const Graphics::InputElementDescriptor elements[] = {
        Graphics::InputElementDescriptor(Graphics::SemanticPosition, 0, 4, 0, Graphics::DataTypeInt16, false),
        Graphics::InputElementDescriptor(Graphics::SemanticNormal, 1, 4, 0, Graphics::DataTypeInt16, false)};
    inputLayout = device->CreateInputLayout(elements, 2);
    // Eight bytes are four int16 values, the size of each half of an EdgeVertex, which Polygonise
    // copies with a single memcpy per buffer.
    positionBuffer = device->CreateVertexBuffer(Graphics::BufferModeVolatile, maxVertices * 8, 8);
    normalBuffer = device->CreateVertexBuffer(Graphics::BufferModeVolatile, maxVertices * 8, 8);
}

MetaballField::~MetaballField()
{
    delete[] kernel;
    delete[] values;
    for (EdgePlane* plane : {&xPlusEdges, &xMinusEdges, &zPlusEdges, &zMinusEdges, &yEdges[0], &yEdges[1]})
    {
        delete[] plane->vertices;
        delete[] plane->made;
    }
}

void MetaballField::Clear()
{
    std::memset(values, 0, static_cast<size_t>(pointCount) * sizeof(int));
    for (int axis = 0; axis < 3; ++axis)
    {
        // An inverted box means empty: the first ball replaces both ends, and with no balls
        // Polygonise gets first above last and its loops don't run.
        touchedMin[axis] = 1 << 30;
        touchedMax[axis] = -1;
    }
}

// Splits each coordinate into a whole cell and one of twelve sub-steps, then adds the matching
// precomputed kernel at that cell. For x = 2.3 that is cell 2 and sub-step 3 (0.3 * 12 = 3.6, cut
// to 3), which with a kernel of 5 puts the ball's centre at 2 + 2 + 3/12 = 4.25.
void MetaballField::AddBall(float x, float y, float z)
{
    const float position[3] = {ClampPosition(x, maxPosition[0]), ClampPosition(y, maxPosition[1]),
                               ClampPosition(z, maxPosition[2])};
    int cell[3], sub[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const float whole = std::floor(position[axis]);
        cell[axis] = static_cast<int>(whole);
        // Twelve kernel positions per cell: the fraction times 12, never past the last.
        int s = static_cast<int>((position[axis] - whole) * SubSteps);
        sub[axis] = s > SubSteps - 1 ? SubSteps - 1 : s;
        if (cell[axis] < touchedMin[axis])
            touchedMin[axis] = cell[axis];
        if (cell[axis] + kernelSize - 1 > touchedMax[axis])
            touchedMax[axis] = cell[axis] + kernelSize - 1;
    }
    const int n = kernelSize;
    const int* entry =
        kernel + sub[2] * kernelStrides[0] + sub[1] * kernelStrides[1] + sub[0] * kernelStrides[2];
    int* base = values + cell[2] * strides[0] + cell[1] * strides[1] + cell[0];
    for (int pz = 0; pz < n; ++pz)
        for (int py = 0; py < n; ++py)
        {
            int* row = base + pz * strides[0] + py * strides[1];
            const int* source = entry + pz * kernelStrides[3] + py * kernelStrides[4];
            // Contributions add up, which is what makes balls merge: two that give 600 each at a
            // point bring it to 1200, above the level neither reaches alone.
            for (int px = 0; px < n; ++px)
                row[px] += source[px];
        }
}

void MetaballField::Gradient(int x, int y, int z, int* out) const
{
    // Border points lack a neighbour on some side; the differences below would read from another
    // row or outside the array.
    if (x < 1 || y < 1 || z < 1 || x > sizeX - 2 || y > sizeY - 2 || z > sizeZ - 2)
    {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const int* v = values + z * strides[0] + y * strides[1] + x;
    // Differences between the two neighbours, not halved. The vector points toward rising values,
    // that is into the balls.
    out[0] = v[1] - v[-1];
    out[1] = v[strides[1]] - v[-strides[1]];
    out[2] = v[strides[0]] - v[-strides[0]];
}

void MetaballField::MakeEdgeVertex(int x, int y, int z, int axis, int direction, EdgeVertex* out) const
{
    const int first[3] = {x, y, z};
    int second[3] = {x, y, z};
    second[axis] += direction;
    const int a = values[z * strides[0] + y * strides[1] + x];
    const int b = values[second[2] * strides[0] + second[1] * strides[1] + second[0]];
    int ga[3], gb[3];
    Gradient(x, y, z, ga);
    int p[3], g[3];
    // Equal ends would divide by zero below, so the vertex falls on the first point.
    if (a == b)
    {
        for (int k = 0; k < 3; ++k)
        {
            p[k] = CellUnits * first[k];
            g[k] = ga[k];
        }
    }
    else
    {
        Gradient(second[0], second[1], second[2], gb);
        // With a = 400 and b = 1600, t is 600 / 1200 = 0.5, and an edge from x = 3 to x = 4 gets
        // position 1200 + 0.5 * 400 = 1400. The gradient is mixed with the same t.
        const float t = (IsoLevel - a) / static_cast<float>(b - a);
        for (int k = 0; k < 3; ++k)
        {
            const int pa = CellUnits * first[k], pb = CellUnits * second[k];
            p[k] = static_cast<int>(static_cast<float>(pa) + t * static_cast<float>(pb - pa));
            g[k] = static_cast<int>(static_cast<float>(ga[k]) + t * static_cast<float>(gb[k] - ga[k]));
        }
    }
    // Positions fit an int16 up to coordinate 81 (81 * 400 = 32400), which bounds the grid sizes
    // this can serve.
    out->position[0] = static_cast<int16_t>(p[0]);
    out->position[1] = static_cast<int16_t>(p[1]);
    out->position[2] = static_cast<int16_t>(p[2]);
    out->position[3] = 1;
    StoreNormal(g[0], g[1], g[2], out->normal);
}

const MetaballField::EdgeVertex& MetaballField::Edge(EdgePlane& plane, uint32_t made, int index, int x, int y,
                                                     int z, int axis, int direction) const
{
    // Callers must pass the same edge for the same index and mark, as a hit ignores the
    // coordinates. The reference points into the plane and holds only until a newer mark reuses
    // the entry, so Polygonise copies the vertex out while handling the cell.
    EdgeVertex& vertex = plane.vertices[index];
    if (plane.made[index] != made)
    {
        MakeEdgeVertex(x, y, z, axis, direction, &vertex);
        plane.made[index] = made;
    }
    return vertex;
}

// Sweeps the cells slab by slab in z, then y, then x. Each cell's eight corners give its case, the
// case picks the crossed edges, their vertices are fetched or made through Edge, and the triangle
// table then lists which to copy out. Vertices are repeated per triangle because the draw has no
// indices.
void MetaballField::Polygonise()
{
    int16_t* positions =
        static_cast<int16_t*>(positionBuffer->Lock(Graphics::LockModeWrite, 0, maxVertices * 8));
    int16_t* normals = static_cast<int16_t*>(normalBuffer->Lock(Graphics::LockModeWrite, 0, maxVertices * 8));
    int count = 0;

    // Slab z marks its edges with base + 1 + z, and so does the plane of y edges at z: every mark of this
    // sweep is newer than any of the sweeps before. When the marks would run out, the planes start over.
    if (generation > UINT32_MAX - static_cast<uint32_t>(sizeZ) - 2)
    {
        const size_t planePoints = static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY);
        for (EdgePlane* plane :
             {&xPlusEdges, &xMinusEdges, &zPlusEdges, &zMinusEdges, &yEdges[0], &yEdges[1]})
            std::memset(plane->made, 0, planePoints * sizeof(uint32_t));
        generation = 0;
    }
    const uint32_t base = generation;
    // With sizeZ = 10 and base 0 the sweep uses marks up to 10, generation becomes 11, and the
    // next sweep starts at 12.
    generation += static_cast<uint32_t>(sizeZ) + 1;

    // Cells with a corner inside the touched box; every other cell is all 0 and so below the level.
    int first[3], last[3];
    const int size[3] = {sizeX, sizeY, sizeZ};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A cell spans points x and x + 1, so the one before the box also touches it: points 2 to
        // 6 need cells 1 to 6. The upper limit of size - 2 keeps x + 1 inside the grid.
        first[axis] = touchedMin[axis] - 1 < 0 ? 0 : touchedMin[axis] - 1;
        last[axis] = touchedMax[axis] > size[axis] - 2 ? size[axis] - 2 : touchedMax[axis];
    }

    const int T = IsoLevel;
    const int zStep = strides[0], yStep = strides[1];
    for (int z = first[2]; z <= last[2]; ++z)
    {
        // The order must match EdgePlaneSlot. The two y planes swap roles by parity: slab 3 fills
        // yEdges[0] as its high side with mark slab + 1, and slab 4 finds it as its low side under
        // that very mark.
        EdgePlane* planes[6] = {&xPlusEdges,  &xMinusEdges,   &zPlusEdges,
                                &zMinusEdges, &yEdges[z & 1], &yEdges[(z + 1) & 1]};
        const uint32_t slab = base + 1 + static_cast<uint32_t>(z);
        const uint32_t marks[6] = {slab, slab, slab, slab, slab, slab + 1};
        for (int y = first[1]; y <= last[1]; ++y)
        {
            const int* r00 = values + z * zStep + y * yStep;
            const int* r01 = r00 + zStep;
            const int* r10 = r00 + yStep;
            const int* r11 = r10 + zStep;
            // The bit order (y, z), (y, z + 1), (y + 1, z), (y + 1, z + 1) is the one kSideCases
            // was built for; change both or neither.
            auto side = [&](int x) {
                return (r00[x] < T ? 1 : 0) | (r01[x] < T ? 2 : 0) | (r10[x] < T ? 4 : 0) |
                       (r11[x] < T ? 8 : 0);
            };
            int low = side(first[0]);
            for (int x = first[0]; x <= last[0]; ++x)
            {
                const int high = side(x + 1);
                const int cell = kSideCases.low[low] | kSideCases.high[high];
                // This cell's high side is the next cell's low side, so only four new points are
                // tested per step.
                low = high;
                // No corner below the level, or all eight: the surface doesn't cross this cell.
                if (cell == 0 || cell == 255)
                    continue;

                // Only crossed edges are filled in, so the triangle table may name no edge that
                // the edge table leaves out for the same case.
                const EdgeVertex* edgeVertex[12];
                const int edges = MarchingCubesEdgeTable[cell];
                for (int e = 0; e < 12; ++e)
                {
                    if (!(edges >> e & 1))
                        continue;
                    const CellEdge& edge = kCellEdges[e];
                    edgeVertex[e] = &Edge(*planes[edge.slot], marks[edge.slot],
                                          (y + edge.entryY) * sizeX + x + edge.entryX, x + edge.firstX,
                                          y + edge.firstY, z + edge.firstZ, edge.axis, edge.direction);
                }

                const signed char* triangles = MarchingCubesTriangleTable[cell];
                for (int i = 0; triangles[i] != -1; i += 3)
                {
                    // Only whole triangles are written. When the next one doesn't fit, the sweep
                    // ends early and the mesh keeps what it has.
                    if (count + 3 > maxVertices)
                        goto full;
                    for (int v = 0; v < 3; ++v)
                    {
                        const EdgeVertex* vertex = edgeVertex[triangles[i + v]];
                        std::memcpy(positions + count * 4, vertex->position, 8);
                        std::memcpy(normals + count * 4, vertex->normal, 8);
                        ++count;
                    }
                }
            }
        }
    }
full:
    // Reached both by finishing the sweep and by the jump from a full buffer, so both locks are
    // released either way.
    normalBuffer->Unlock();
    positionBuffer->Unlock();
    vertexCount = count;
}

void MetaballField::Draw()
{
    // Stream 0 carries positions and stream 1 normals, as the layout made in the constructor
    // declares. Before the first Polygonise the count is 0.
    device->SetInputLayout(inputLayout.Get());
    device->SetVertexBuffer(0, positionBuffer.Get());
    device->SetVertexBuffer(1, normalBuffer.Get());
    device->SetPrimitiveType(Graphics::PrimitiveTypeTriangles);
    device->Draw(0, vertexCount);
}
