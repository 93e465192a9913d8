// Studio::BlockWidget: one block in the sequencer's timeline: a coloured panel with the block's name in an
// editable box. Its events go on to the sequencer with the block widget as sender.
#pragma once

#include "korvan/core/String.h"
#include "korvan2utils/gui/Panel.h"
#include "korvan2utils/gui/Skin.h"
#include "korvan2utils/gui/TextBox.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class BlockWidget : public GUI::Widget
{
public:
    explicit BlockWidget(GUI::Skin* skin);

    void SetColor(Math::Vector4t<unsigned char> color);
    Math::Vector4t<unsigned char> GetColor() const { return panel->GetColor(); }
    // The block's name as the widget is to show it. An unchanged name leaves the box alone.
    void SetName(String name);
    String GetName();
    // Whether the box holds text typed since the name was last set or told: an edit not yet told.
    bool HasEdit();
    // The typed text, which the widget then counts as its name.
    String TakeEdit();
    GUI::TextBox* GetNameBox() { return nameBox; }

    void OnMouseDown(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnMouseUp(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnClick(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnMouseMove(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnKey(GUI::Widget* sender, int key, int kind) override;
    void OnNotify(GUI::Widget* sender, int code, GUI::Widget* source) override;

private:
    GUI::Panel* panel;
    GUI::TextBox* nameBox;
    // The name last set or told. The box also tells of its text when it is rebuilt or set: only text that
    // differs from this name is an edit.
    String name;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
