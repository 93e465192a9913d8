// Wyn: the engine's binary scene library, a sequence of tagged records that add controllers and embedded
// Zeb geometries to a scene under their names. It is read only through a Wynml document's import.
#pragma once

#include "korvan/io/Stream.h"
#include "korvan2utils/resources/Resource.h"
#include "korvan2utils/resources/ResourceProxy.h"
#include "korvan2utils/scenegraph/Scene.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class Wyn
{
public:
    // Reads the whole stream from where it stands and adds every record to the scene. A record that fails
    // adds nothing; the records before it stay.
    static void Load(Scene* scene, Resource<IO::Stream, ResourceTypeInputStream> stream,
                     ResourceProxy* proxy);

    static void ReadLinearController(Scene* scene, IO::Stream* stream);
    static void ReadCompositeController(Scene* scene, IO::Stream* stream);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
