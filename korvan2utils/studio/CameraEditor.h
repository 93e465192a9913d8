// Studio::CameraEditor: the tool window the sequencer opens for a block; a bare applet so far, written
// into no layout file.
#pragma once

#include "korvan2utils/gui/Applet.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Root;
class Block;

class CameraEditor : public GUI::Applet
{
public:
    // The applet as the skin makes it; the root and the block are not kept.
    CameraEditor(GUI::Skin* skin, Root* root, Block* block);

    void Update(Widget* self) override;
    bool CanClose(Widget* closing) override;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
