// TextLoader: a whole file read from the proxy's input stream into a String object.
#include "korvan2utils/loaders/TextLoader.h"

#include "korvan/io/Stream.h"
#include "korvan2utils/resources/Resource.h"

#include <memory>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{

Object* TextLoader::Load(ResourceType type, String descriptor, ResourceProxy* proxy)
{
    Resource<IO::Stream, ResourceTypeInputStream> input(proxy, descriptor);
    IO::Stream* stream = input.Get();
    int length = stream->GetLength();
    if (length < 0)
        length = 0;
    std::unique_ptr<char[]> block(new char[static_cast<size_t>(length) + 1]);
    int read = length > 0 ? stream->Read(block.get(), 1, length) : 0;
    if (read < 0)
        read = 0;
    // The text ends at the bytes actually read, or at a zero byte among them.
    block[read] = 0;
    return new String(block.get());
}

void TextLoader::GetSupportedTypes(Array<ResourceType>* types)
{
    types->Add(ResourceTypeString);
}

String TextLoader::GetName()
{
    return String("TextLoader");
}

} // namespace Loaders
} // namespace Utils
} // namespace Korvan
