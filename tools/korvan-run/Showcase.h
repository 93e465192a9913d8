// The program korvan-run: an application on the engine that shows a picture from its archive through two
// passes of the render state (into a pooled framebuffer, then onto the back buffer with a post effect)
// while it streams a chord from the same archive.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/core/String.h"
#include "korvan/graphics/Device.h"
#include "korvan/graphics/InputLayout.h"
#include "korvan/graphics/Program.h"
#include "korvan/graphics/Texture2D.h"
#include "korvan/graphics/VertexBuffer.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/audio/Outlet.h"
#include "korvan2utils/audio/Stream.h"
#include "korvan2utils/render/Framebuffer.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ResourceType.h"

#include <memory>

namespace KorvanRun
{

class Showcase : public Korvan::Utils::Application
{
public:
    // The colour the off-screen target is cleared to, in 8-bit steps so that it reads back exactly.
    static const int ClearRed = 32, ClearGreen = 64, ClearBlue = 112;

    Showcase();
    // Stops the sound and gives everything back before the application releases its devices.
    virtual ~Showcase();

    // Installs the zip archive at the path as the file system and starts the application on the Direct3D 9
    // backend; throws when the archive cannot be opened or the start fails.
    void Open(Korvan::String archive);
    bool IsStarted() const { return started; }
    // Loads the picture, the two programs and the sound from the archive and starts the sound.
    void Load();
    // Both passes of one frame, the picture at the given time; presents nothing.
    void DrawFrame(double time);
    // Draws and presents frames until the seconds have passed, Escape was released or the window closed.
    void Run(double seconds);

    Korvan::Utils::Audio::Outlet* GetOutlet() { return outlet.Get(); }

private:
    // One quad of four corners in a strip: the draw of either pass.
    void DrawQuad(Korvan::Graphics::Program* program, Korvan::Graphics::Texture2D* texture, double time);

    Korvan::Managed<Korvan::Graphics::Device::Factory> backend;
    bool started;
    Korvan::Utils::Resource<Korvan::Graphics::Texture2D, Korvan::Utils::ResourceTypeTexture2D> picture;
    Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> pictureProgram;
    Korvan::Utils::Resource<Korvan::Graphics::Program, Korvan::Utils::ResourceTypeProgram> postProgram;
    Korvan::Utils::Resource<Korvan::Utils::Audio::Stream, Korvan::Utils::ResourceTypeAudioStream> sound;
    Korvan::Managed<Korvan::Graphics::InputLayout> layout;
    Korvan::Managed<Korvan::Graphics::VertexBuffer> quad;
    std::unique_ptr<Korvan::Utils::Framebuffer> target;
    // Last, so that it goes first: its worker reads the sound until it is stopped.
    Korvan::Managed<Korvan::Utils::Audio::Outlet> outlet;
};

} // namespace KorvanRun
