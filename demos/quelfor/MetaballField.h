// MetaballField: balls turned into a triangle mesh every frame. An integer field on a box of grid points
// takes one precomputed kernel per ball, 12 kernel positions per cell along each axis; polygonising runs
// marching cubes at the level 1000 and writes int16 positions (400 vertex units per cell) and int16 field
// gradients straight into two dynamic vertex buffers, drawn with one non-indexed draw.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/VertexBuffer.h"

#include <cstdint>

class MetaballField
{
public:
    // The level of the surface, and the vertex units of one grid cell.
    static const int IsoLevel = 1000;
    static const int CellUnits = 400;
    static const int SubSteps = 12;

    // A grid of sizeX x sizeY x sizeZ points, kernels of kernelSize^3 points, buffers of maxVertices.
    MetaballField(Korvan::Graphics::Device* device, int sizeX, int sizeY, int sizeZ, int kernelSize,
                  int maxVertices);
    ~MetaballField();

    MetaballField(const MetaballField&) = delete;
    MetaballField& operator=(const MetaballField&) = delete;

    // Every value back to 0; done before the balls of each frame.
    void Clear();
    // Adds one ball whose kernel box starts at (x, y, z) in grid cells, clamped to keep the box inside.
    void AddBall(float x, float y, float z);
    // Fills the vertex buffers from the field and keeps their vertex count.
    void Polygonise();
    // Draws the last polygonisation; the caller has begun the state.
    void Draw();

    int GetVertexCount() const { return vertexCount; }
    int GetValue(int x, int y, int z) const { return values[(z * sizeY + y) * sizeX + x]; }
    int GetSizeX() const { return sizeX; }
    int GetSizeY() const { return sizeY; }
    int GetSizeZ() const { return sizeZ; }
    int GetKernelSize() const { return kernelSize; }
    int GetMaxVertices() const { return maxVertices; }
    const int* GetValues() const { return values; }
    Korvan::Graphics::VertexBuffer* GetPositionBuffer() const { return positionBuffer.Get(); }
    Korvan::Graphics::VertexBuffer* GetNormalBuffer() const { return normalBuffer.Get(); }

private:
    // One edge's vertex as written to the buffers: position (x, y, z, 1) and normal (gx, gy, gz, 0).
    struct EdgeVertex
    {
        int16_t position[4];
        int16_t normal[4];
    };

    // Vertices already made on one plane of edges, each marked with the generation it was made in, so that
    // no plane is ever cleared: an entry of an older generation is made afresh.
    struct EdgePlane
    {
        EdgeVertex* vertices;
        uint32_t* made;
    };

    // The field's gradient at a point, 0 on the border.
    void Gradient(int x, int y, int z, int* out) const;
    // The vertex on the edge from point (x, y, z) one step along axis (0 x, 1 y, 2 z) in direction (+1 or
    // -1), interpolated from that first point toward the other.
    void MakeEdgeVertex(int x, int y, int z, int axis, int direction, EdgeVertex* out) const;
    // The vertex of the edge at entry index of plane, made on first use in this generation.
    const EdgeVertex& Edge(EdgePlane& plane, uint32_t generation, int index, int x, int y, int z, int axis,
                           int direction) const;

    int kernelSize;
    int kernelStrides[6];
    int sizeX, sizeY, sizeZ;
    int pointCount;
    int strides[3];
    float radius;
    float maxPosition[3];
    int maxVertices;
    int* kernel;
    int* values;
    // The box of points that balls reached since the last Clear: the sweep skips the rest, which is 0.
    int touchedMin[3], touchedMax[3];
    // An edge's vertex depends on which of its ends comes first, so the edges shared by neighbouring cells
    // are kept per direction: x edges running +x on a slab's low side and -x on its high side, z edges
    // running +z and -z (each within the slab being swept), and y edges, always +y, on the slab's two sides
    // (the high side's plane is the next slab's low side).
    EdgePlane xPlusEdges, xMinusEdges, zPlusEdges, zMinusEdges, yEdges[2];
    uint32_t generation;
    Korvan::Managed<Korvan::Graphics::Device> device;
    Korvan::Managed<Korvan::Graphics::VertexBuffer> positionBuffer;
    Korvan::Managed<Korvan::Graphics::VertexBuffer> normalBuffer;
    Korvan::Managed<Korvan::Graphics::InputLayout> inputLayout;
    int vertexCount;
};
