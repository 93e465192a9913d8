// The Wyn reader. Records carry no length, so a tag it does not know ends the file as corrupt rather than
// letting the record's body be taken for the next tag; counts are checked against the bytes left.
#include "korvan2utils/importers/Wyn.h"

#include "korvan/core/Array.h"
#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/importers/StreamReaders.h"
#include "korvan2utils/importers/Zeb.h"
#include "korvan2utils/scenegraph/CompositeController.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/LinearController.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

namespace
{

const char* const Corrupt = "Corrupt WYN file";
// The readers of a controller's values take at most this many components.
const uint32_t MaxComponents = 256;

} // namespace

void Wyn::Load(Scene* scene, Resource<IO::Stream, ResourceTypeInputStream> input, ResourceProxy* proxy)
{
    IO::Stream* stream = input.Get();
    if (stream->ReadFixedString(6) != "WYN200")
        throw Exception("Wyn::Load(): Unsupported WYN Version / Corrupt file");
    while (stream->GetPosition() != stream->GetLength())
    {
        String tag = stream->ReadString();
        if (tag == "LinearController200")
            ReadLinearController(scene, stream);
        else if (tag == "CompositeController200")
            ReadCompositeController(scene, stream);
        else if (tag == "Geometry200")
        {
            String name = stream->ReadString();
            Managed<Geometry> geometry(Zeb::LoadGeometry(input, proxy->GetGraphicsDevice()));
            scene->AddGeometry(name, Resource<Geometry, ResourceTypeGeometry>(geometry.Get()));
        }
        else
            throw Exception(Corrupt);
    }
}

void Wyn::ReadLinearController(Scene* scene, IO::Stream* stream)
{
    String name = stream->ReadString();
    const uint32_t components = stream->ReadUInt32();
    if (components == 0 || components > MaxComponents)
        throw Exception(Corrupt);
    float defaults[MaxComponents] = {};
    Managed<SceneGraph::LinearController> controller(
        new SceneGraph::LinearController((int)components, defaults));
    const uint32_t keyCount = stream->ReadUInt32();
    // Each key is its time and its values, four bytes each.
    CheckRemaining(stream, (int64_t)keyCount * (components + 1) * 4);
    controller->Reserve((int)keyCount);
    float values[MaxComponents];
    for (uint32_t k = 0; k < keyCount; k++)
    {
        const float time = stream->ReadFloat();
        for (uint32_t i = 0; i < components; i++)
            values[i] = stream->ReadFloat();
        controller->AddKey(time, (int)components, values);
    }
    scene->AddController(name, controller.Get());
}

void Wyn::ReadCompositeController(Scene* scene, IO::Stream* stream)
{
    String name = stream->ReadString();
    const uint32_t components = stream->ReadUInt32();
    if (components == 0 || components > MaxComponents)
        throw Exception(Corrupt);
    Managed<SceneGraph::CompositeController> controller(new SceneGraph::CompositeController((int)components));
    for (uint32_t i = 0; i < components; i++)
    {
        const uint32_t kind = stream->ReadUInt32();
        if (kind == 0)
        {
            Managed<SceneGraph::Controller> constant(new SceneGraph::ConstantController(stream->ReadFloat()));
            controller->SetSource((int)i, constant.Get(), 0);
        }
        else if (kind == 1)
        {
            String source = stream->ReadString();
            // Looked up without adding an entry: a record that fails leaves the library as it was.
            SceneGraph::Controller* found = scene->FindController(source);
            const uint32_t component = stream->ReadUInt32();
            if (!found)
                throw Exception(Corrupt);
            controller->SetSource((int)i, found, (int)component);
        }
        else
            throw Exception(Corrupt);
    }
    scene->AddController(name, controller.Get());
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
