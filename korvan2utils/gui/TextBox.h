// GUI::TextBox: a one-line editable text with a blinking caret, a keyboard selection, insert and overwrite
// modes, and a notification to its parent after every change. Text is 8-bit, one byte per character.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Managed.h"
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

class TextBox : public Widget
{
public:
    explicit TextBox(Draw2D::Blitter* blitter);

    // Selects the whole text, so that typing replaces it.
    virtual void BeginEdit();
    virtual void EndEdit();

    // The caret goes to the end; the parent hears of the change at the next update.
    void SetText(String text);
    String GetText();
    int GetLength() { return characters.GetCount(); }
    int GetCaret() { return caret; }
    // No range check: callers pass 0 .. length.
    void SetCaret(int caret);
    bool HasSelection() { return selecting && anchor != caret; }
    void SetColor(Math::Vector4t<unsigned char> color) { this->color = color; }
    Math::Vector4t<unsigned char> GetColor() { return color; }

    void Update(Widget* self) override;
    void Invalidate(Widget* self) override;
    void OnKey(Widget* sender, int key, int kind) override;
    void OnFocusLost(Widget* sender) override;

private:
    void DeleteSelection();
    void MoveCaret(int to);
    int Distance(Typography::FontFace* font, int index);

    Managed<Typography::Text> textQuads;
    Managed<Draw2D::Blitter::Quads> caretQuads;
    Managed<Draw2D::Blitter::Quads> selectionQuads;
    Math::Vector4t<unsigned char> color;
    bool overwrite;
    bool shiftHeld;
    bool caretChanged;
    bool textChanged;
    Array<char> characters;
    int caret;
    bool selecting;
    int anchor;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
