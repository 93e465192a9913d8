// The sound device made on the engine's window: it opens on the window's handle and makes buffers that
// play; a window without a handle is refused.
#include "korvan/core/Exception.h"
#include "korvan/platform/Win32Window.h"
#include "korvan/sound/DSound8Device.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Korvan;

TEST(SoundDeviceOnWindowTest, OpensOnTheWindowAndMakesBuffersThatPlay)
{
    Window* window = Window::Create(160, 120, "Korvan Sound Window", false);
    Sound::Device* device = Sound::Device::Create(window);
    EXPECT_NE(dynamic_cast<Sound::DSound8Device*>(device), nullptr);
    Sound::Buffer* buffer = device->CreateBuffer(44100, 2, 16, 44100);
    EXPECT_EQ(buffer->GetChannels(), 2);
    EXPECT_EQ(buffer->GetBitsPerSample(), 16);
    buffer->PlayLooping(0);
    EXPECT_EQ(buffer->Stop(), 0);
    buffer->Release();
    device->Release();
    window->Release();
}

TEST(SoundDeviceOnWindowTest, WindowWithoutHandleIsRefused)
{
    Window* window = new Win32Window(static_cast<HWND>(nullptr));
    std::string message = "no exception";
    try
    {
        Sound::Device::Create(window)->Release();
    }
    catch (const Exception& e)
    {
        message = e.GetMessage().GetCString();
    }
    EXPECT_EQ(message, "Unable to set cooperative level");
    window->Release();
}
} // namespace
