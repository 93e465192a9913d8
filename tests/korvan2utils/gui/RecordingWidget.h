// A widget that notes, in a log shared by the widgets of one test, what it receives for itself: presses,
// releases, clicks, hover, keys, captured moves, updates, notifications, and its destruction.
#pragma once

#include "korvan2utils/gui/Widget.h"

#include <string>

namespace GuiTesting
{

using namespace Korvan;
using namespace Korvan::Utils;

// Turns the order of events into one string that a test can compare whole. The mouse and key
// handlers note an event only if this widget is its sender, but pass every one to the base class,
// so events coming from descendants go on as usual without an entry. Captured moves, resizes and
// updates end here instead. The log is held by reference and must outlive the widget, up to the
// collection that destroys it.
class RecordingWidget : public GUI::Widget
{
public:
    RecordingWidget(Draw2D::Blitter* blitter, std::string& log, const char* name)
        : GUI::Widget(blitter), log(log), name(name)
    {
    }
    ~RecordingWidget() override { Note("Destroyed"); }

    // Each entry ends in a space, so a press and release on a widget named a read "a:Down a:Up ".
    void Note(const std::string& what) { log += name + ":" + what + " "; }

    void OnMouseDown(GUI::Widget* sender, Input::MouseEvent e) override
    {
        if (sender == this)
            Note("Down");
        GUI::Widget::OnMouseDown(sender, e);
    }
    void OnMouseUp(GUI::Widget* sender, Input::MouseEvent e) override
    {
        if (sender == this)
            Note("Up");
        GUI::Widget::OnMouseUp(sender, e);
    }
    void OnClick(GUI::Widget* sender, Input::MouseEvent e) override
    {
        if (sender == this)
            Note("Click");
        GUI::Widget::OnClick(sender, e);
    }
    void OnMouseEnter(GUI::Widget* sender) override
    {
        if (sender == this)
            Note("Enter");
        GUI::Widget::OnMouseEnter(sender);
    }
    void OnMouseLeave(GUI::Widget* sender) override
    {
        if (sender == this)
            Note("Leave");
        GUI::Widget::OnMouseLeave(sender);
    }
    // The kind is not noted: key 65 going down and coming up gives "Key65" twice.
    void OnKey(GUI::Widget* sender, int key, int kind) override
    {
        if (sender == this)
            Note("Key" + std::to_string(key));
        GUI::Widget::OnKey(sender, key, kind);
    }
    // Noted where it arrives, not passed on.
    void OnCapturedMouseMove(Input::MouseEvent) override { Note("Captured"); }
    // Off unless a test asks for it, so that layout does not fill the logs of tests about other
    // events.
    void OnResized(GUI::Widget*) override
    {
        if (noteResize)
            Note("Resized");
    }
    void Update(GUI::Widget*) override { Note("Update"); }
    // Unlike the mouse and key handlers, this notes notifications from any sender.
    void OnNotify(GUI::Widget* sender, int code, GUI::Widget* source) override
    {
        Note("Notify" + std::to_string(code));
        GUI::Widget::OnNotify(sender, code, source);
    }
    // A refusal is given without asking the base class; otherwise the base class decides.
    bool CanClose(GUI::Widget* closing) override
    {
        return refuseClose ? false : GUI::Widget::CanClose(closing);
    }

    bool refuseClose = false;
    bool noteResize = false;

private:
    std::string& log;
    std::string name;
};

} // namespace GuiTesting
