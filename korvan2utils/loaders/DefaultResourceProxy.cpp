// DefaultResourceProxy: the resource proxy with the engine's standard loader services registered.
#include "korvan2utils/loaders/DefaultResourceProxy.h"

#include "korvan2utils/importers/COLLADALoader.h"
#include "korvan2utils/importers/Wynml.h"
#include "korvan2utils/importers/Zeb.h"
#include "korvan2utils/loaders/AudioClipLoader.h"
#include "korvan2utils/loaders/GUILoader.h"
#include "korvan2utils/loaders/HDRLoader.h"
#include "korvan2utils/loaders/JPEGLoader.h"
#include "korvan2utils/loaders/OggLoader.h"
#include "korvan2utils/loaders/PNGLoader.h"
#include "korvan2utils/loaders/ProgramLoader.h"
#include "korvan2utils/loaders/ShaderLoader.h"
#include "korvan2utils/loaders/SoundBufferLoader.h"
#include "korvan2utils/loaders/TGALoader.h"
#include "korvan2utils/loaders/TextLoader.h"
#include "korvan2utils/loaders/Texture2DLoader.h"
#include "korvan2utils/loaders/TextureCubeLoader.h"
#include "korvan2utils/loaders/TextureLoader.h"
#include "korvan2utils/loaders/TrueTypeFontLoader.h"
#include "korvan2utils/loaders/WavLoader.h"
#include "korvan2utils/loaders/XmlLoader.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/ZipLoader.h"

namespace Korvan
{
namespace Utils
{

namespace
{

// The proxy keeps its own reference to each service for as long as it exists.
void Register(ResourceProxy* proxy, ResourceProxy::Service* service)
{
    // Adding has to come before releasing: the reference from new is the only one until the proxy
    // takes its own, and giving it up first would destroy the service.
    proxy->AddService(service);
    service->Release();
}

} // namespace

// The order of these calls is behaviour: where two services support one type, the later line is
// asked first. Moving a line, or appending a loader at the end, can change which service answers a
// request.
DefaultResourceProxy::DefaultResourceProxy()
{
    // First in the list, so the last one asked among services that share a type with it.
    Register(this, new FileOpener());
    Register(this, new Loaders::Zeb());
    // This loader requests XML elements and documents from the proxy, but only while loading, so
    // the services that supply them may be registered further down.
    Register(this, new Loaders::GUILoader());
    Register(this, new Loaders::Wynml());
    // Registered after the XML scene loader, so asked before it for a scene.
    Register(this, new Loaders::COLLADALoader());
    Register(this, new Loaders::JPEGLoader());
    Register(this, new Loaders::OggLoader());
    Register(this, new Loaders::PNGLoader());
    Register(this, new Loaders::ProgramLoader());
    Register(this, new Loaders::ShaderLoader());
    Register(this, new Loaders::SoundBufferLoader());
    Register(this, new Loaders::TextLoader());
    Register(this, new Loaders::TextureLoader());
    Register(this, new Loaders::Texture2DLoader());
    Register(this, new Loaders::TextureCubeLoader());
    Register(this, new Loaders::TGALoader());
    Register(this, new Loaders::HDRLoader());
    Register(this, new Loaders::TrueTypeFontLoader());
    // Fetches its audio stream through the proxy at load time, so it too does not depend on its
    // place relative to the stream loaders.
    Register(this, new Loaders::AudioClipLoader());
    Register(this, new Loaders::WavLoader());
    Register(this, new Loaders::XmlLoader());
    Register(this, new Loaders::ZipLoader());
}

// Nothing to release here, since Register has already given up the constructor's references.
DefaultResourceProxy::~DefaultResourceProxy() {}

} // namespace Utils
} // namespace Korvan
