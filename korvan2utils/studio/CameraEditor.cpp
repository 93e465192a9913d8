// Studio::CameraEditor: an applet that keeps nothing and always lets itself be closed.
#include "korvan2utils/studio/CameraEditor.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

CameraEditor::CameraEditor(GUI::Skin* skin, Root*, Block*) : GUI::Applet(skin) {}

void CameraEditor::Update(Widget*) {}

bool CameraEditor::CanClose(Widget*)
{
    return true;
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
