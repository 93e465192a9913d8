// GUI::SaveLayout: a widget tree's layout written as an XML document.
#pragma once

#include "korvan/io/Stream.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/resources/Resource.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Throws when the root widget gives no element: a document without a root cannot be written.
void SaveLayout(Resource<Widget, ResourceTypeGUIWidget> root,
                Resource<IO::Stream, ResourceTypeOutputStream> stream);

} // namespace GUI
} // namespace Utils
} // namespace Korvan
