// CubePixels: the wall built from the cube model, the 64 x 64 picture pass and the wall's one draw.
#include "demos/quelfor/CubePixels.h"

#include "demos/quelfor/DemoRandom.h"
#include "korvan/core/Exception.h"
#include "korvan/graphics/InputElementDescriptor.h"
#include "korvan/graphics/Parameter.h"
#include "korvan/math/Matrix4.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/Scene.h"

#include <cmath>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;

// Builds a wall of two layers of 64 x 64 cubes once, then each frame draws a small picture
// offscreen and uses it as the wall's diffuse map. Every vertex carries its cube's column and row,
// which tie the cube to one pixel of the picture. The constructor fills static buffers from the
// model; Render draws the picture, asks ChooseRuns whether the face-grouped indices will do, and
// draws the wall with those or with the full list. The picture's framebuffer stays locked from the
// start of Render until the wall is drawn. The asserted size is the stride given to the vertex
// buffer.
static_assert(sizeof(CubePixels::PixelCubeVertex) == 32, "the wall's vertices are 32 bytes");

namespace
{

// The model must hold three-float positions and normals: the wall reads three components of each.
void RequireThreeFloats(Geometry* model, Graphics::Semantic semantic, const char* name)
{
    Graphics::InputLayout* layout = model->GetInputLayout();
    const int capacity = 32;
    std::vector<Graphics::InputElementDescriptor> elements(
        capacity, Graphics::InputElementDescriptor(Graphics::SemanticPosition, 0, 0, 0,
                                                   Graphics::DataTypeFloat32, false));
    // A model without a layout counts as having no elements and so ends in the exception below.
    const int count = layout ? layout->GetElements(capacity, elements.data()) : 0;
    for (int i = 0; i < count; ++i)
        if (elements[static_cast<size_t>(i)].semantic == semantic)
        {
            if (elements[static_cast<size_t>(i)].componentCount == 3 &&
                elements[static_cast<size_t>(i)].componentType == Graphics::DataTypeFloat32)
                return;
            // The first element with the semantic decides; a wrong format ends the search and
            // leads to the throw.
            break;
        }
    throw Exception(String("CubePixels: the cube model needs a ") + String(name) +
                    String(" of three floats"));
}

} // namespace

