// libFuzzer target: the GUI loader on arbitrary bytes parsed as a layout document. The document's root
// element is registered with a resource proxy of the loader alone and requested as a widget, on a studio
// root made once on an offscreen application; each input's proxy goes with it, and the widgets it held are
// collected.
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/graphics/d3d9/DX9DeviceFactory.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/application/Application.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/loaders/GUILoader.h"
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/studio/Root.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
using namespace Korvan;
using namespace Korvan::Utils;

Graphics::DX9DeviceFactory* backend = nullptr;
Application* application = nullptr;
Studio::Root* root = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    backend = new Graphics::DX9DeviceFactory();
    application = new Application();
    application->SetGraphicsBackend(backend);
    application->SetResolution(320, 240);
    application->Start();
    // Kept for the whole run, like the application.
    root = new Studio::Root(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Managed<Xml::Document> document;
    try
    {
        document = Loaders::XmlLoader::Parse(data, static_cast<int>(size));
    }
    catch (Exception&)
    {
        return 0;
    }
    if (!document->GetRoot())
        return 0;
    {
        ResourceProxy proxy;
        proxy.SetGlobal();
        Loaders::GUILoader* loader = new Loaders::GUILoader();
        proxy.AddService(loader);
        loader->Release();
        proxy.SetSkin(root->GetSkin());
        proxy.SetStudioRoot(root);
        try
        {
            String descriptor = proxy.AddAnonymous(ResourceTypeXmlElement, document->GetRoot());
            Managed<GUI::Widget> widget(
                static_cast<GUI::Widget*>(proxy.Get(ResourceTypeGUIWidget, descriptor)));
            widget->GetSize();
        }
        catch (Exception&)
        {
        }
    }
    application->GetResourceProxy()->SetGlobal();
    GUI::Widget::CollectGarbage();
    return 0;
}
