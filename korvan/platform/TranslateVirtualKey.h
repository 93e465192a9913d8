// The translation of Windows virtual-key codes into the engine's key codes.
#pragma once

namespace Korvan
{

// The engine key code (Input::Key) of a virtual key; printable keys and every key without an engine
// code of its own keep their virtual-key code.
int TranslateVirtualKey(int virtualKey);

} // namespace Korvan
