// Byte blocks owned by a reference-counted object.
#include "korvan/core/Buffer.h"

namespace Korvan
{

Buffer::Buffer(int size) : data(new unsigned char[size]), size(size) {}

Buffer::~Buffer()
{
    delete[] data;
}

} // namespace Korvan