CubePixels::CubePixels(Application* demo)
    : camera(String("Camera")), device(demo->GetGraphicsDevice()), gridSize(64.0f, 64.0f),
      scrollProbe("Scroll"), modelVertices(0), modelIndices(0), culling(true)
{
    metaballs = new Metaballs(demo);
    // Six vertices are the two triangles of the scroller's rectangle.
    quad = new GeoStream(device, 6);
    scrollTexture = "scroll.png";
    scrollProgram = "scroll.cg";
    specularTexture = "dock.hdr";
    Resource<Scene, ResourceTypeScene> cubeScene("tavikcube.DAE");
    cubeProgram = "CubePixels.cg";
    ProbeValue<float>("CubePixels.Time");

    Geometry* model = cubeScene.Get()->GetGeometry(0).Get();
    RequireThreeFloats(model, Graphics::SemanticPosition, "position");
    RequireThreeFloats(model, Graphics::SemanticNormal, "normal");
    modelVertices = model->GetVertexCount();
    modelIndices = model->GetIndexCount();
    // Two layers of 4096 make 8192 cubes. With a model of 24 vertices that is 196608 vertices,
    // more than 16-bit indices can reach, hence the 4-byte indices below.
    const int cubes = 2 * 64 * 64;
    vertices.Reserve(cubes * modelVertices);
    indices.Reserve(cubes * modelIndices);
    std::vector<FacingIndices::Vector> modelPositions, offsets;
    std::vector<int> modelTriangles;
    for (int i = 0; i < modelVertices; ++i)
    {
        float p[3];
        model->GetVertexAttribute(i, Graphics::SemanticPosition, p);
        modelPositions.emplace_back(p[0], p[1], p[2]);
    }
    for (int k = 0; k < modelIndices; ++k)
        modelTriangles.push_back(model->GetIndex(k));
    offsets.reserve(cubes);
    // The running cube number ties the arrays together: entry c of offsets belongs to the vertices
    // starting at c * modelVertices. The loops' order must therefore stay the same for all of
    // them.
    int c = 0;
    for (int layer = 0; layer <= 40; layer += 40)
        for (int row = 0; row < 64; ++row)
            for (int col = 0; col < 64; ++col)
            {
                // A random value of 0 gives -20 and 65535 gives 20. It is drawn once per cube,
                // outside the vertex loop, so that the cube moves as a whole.
                const float jitter = (DemoRandom().Next() / 65535.0f * 2.0f - 1.0f) * 20.0f;
                // This must be the same shift that is added to the positions below, since the face
                // grouping works from the model plus these offsets and not from the finished
                // vertices.
                offsets.emplace_back(30.0f * col, 30.0f * row, layer + jitter);
                for (int i = 0; i < modelVertices; ++i)
                {
                    float p[3], n[3];
                    model->GetVertexAttribute(i, Graphics::SemanticPosition, p);
                    model->GetVertexAttribute(i, Graphics::SemanticNormal, n);
                    PixelCubeVertex v;
                    v.position[0] = p[0] + 30.0f * col;
                    v.position[1] = p[1] + 30.0f * row;
                    v.position[2] = p[2] + layer + jitter;
                    v.normal[0] = n[0];
                    v.normal[1] = n[1];
                    v.normal[2] = n[2];
                    v.col = static_cast<int16_t>(col);
                    v.row = static_cast<int16_t>(row);
                    v.reserved[0] = v.reserved[1] = 0;
                    vertices.Add(v);
                }
                // Model indices are moved on to this cube's own vertices: with 24 vertices per
                // cube, index 5 of cube 2 becomes 53.
                for (int k = 0; k < modelIndices; ++k)
                    indices.Add(model->GetIndex(k) + modelVertices * c);
                ++c;
            }

    // The byte offsets 0, 12 and 24 follow PixelCubeVertex: three floats, three floats, then col
    // and row as two 16-bit integers. A change to the struct has to be made here too.
    const Graphics::InputElementDescriptor elements[] = {
        Graphics::InputElementDescriptor(Graphics::SemanticPosition, 0, 3, 0, Graphics::DataTypeFloat32,
                                         false),
        Graphics::InputElementDescriptor(Graphics::SemanticNormal, 0, 3, 12, Graphics::DataTypeFloat32,
                                         false),
        Graphics::InputElementDescriptor(Graphics::SemanticTexcoord0, 0, 2, 24, Graphics::DataTypeInt16,
                                         false)};
    inputLayout = device->CreateInputLayout(elements, 3);
    vertexBuffer = device->CreateVertexBuffer(Graphics::BufferModeStatic, 32 * vertices.GetCount(), 32);
    indexBuffer = device->CreateIndexBuffer(Graphics::BufferModeStatic, 4 * indices.GetCount(), 4);
    if (vertices.GetCount() > 0)
        vertexBuffer->SetData(vertices.GetData(), 0, 32 * vertices.GetCount());
    if (indices.GetCount() > 0)
        indexBuffer->SetData(indices.GetData(), 0, 4 * indices.GetCount());
    // A second index buffer holds the same triangles grouped by the cube's faces, so that a frame can draw
    // only the faces turned towards the camera.
    facing = std::make_unique<FacingIndices>(modelPositions, modelTriangles, offsets);
    const std::vector<int>& grouped = facing->GetIndices();
    // Without a usable grouping facingBuffer stays invalid, which ChooseRuns takes as the sign to
    // draw the full list.
    if (facing->IsGrouped() && !grouped.empty())
    {
        const int count = static_cast<int>(grouped.size());
        facingBuffer = device->CreateIndexBuffer(Graphics::BufferModeStatic, 4 * count, 4);
        facingBuffer->SetData(grouped.data(), 0, 4 * count);
    }
    // One pixel per column and row of the wall; the size has to agree with the cube loops and
    // gridSize.
    pixels = std::make_unique<Framebuffer>(64, 64, 0, Graphics::PixelFormatRGBA8, true, false);
}

CubePixels::~CubePixels() {}

