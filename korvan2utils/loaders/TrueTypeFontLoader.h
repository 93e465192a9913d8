// TrueTypeFontLoader: the resource service that renders the 256 character codes of a TrueType font at one
// pixel size into a font face.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

class TrueTypeFontLoader : public ResourceProxy::Service
{
public:
    // The descriptor is the font file's descriptor, ":" and the pixel size ("arial.ttf:12").
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();
};

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
