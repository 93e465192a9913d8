// A started application (offscreen, the real Direct3D 9 device) with a studio root on it, as the demo makes
// them. The test holds the root's creation reference; Stop gives it back and destroys the application,
// whose resource proxy drops the root last, after the render state and the probe proxy: the root then
// takes every widget with it, so the registry is empty afterwards.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/studio/Root.h"

#include <gtest/gtest.h>

#include <memory>

namespace StudioTesting
{

class StudioHost
{
public:
    void Start(int width = 320, int height = 240)
    {
        app.reset(new Korvan::Utils::Application);
        app->SetGraphicsBackend(&backend);
        app->SetTitle("Korvan Studio Test");
        app->SetResolution(width, height);
        app->SetInputEnabled(true);
        app->Start();
        root = new Korvan::Utils::Studio::Root(app.get());
    }

    // The root becomes the application's input listener, with a reference of its own.
    void Listen()
    {
        root->AddRef();
        app->SetInputListener(root);
    }

    // Also after a failed start.
    void Stop()
    {
        if (root)
            root->Release();
        root = nullptr;
        app.reset();
        EXPECT_EQ(0, Korvan::GlobalWidgets.GetCount()) << "the root took every widget with it";
    }

    Korvan::Graphics::DX9DeviceFactory backend;
    std::unique_ptr<Korvan::Utils::Application> app;
    Korvan::Utils::Studio::Root* root = nullptr;
};

} // namespace StudioTesting
