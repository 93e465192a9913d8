// GUI::Label: one line of text in the font found up the widget tree, aligned inside its rectangle.
#pragma once

#include "korvan/core/String.h"
#include "korvan/math/Vector4t.h"
#include "korvan2utils/gui/Widget.h"
#include "korvan2utils/typography/Text.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Label : public Widget
{
public:
    enum
    {
        AlignLeft = 0,
        AlignCenter = 1,
        AlignRight = 2,
        AlignTop = 0,
        AlignBottom = 2
    };

    explicit Label(Draw2D::Blitter* blitter);
    Label(Draw2D::Blitter* blitter, String text);
    ~Label() override;

    void SetText(String text);
    String GetText() const { return text; }
    void SetColor(Math::Vector4t<unsigned char> color);
    Math::Vector4t<unsigned char> GetColor() const { return color; }
    void SetAlignment(int horizontal, int vertical);
    // (advance width, ascender + descender) of the text as last laid out.
    Math::Vector2t<int> GetTextSize();
    void FitToText();
    void FitWidth();
    void FitHeight();

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;

private:
    void Layout();
    void LayOutOnce();

    String text;
    bool layoutStale;
    Typography::Text* laidOut;
    Math::Vector4t<unsigned char> color;
    int horizontalAlignment;
    int verticalAlignment;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
