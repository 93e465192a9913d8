// CubePixels: a wall of 8192 small cubes in two layers, each standing for one pixel of a 64 x 64 picture.
// Every frame the metaballs are rendered into a 64 x 64 framebuffer with a scrolling text over them, and the
// whole wall is drawn in one indexed call with that picture as its texture; each cube finds its pixel by the
// (column, row) pair its vertices carry. The wall is built once from a COLLADA cube; its index buffer
// groups the cubes' faces by side, and each frame draws only the stretches of faces turned towards the
// camera, which from any camera outside the wall are the only ones that show.
#pragma once

#include "demos/quelfor/FacingIndices.h"
#include "demos/quelfor/Metaballs.h"
#include "demos/quelfor/Part.h"

#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/IndexBuffer.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/graphics/VertexBuffer.h"
#include "korvan/math/Vector2t.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/probes/ProbeValue.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/render/GeoStream.h"
#include "korvan2utils/render/PCamera.h"
#include "korvan2utils/resources/Resource.h"

#include <cstdint>
#include <memory>
#include <vector>

class CubePixels : public Part
{
public:
    // The vertex buffer's format, 32 bytes.
    struct PixelCubeVertex
    {
        float position[3];
        float normal[3];
        int16_t col;
        int16_t row;
        int16_t reserved[2];
    };

    // Throws when the cube model lacks three-float positions or normals.
    explicit CubePixels(Korvan::Utils::Application* demo);
    virtual ~CubePixels();

    CubePixels(const CubePixels&) = delete;
    CubePixels& operator=(const CubePixels&) = delete;

    void Render(Korvan::Utils::State* state) override;

    int GetVertexCount() const { return vertices.GetCount(); }
    int GetIndexCount() const { return indices.GetCount(); }
    const PixelCubeVertex& GetVertex(int i) const { return vertices[i]; }
    int GetIndex(int i) const { return indices[i]; }
    // The vertices and indices of the cube model the wall repeats.
    int GetModelVertexCount() const { return modelVertices; }
    int GetModelIndexCount() const { return modelIndices; }
    Korvan::Utils::Framebuffer* GetPixelFramebuffer() const { return pixels.get(); }
    // The wall's faces grouped by side, and the runs of them the last frame drew (none when it drew the
    // wall whole).
    const FacingIndices& GetFacing() const { return *facing; }
    const std::vector<FacingIndices::Run>& GetRuns() const { return runs; }
    // Whether the wall leaves out the faces turned away from the camera (on unless turned off, which draws
    // every face, for comparison).
    void SetCulling(bool on) { culling = on; }

private:
    // The runs facing the camera; false when the wall is drawn whole.
    bool ChooseRuns(Korvan::Utils::State* state);

    typedef Korvan::Utils::Resource<Korvan::Graphics::Texture2D, Korvan::Utils::ResourceTypeTexture2D>
        Texture;
    typedef Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram>
        ProgramHandle;

    ProgramHandle cubeProgram;
    Texture specularTexture;
    Korvan::Utils::PCamera camera;
    Korvan::Array<int> indices;
    Korvan::Array<PixelCubeVertex> vertices;
    Korvan::Managed<Korvan::Graphics::InputLayout> inputLayout;
    Korvan::Managed<Korvan::Graphics::VertexBuffer> vertexBuffer;
    Korvan::Managed<Korvan::Graphics::IndexBuffer> indexBuffer;
    Korvan::Graphics::Device* device;
    std::unique_ptr<Korvan::Utils::Framebuffer> pixels;
    Korvan::Math::Vector2t<float> gridSize;
    Korvan::Managed<Metaballs> metaballs;
    Korvan::Managed<Korvan::Utils::GeoStream> quad;
    Texture scrollTexture;
    ProgramHandle scrollProgram;
    Korvan::Utils::ProbeValue<float> scrollProbe;
    int modelVertices;
    int modelIndices;
    std::unique_ptr<FacingIndices> facing;
    Korvan::Managed<Korvan::Graphics::IndexBuffer> facingBuffer;
    std::vector<FacingIndices::Run> runs;
    bool culling;
};
