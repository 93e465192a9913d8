// The platform's message box: a modal box that tells the user of a failure the program goes on from.
#pragma once

#include "korvan/core/String.h"
#include "korvan/platform/Window.h"

namespace Korvan
{

// Shows the text under the caption with an error icon, over the window (null: over no window), and
// returns once the user has closed it.
void ShowErrorBox(Window* owner, const String& caption, const String& text);

} // namespace Korvan
