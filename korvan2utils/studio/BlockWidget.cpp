// Studio::BlockWidget: the panel, the name box and the forwarding of events.
#include "korvan2utils/studio/BlockWidget.h"

#include "korvan/input/Key.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

BlockWidget::BlockWidget(GUI::Skin* skin) : GUI::Widget(skin->GetBlitter()), panel(nullptr), nameBox(nullptr)
{
    panel = skin->CreatePanel();
    panel->SetPosition(0, 0);
    panel->SetSize(GetSize());
    panel->SetAnchor(15);
    AddChild(panel);
    nameBox = new GUI::TextBox(skin->GetBlitter());
    nameBox->SetText(String(""));
    nameBox->SetColor(Math::Vector4t<unsigned char>(0, 0, 0, 255));
    nameBox->SetSize(GetSize().x - 4, GetSize().y - 4);
    nameBox->SetPosition(2, 2);
    nameBox->SetAnchor(15);
    AddChild(nameBox);
    SetClipping(true);
}

void BlockWidget::SetColor(Math::Vector4t<unsigned char> color)
{
    panel->SetColor(color);
}

void BlockWidget::SetName(String name)
{
    this->name = name;
    if (nameBox->GetText() != name)
        nameBox->SetText(name);
}

String BlockWidget::GetName()
{
    return nameBox->GetText();
}

bool BlockWidget::HasEdit()
{
    return nameBox->GetText() != name;
}

String BlockWidget::TakeEdit()
{
    name = nameBox->GetText();
    return name;
}

void BlockWidget::OnMouseDown(GUI::Widget*, Input::MouseEvent event)
{
    if (GetParent())
        GetParent()->OnMouseDown(this, event);
}

void BlockWidget::OnMouseUp(GUI::Widget*, Input::MouseEvent event)
{
    if (GetParent())
        GetParent()->OnMouseUp(this, event);
}

void BlockWidget::OnClick(GUI::Widget*, Input::MouseEvent event)
{
    if (GetParent())
        GetParent()->OnClick(this, event);
}

void BlockWidget::OnMouseMove(GUI::Widget*, Input::MouseEvent event)
{
    if (GetParent())
        GetParent()->OnMouseMove(this, event);
}

void BlockWidget::OnKey(GUI::Widget* sender, int key, int kind)
{
    // A space typed into the name stays in the name: it does not toggle play.
    if (key == Input::KeySpace && sender == nameBox)
        return;
    if (GetParent())
        GetParent()->OnKey(sender, key, kind);
}

void BlockWidget::OnNotify(GUI::Widget* sender, int code, GUI::Widget* source)
{
    if (sender != nameBox || !GetParent())
        return;
    // Told now, so the next rebuild has no edit of it to take. Text the box was given, or rebuilt with
    // after a move, is its block's name already: telling it again renames nothing.
    if (code == 0)
        TakeEdit();
    GetParent()->OnNotify(this, code, source);
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
