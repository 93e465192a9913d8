// The bytes of one file to be saved and the path they go to.
#pragma once

#include "korvan/core/String.h"

namespace Korvan
{
namespace IO
{

struct FileContents
{
    String path;
    const char* data;
    int length;
};

} // namespace IO
} // namespace Korvan
