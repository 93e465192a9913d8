// The program korvan-run: start-up on its archive, loading by descriptor, the two passes of a frame and the
// frame loop.
#include "tools/korvan-run/Showcase.h"

#include "korvan/graphics/InputElementDescriptor.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/math/Vector2t.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/resources/ZipFileSystem.h"
#include "tools/korvan-run/Archive.h"

using namespace Korvan;

namespace KorvanRun
{

namespace
{
// A corner of the quad from -1 to 1 (y up) and its texture coordinate (y down).
struct Corner
{
    float x, y, z, w;
    float u, v;
};

// Top left, top right, bottom left, bottom right: a strip of two triangles turning clockwise on screen.
const Corner Corners[4] = {
    {-1, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 1, 0}, {-1, -1, 0, 1, 0, 1}, {1, -1, 0, 1, 1, 1}};

// Frames per block of the sound's worker: a stereo block of about 93 milliseconds.
const int SoundBlockFrames = 4096;
} // namespace

Showcase::Showcase() : started(false)
{
    SetTitle("korvan-run");
    SetQuitOnEscape(true);
}

Showcase::~Showcase() {}

void Showcase::Open(String archive)
{
    Managed<IO::FileSystem> files(Utils::Loaders::ZipFileSystem::Create(archive));
    SetFileSystem(files.Get());
    backend = Graphics::DX9DeviceFactory::Create();
    SetGraphicsBackend(backend.Get());
    Start();
    started = true;
}

void Showcase::Load()
{
    picture = PictureEntry;
    pictureProgram = PictureProgramEntry;
    postProgram = PostProgramEntry;
    sound = SoundEntry;
    // The chord starts again at its end, however long the program runs.
    sound.Get()->SetLooping(true);

    Graphics::Device* device = GetGraphicsDevice();
    const Graphics::InputElementDescriptor elements[] = {
        Graphics::InputElementDescriptor(Graphics::SemanticPosition, 0, 4, 0, Graphics::DataTypeFloat32,
                                         false),
        Graphics::InputElementDescriptor(Graphics::SemanticTexcoord0, 0, 2, 16, Graphics::DataTypeFloat32,
                                         false)};
    layout = device->CreateInputLayout(elements, 2);
    quad = device->CreateVertexBuffer(Graphics::BufferModeStatic, sizeof(Corners), sizeof(Corner));
    quad->SetData(Corners, 0, sizeof(Corners));

    Math::Vector2t<int> size = GetResolution();
    target.reset(new Utils::Framebuffer(size.x, size.y, 0, Graphics::PixelFormatRGBA8, false, false));

    outlet = new Utils::Audio::Outlet(sound.Get(), GetSoundDevice(), SoundBlockFrames);
    outlet->Play();
}

void Showcase::DrawQuad(Graphics::Program* program, Graphics::Texture2D* texture, double time)
{
    Graphics::Device* device = GetGraphicsDevice();
    Utils::State* state = GetState();
    device->SetInputLayout(layout.Get());
    device->SetVertexBuffer(0, quad.Get());
    device->SetPrimitiveType(Graphics::PrimitiveTypeTriangleStrip);
    state->GraphicsProgram.Push(program);
    state->DiffuseMap.Push(texture);
    state->Time.Push(time);
    state->Begin();
    device->Draw(0, 4);
    state->End();
    state->Time.Pop();
    state->DiffuseMap.Pop();
    state->GraphicsProgram.Pop();
}

void Showcase::DrawFrame(double time)
{
    Utils::State* state = GetState();

    // The picture into an off-screen target taken from the pool for this frame.
    target->Lock();
    target->Clear(Graphics::ClearFlagColor, ClearRed / 255.0f, ClearGreen / 255.0f, ClearBlue / 255.0f, 1.0f,
                  1.0f, 0);
    state->Framebuffer.Push(target.get());
    DrawQuad(pictureProgram.Get(), picture.Get(), time);
    state->Framebuffer.Pop();

    // That target onto the back buffer through the post effect, and back to the pool.
    GetGraphicsDevice()->Clear(Graphics::ClearFlagColor | Graphics::ClearFlagDepth, 0, 0, 0, 1, 1.0f, 0);
    DrawQuad(postProgram.Get(), target->BindAsTexture(), time);
    target->UnbindAsTexture();
    target->Unlock();
}

void Showcase::Run(double seconds)
{
    while (GetTime() < seconds)
    {
        DrawFrame(GetTime());
        if (!Update())
            break;
    }
}

} // namespace KorvanRun