// Returns true with the index ranges to draw from facingBuffer in runs, or false with runs empty,
// which makes Render draw every triangle from indexBuffer. It reads the camera and the top of
// World, so both must be set for the frame before the call.
bool CubePixels::ChooseRuns(State* state)
{
    runs.clear();
    if (!culling || !facingBuffer.IsValid())
        return false;
    // The eye in the wall's own space; the near plane's corners are as far from it as the clearance.
    Math::Matrix4 toWall = state->World.Peek();
    Math::Vector3t<float> eye = camera.GetPosition();
    // A world matrix that cannot be inverted gives no eye position in the wall's space, so NaN
    // stands for "unknown"; every ordered comparison with it is false.
    if (!toWall.Invert())
        eye = Math::Vector3t<float>(NAN, NAN, NAN);
    else
        eye = toWall.Transform(eye);
    // These repeat the near plane and aspect of the projection in Render and must change along
    // with it, or the clearance no longer fits the view.
    const float nearPlane = 1.0f, aspect = 16.0f / 9.0f;
    // The field of view is in degrees; t is half the height of the view at distance 1, and t *
    // aspect half its width.
    const float t = std::tan(std::fabs(camera.GetFov()) / 2.0f / 180.0f * 3.14159265f);
    // This is the distance from the eye to a corner of the near plane. At 90 degrees t is 1 and
    // the result is about 2.27. An angle outside 0 to 180 has no such corner and gives infinity.
    const float clearance = camera.GetFov() > 0 && camera.GetFov() < 180.0f
                                ? nearPlane * std::sqrt(1.0f + t * t + t * t * aspect * aspect)
                                : INFINITY;
    if (facing->GetRuns(eye, clearance, runs))
        return true;
    // Drops whatever a refused request may have left in the list.
    runs.clear();
    return false;
}

