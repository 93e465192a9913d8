// MessageBoxA as a GTK message dialog, modal for its owner and kept within the work area of its monitor;
// on stderr (its only line) where no box can be shown or the test script runs.
#include "compat/win32/GtkToolkit.h"
#include "compat/win32/winuser.h"

#include <algorithm>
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

// Room kept free on each side of a box between it and the work area's edge, and for a window manager's
// frame.
const int WorkAreaMargin = 24;

// The rectangle of the owner on the screen, frame included; false without an owner that has one.
bool OwnerFrame(HWND owner, GdkRectangle& frame)
{
    if (!owner)
        return false;
    if (GtkWindow* dialog = compat::GtkWindowOfDialog(owner))
    {
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(dialog));
        if (!window)
            return false;
        gdk_window_get_frame_extents(window, &frame);
        return true;
    }
    RECT rect;
    if (!GetWindowRect(owner, &rect))
        return false;
    frame = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    return true;
}

// Takes the message out of the box into a scrolled window as tall as the rest of the box leaves of the
// room at the box's width; the box's height is returned.
int ScrollMessage(GtkWindow* box, GtkLabel* label, int width, int roomHeight)
{
    GtkWidget* area = gtk_widget_get_parent(GTK_WIDGET(label));
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    g_object_ref(label);
    gtk_container_remove(GTK_CONTAINER(area), GTK_WIDGET(label));
    gtk_container_add(GTK_CONTAINER(scroller), GTK_WIDGET(label));
    g_object_unref(label);
    gtk_box_pack_start(GTK_BOX(area), scroller, TRUE, TRUE, 0);
    gtk_box_reorder_child(GTK_BOX(area), scroller, 0);
    gtk_widget_show(scroller);

    int rest = 0, least = 0;
    gtk_widget_get_preferred_height_for_width(GTK_WIDGET(box), width, &rest, nullptr);
    gtk_widget_get_preferred_height(scroller, &least, nullptr);
    rest -= least;
    // At least a line of the message, however small the room.
    PangoRectangle line = {0, 0, 0, 0};
    pango_layout_line_get_pixel_extents(pango_layout_get_line_readonly(gtk_label_get_layout(label), 0),
                                        nullptr, &line);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroller),
                                               std::max(line.height, roomHeight - rest));
    int height = 0;
    gtk_widget_get_preferred_height_for_width(GTK_WIDGET(box), width, &height, nullptr);
    return height;
}

int NaturalWidth(GtkWindow* box)
{
    int natural = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(box), nullptr, &natural);
    return natural;
}

// Narrows the message's lines until the box is no wider than the room, where any width of line lets it.
void NarrowTo(GtkWindow* box, GtkLabel* label, int room)
{
    int fits = 1, wider = gtk_label_get_max_width_chars(label);
    if (wider < 0)
        wider = g_utf8_strlen(gtk_label_get_text(label), -1);
    while (wider - fits > 1)
    {
        const int middle = (fits + wider) / 2;
        gtk_label_set_max_width_chars(label, middle);
        (NaturalWidth(box) <= room ? fits : wider) = middle;
    }
    gtk_label_set_max_width_chars(label, fits);
}

// GTK sizes a box that cannot be resized to its text, at most as wide and as tall as the work area but
// never narrower than the longest word, and centres it on its owner only within the monitor: a path (which
// has no spaces to wrap at) made the box wider than the screen, and placed it partly off it. The message
// wraps inside words now; the box keeps GTK's readable width where the work area has room for it and a
// margin, else narrows to fit, and is placed within the work area, centred on its owner where it has one. A
// message too tall even so scrolls.
void FitToWorkArea(GtkWindow* box, GtkLabel* label, HWND owner)
{
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    // A hyphen drawn where a name is broken would read as part of it.
    PangoAttrList* given = gtk_label_get_attributes(label);
    PangoAttrList* attributes = given ? pango_attr_list_copy(given) : pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    gtk_label_set_attributes(label, attributes);
    pango_attr_list_unref(attributes);

    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(box));
    GdkRectangle ownerFrame;
    const bool owned = OwnerFrame(owner, ownerFrame);
    GdkMonitor* monitor = owned
                              ? gdk_display_get_monitor_at_point(display, ownerFrame.x + ownerFrame.width / 2,
                                                                 ownerFrame.y + ownerFrame.height / 2)
                              : gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    const int roomWidth = area.width - 2 * WorkAreaMargin, roomHeight = area.height - 2 * WorkAreaMargin;

    if (NaturalWidth(box) > roomWidth)
        NarrowTo(box, label, roomWidth);
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(box), &minimum, &natural);
    const int width = std::max(minimum, std::min(natural, area.width));
    gtk_widget_get_preferred_height_for_width(GTK_WIDGET(box), width, nullptr, &natural);
    int height = natural;
    if (natural > roomHeight)
    {
        height = ScrollMessage(box, label, width, roomHeight);
        // The scrolled window asks for less width than the message did.
        gtk_window_set_default_size(box, width, -1);
    }

    const GdkRectangle& centre = owned ? ownerFrame : area;
    int x = centre.x + (centre.width - width) / 2, y = centre.y + (centre.height - height) / 2;
    // Where the box cannot fit, its start stays in view.
    x = std::max(area.x, std::min(x, area.x + area.width - width));
    y = std::max(area.y, std::min(y, area.y + area.height - height));
    gtk_window_set_position(box, GTK_WIN_POS_NONE);
    gtk_window_move(box, x, y);
}

// The label that holds the message: the first in the box's message area.
GtkLabel* MessageLabel(GtkMessageDialog* box)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(box)));
    GtkLabel* label = nullptr;
    for (GList* child = children; child && !label; child = child->next)
        if (GTK_IS_LABEL(child->data))
            label = GTK_LABEL(child->data);
    g_list_free(children);
    return label;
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
    // Before the owner is set, which may realize the box: GTK then keeps the sizes it measured.
    if (GtkLabel* label = MessageLabel(GTK_MESSAGE_DIALOG(box)))
        FitToWorkArea(GTK_WINDOW(box), label, owner);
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
