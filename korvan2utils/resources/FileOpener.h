// The resource service that turns descriptors into files and folders of the proxy's file system.
#pragma once

#include "korvan2utils/resources/ResourceProxy.h"

namespace Korvan
{
namespace Utils
{

class FileOpener : public ResourceProxy::Service
{
public:
    // InputStream, OutputStream, FileSystem (a sub-folder view) and Buffer (the whole file).
    virtual Object* Load(ResourceType type, String descriptor, ResourceProxy* proxy);
    virtual void GetSupportedTypes(Array<ResourceType>* types);
    virtual String GetName();

    // Drops "." pieces and resolves ".." against the pieces before it. A ".." with nothing before it is
    // dropped too, so a name from data never reaches above the root of the file system it is opened on.
    static String NormalizePath(String path);
};

} // namespace Utils
} // namespace Korvan