void CubePixels::Render(State* state)
{
    // The picture: metaballs, and the scroller over them.
    pixels->Lock();
    pixels->Clear(Graphics::ClearFlagColor | Graphics::ClearFlagDepth, 0, 0, 0, 0, 1.0f, 0);
    state->Framebuffer.Push(pixels.get());
    try
    {
        metaballs->Render(state);
        state->GraphicsProgram.Push(scrollProgram.Get());
        state->DiffuseMap.Push(scrollTexture.Get());
        // The copy keeps the scroller's blending away from the entry below it.
        state->BlendState.Duplicate();
        Graphics::BlendStateDescriptor& blend = state->BlendState.Peek();
        blend.enabled = true;
        // The source is added in full and only the background is scaled, which suits colours
        // already multiplied by their alpha: 0.5 at alpha 0.5 over 0.8 gives 0.5 + 0.4 = 0.9.
        blend.srcOperand = Graphics::BlendOperandOne;
        blend.dstOperand = Graphics::BlendOperandOneMinusSrcAlpha;
        blend.srcAlphaOperand = Graphics::BlendOperandOne;
        blend.dstAlphaOperand = Graphics::BlendOperandOneMinusSrcAlpha;
        try
        {
            state->Begin();
            try
            {
                Graphics::Parameter* scroll = scrollProgram.Get()->GetParameter(String("Scroll"));
                const float value = scrollProbe.GetValue();
                if (scroll && scroll->IsValid())
                    scroll->SetFloatArray(1, &value);
                quad->Begin(Graphics::PrimitiveTypeTriangles);
                // Two triangles span -1 to 1 on both axes, while the texture coordinates run from
                // 0 to 64 and so count the picture's pixels.
                const float corners[6][4] = {{-1, -1, 0, 0}, {1, -1, 64, 0}, {1, 1, 64, 64},
                                             {-1, -1, 0, 0}, {1, 1, 64, 64}, {-1, 1, 0, 64}};
                for (const auto& corner : corners)
                {
                    quad->TexCoord(corner[2], corner[3], 0, 0);
                    quad->Vertex(corner[0], corner[1], 0, 1);
                }
                quad->End(true);
            }
            catch (...)
            {
                state->End();
                throw;
            }
            state->End();
        }
        catch (...)
        {
            state->GraphicsProgram.Pop();
            state->DiffuseMap.Pop();
            state->BlendState.Pop();
            throw;
        }
        state->GraphicsProgram.Pop();
        state->DiffuseMap.Pop();
        state->BlendState.Pop();
    }
    catch (...)
    {
        state->Framebuffer.Pop();
        pixels->Unlock();
        throw;
    }
    // The picture must stop being the target before it is bound as a texture, and the wall goes to
    // the caller's framebuffer. The lock is kept until the wall is done.
    state->Framebuffer.Pop();

    // The wall, each cube in its pixel's colour.
    camera.Update();
    // Counts the finished steps so that the handler undoes only those; step 3 covers both the
    // texture binding and its push.
    int pushed = 0;
    try
    {
        state->SpecularMap.Push(specularTexture.Get());
        pushed = 1;
        state->DiffuseMapSampler.Duplicate();
        Graphics::SamplerStateDescriptor& sampler = state->DiffuseMapSampler.Peek();
        // Point sampling without mips gives each cube the colour of a single pixel; linear
        // filtering would mix in its neighbours.
        sampler.magFilter = Graphics::FilterModePoint;
        sampler.minFilter = Graphics::FilterModePoint;
        sampler.mipFilter = Graphics::FilterModeNone;
        pushed = 2;
        state->DiffuseMap.Push(pixels->BindAsTexture());
        pushed = 3;
        state->DepthStencilState.Peek().depthTest = true;
        state->DepthStencilState.Peek().depthWrite = true;
        state->CameraPosition.SetTop(camera.GetPosition());
        state->View.SetTop(
            Math::Matrix4::CreateLookAt(camera.GetPosition(), camera.GetTarget(), camera.GetUp()));
        state->Projection.SetTop(Math::Matrix4::CreatePerspective(
            device->GetClipSpaceConvention(), camera.GetFov(), 16.0f / 9.0f, 1.0f, 3000.0f));
        // Comes after camera.Update(), so that the faces are chosen for the same eye the view
        // matrix uses.
        const bool culled = ChooseRuns(state);
        state->TargetEffect.Push(this);
        pushed = 4;
        state->GraphicsProgram.Push(cubeProgram.Get());
        pushed = 5;
        state->Begin();
        try
        {
            Graphics::Parameter* resolution = cubeProgram.Get()->GetParameter(String("Resolution"));
            if (resolution && resolution->IsValid())
                resolution->SetFloat2Array(1, &gridSize);
            device->SetInputLayout(inputLayout.Get());
            device->SetPrimitiveType(Graphics::PrimitiveTypeTriangles);
            device->SetVertexBuffer(0, vertexBuffer.Get());
            if (culled)
            {
                device->SetIndexBuffer(facingBuffer.Get());
                // Each run is a draw of its own, but its indices refer to the whole wall's
                // vertices, so the full vertex count is passed every time.
                for (const FacingIndices::Run& run : runs)
                    device->DrawIndexed(run.start, run.count, 0, vertices.GetCount());
            }
            else
            {
                device->SetIndexBuffer(indexBuffer.Get());
                device->DrawIndexed(0, indices.GetCount(), 0, vertices.GetCount());
            }
        }
        catch (...)
        {
            state->End();
            throw;
        }
        state->End();
    }
    catch (...)
    {
        if (pushed >= 5)
            state->GraphicsProgram.Pop();
        if (pushed >= 4)
            state->TargetEffect.Pop();
        if (pushed >= 3)
        {
            state->DiffuseMap.Pop();
            pixels->UnbindAsTexture();
        }
        if (pushed >= 2)
            state->DiffuseMapSampler.Pop();
        if (pushed >= 1)
            state->SpecularMap.Pop();
        pixels->Unlock();
        throw;
    }
    state->GraphicsProgram.Pop();
    state->TargetEffect.Pop();
    state->DiffuseMap.Pop();
    state->DiffuseMapSampler.Pop();
    state->SpecularMap.Pop();
    // The binding is released before the lock, so that the next frame can draw into the picture
    // again.
    pixels->UnbindAsTexture();
    pixels->Unlock();
}
