// The message box on the platform's own.
#include "korvan/platform/MessageBox.h"

#include "compat/win32/windows.h"

namespace Korvan
{

void ShowErrorBox(Window* owner, const String& caption, const String& text)
{
    MessageBoxA(owner ? owner->GetHandle() : nullptr, text.GetCString(), caption.GetCString(), MB_ICONERROR);
}

} // namespace Korvan
