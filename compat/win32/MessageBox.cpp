// MessageBoxA as a GTK message dialog, modal for its owner; on stderr (its only line) where no box can
// be shown or the test script runs.
#include "compat/win32/GtkToolkit.h"
#include "compat/win32/winuser.h"

#include <cstdio>

namespace
{
struct Answer
{
    int response;
    int result;
};

int DefaultAnswer(UINT type)
{
    const UINT buttons = type & 0xF;
    const bool second = (type & MB_DEFBUTTON2) != 0;
    if (buttons == MB_OKCANCEL)
        return second ? IDCANCEL : IDOK;
    if (buttons == MB_YESNO)
        return second ? IDNO : IDYES;
    return IDOK;
}

const char* IconName(UINT type)
{
    switch (type & 0xF0)
    {
    case MB_ICONERROR:
        return "dialog-error";
    case MB_ICONQUESTION:
        return "dialog-question";
    case MB_ICONWARNING:
        return "dialog-warning";
    case MB_ICONINFORMATION:
        return "dialog-information";
    default:
        return nullptr;
    }
}

GtkMessageType MessageType(UINT type)
{
    switch (type & 0xF0)
    {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION:
        return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING:
        return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}
} // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const char* title = caption ? caption : "Error";
    const char* message = text ? text : "";
    if (compat::TestScriptActive() || !compat::StartGtk(nullptr))
    {
        std::fprintf(stderr, "%s: %s\n", title, message);
        std::fflush(stderr);
        return DefaultAnswer(type);
    }

    const UINT buttons = type & 0xF;
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageType(type), GTK_BUTTONS_NONE, "%s", message);
    gtk_window_set_title(GTK_WINDOW(box), title);
    const Answer answers[] = {{1, IDOK}, {2, IDCANCEL}, {3, IDYES}, {4, IDNO}};
    if (buttons == MB_OKCANCEL)
    {
        gtk_dialog_add_button(GTK_DIALOG(box), "OK", 1);
        gtk_dialog_add_button(GTK_DIALOG(box), "Cancel", 2);
    }
    else if (buttons == MB_YESNO)
    {
        gtk_dialog_add_button(GTK_DIALOG(box), "Yes", 3);
        gtk_dialog_add_button(GTK_DIALOG(box), "No", 4);
    }
    else
        gtk_dialog_add_button(GTK_DIALOG(box), "OK", 1);
    const int defaultAnswer = DefaultAnswer(type);
    for (const Answer& answer : answers)
        if (answer.result == defaultAnswer)
            gtk_dialog_set_default_response(GTK_DIALOG(box), answer.response);
    // GTK shows the kind of message only through the image slot, deprecated but still drawn.
    if (const char* icon = IconName(type))
    {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), image);
        gtk_widget_show(image);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    compat::SetOwner(GTK_WINDOW(box), owner);
    compat::FocusWhenMapped(box);

    int response = GTK_RESPONSE_NONE;
    {
        compat::QuitWatch quit([box] { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL); });
        response = gtk_dialog_run(GTK_DIALOG(box));
    }
    gtk_widget_destroy(box);
    compat::FlushGtk();
    compat::ReturnFocus(owner);
    for (const Answer& answer : answers)
        if (answer.response == response)
            return answer.result;
    // Escape, the window's close button or a quit request: the box's cancel answer where it has one.
    if (buttons == MB_OKCANCEL)
        return IDCANCEL;
    if (buttons == MB_YESNO)
        return IDNO;
    return IDOK;
}
