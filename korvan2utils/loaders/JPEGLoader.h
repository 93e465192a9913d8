// JPEGLoader: the resource service that decodes JPEG pictures from an input stream into a Bitmap2D.
#pragma once

#include "korvan/io/Stream.h"
#include "korvan2utils/loaders/Bitmap2D.h"
#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class JPEGLoader : public ResourceProxy::Service
{
public:
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();

    // A new RGBA8 bitmap owned by the caller. A stream that is not of this format is left where it was
    // found, so that the next decoder reads it from the same place.
    static Bitmap2D* DecodeJPEG(IO::Stream* stream);
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
