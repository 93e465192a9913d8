// MetaballField: balls turned into a triangle mesh every frame. An integer field on a box of grid points
// takes one precomputed kernel per ball, 12 kernel positions per cell along each axis; polygonising runs
// marching cubes at the level 1000 and writes int16 positions (400 vertex units per cell) and int16 field
// gradients straight into two dynamic vertex buffers, drawn with one non-indexed draw.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/VertexBuffer.h"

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
    // The field's gradient at a point, 0 on the border.
    void Gradient(int x, int y, int z, int* out) const;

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
    Korvan::Managed<Korvan::Graphics::Device> device;
    Korvan::Managed<Korvan::Graphics::VertexBuffer> positionBuffer;
    Korvan::Managed<Korvan::Graphics::VertexBuffer> normalBuffer;
    Korvan::Managed<Korvan::Graphics::InputLayout> inputLayout;
    int vertexCount;
};
