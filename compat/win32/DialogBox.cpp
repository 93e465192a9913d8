// Modal dialogs on GTK 3 from the executable's dialog templates: controls placed at their exact
// rectangles in dialog units, the dialog procedure with WM_INITDIALOG, WM_COMMAND and WM_CLOSE, the
// dialog and control messages, the keyboard rules of a dialog (Tab order from the template, Return for the
// default button, Escape and a quit request for IDCANCEL) and the steps of the test script.
#include "compat/win32/GtkToolkit.h"
#include "compat/win32/ModuleResources.h"
#include "compat/win32/WindowObject.h"
#include "compat/win32/winbase.h"
#include "compat/win32/winuser.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace compat
{
namespace
{
// Runs a modal dialog as a GTK main loop nested inside DialogBoxParamA, whose stack holds the
// DialogObject until that loop ends. Build turns the template into widgets with a ControlObject
// each and enters them in a handle table, through which the Win32 calls get from a window handle
// back to the object. Clicks, keys, script steps and messages to the dialog meet in CallProcedure,
// the one place that calls the dialog procedure. EndDialog only records the result and stops the
// loop; Destroy then takes away handles, signal sources and widgets. The table and the objects are
// shared without a lock, so the calls belong on the thread that runs GTK.
struct DialogObject;

// One entry of the template. Its address is the user data of GTK signals and the value in the
// handle table, so it must not move or die before the widget does.
struct ControlObject
{
    HWND handle = nullptr;
    int id = 0;
    DialogControlKind kind = DialogControlText;
    // Borrowed: the dialog's window owns it through its container. For a drop-down list this is
    // the outer combo box, not the button inside it.
    GtkWidget* widget = nullptr;
    DialogObject* dialog = nullptr;
};

// State of one running dialog. It lives on the stack of DialogBoxParamA, and signal handlers, the
// idle source and the handle table point at it, so Destroy has to run before that function
// returns.
struct DialogObject
{
    HWND handle = nullptr;
    HWND owner = nullptr;
    DLGPROC procedure = nullptr;
    std::string caption;
    GtkWidget* window = nullptr;
    GtkCssProvider* font = nullptr;
    // Pixels in 4 horizontal and in 8 vertical dialog units. MeasureBaseUnits keeps both at 1 or
    // more, so a scaled size does not collapse to zero through them.
    int baseX = 1, baseY = 1;
    // In template order, which DialogBoxParamA relies on to match an entry with its style. The
    // unique_ptr keeps each object's address fixed while the vector grows.
    std::vector<std::unique_ptr<ControlObject>> controls;
    // Points into controls; null when the template has no default button, and Return then sends
    // IDOK. With several default buttons the last one built stays here.
    ControlObject* defaultButton = nullptr;
    // Slot 0 is the small icon, slot 1 the big one, as DialogMessage picks them for WM_SETICON.
    HICON icons[2] = {nullptr, nullptr};
    // Set once by EndDialog and not cleared. From then on the procedure gets no more messages,
    // including those that GTK signals would cause while the widgets are destroyed.
    bool ended = false;
    INT_PTR result = 0;
    // Null before the loop is made and after it has returned, so EndDialog called from
    // WM_INITDIALOG finds nothing to quit.
    GMainLoop* loop = nullptr;
    // The idle source that plays script steps, 0 when there is none. Destroy removes a source left
    // over, since its data pointer is this object.
    guint stepSource = 0;
    // Set while the stand-in itself changes a control: GTK's signals then notify nothing.
    int quiet = 0;
    // The first exception that left the procedure, kept here while GTK's frames return and thrown
    // again by DialogBoxParamA after the cleanup.
    std::exception_ptr error;
};

// Maps handles to objects it does not own: dialogs are on the stack of DialogBoxParamA, controls
// belong to their dialog. Destroy erases both kinds before the objects go.
struct HandleTable
{
    std::map<HWND, DialogObject*> dialogs;
    std::map<HWND, ControlObject*> controls;
    // Odd handles: windows of CreateWindowExA have even ones.
    uintptr_t next = 0x40000001;
    // Number of the last dialog font class. Counting up gives each dialog a class name of its own,
    // so two open dialogs do not restyle each other.
    int serial = 0;
};

HandleTable& Handles()
{
    // Allocated and not freed, so that a lookup made while static objects are destroyed, as
    // std::exit does in ExitProcess, still finds a live table.
    static HandleTable* table = new HandleTable;
    return *table;
}

HWND NewHandle()
{
    HWND handle = (HWND)Handles().next;
    // A step of 2 keeps handles odd: 0x40000001, then 0x40000003. Dialogs and controls draw from
    // the same sequence, so a handle is in at most one of the two maps.
    Handles().next += 2;
    return handle;
}

DialogObject* FindDialog(HWND handle)
{
    auto found = Handles().dialogs.find(handle);
    return found == Handles().dialogs.end() ? nullptr : found->second;
}

ControlObject* FindControl(HWND handle)
{
    auto found = Handles().controls.find(handle);
    return found == Handles().controls.end() ? nullptr : found->second;
}

ControlObject* ControlById(DialogObject* dialog, int id)
{
    // With duplicate ids the first in template order is found, so later ones can be reached only
    // by their handle.
    for (auto& control : dialog->controls)
        if (control->id == id)
            return control.get();
    return nullptr;
}

// The control a widget belongs to (a combo box's inner button belongs to the combo box).
ControlObject* ControlOfWidget(DialogObject* dialog, GtkWidget* widget)
{
    // Climbs from the widget through its parents until one is a control's own widget. A null
    // widget, as when nothing has the focus, skips the loop and gives null.
    for (; widget; widget = gtk_widget_get_parent(widget))
        for (auto& control : dialog->controls)
            if (control->widget == widget)
                return control.get();
    return nullptr;
}

// Scales and rounds to the nearest whole number, halves away from zero, with a 64-bit product. 14
// units at a base of 13 over 8 give 182, plus 4 is 186, divided 23; -7 * 7 over 4 gives -49, less
// 2 is -51, divided -12. The denominator must be positive.
int MulDiv(int value, int numerator, int denominator)
{
    long long product = (long long)value * numerator;
    return (int)((product >= 0 ? product + denominator / 2 : product - denominator / 2) / denominator);
}

// Every call of the procedure goes through here: nothing reaches it after EndDialog, and an exception
// ends the dialog instead of unwinding through GTK's C frames.
INT_PTR CallProcedure(DialogObject* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (dialog->ended || !dialog->procedure)
        return 0;
    try
    {
        return dialog->procedure(dialog->handle, message, wParam, lParam);
    }
    catch (...)
    {
        // The first exception wins: a call of the procedure may be nested in another, and the
        // outer one may throw as well later on.
        if (!dialog->error)
            dialog->error = std::current_exception();
        // The -1 is not seen by the caller, because DialogBoxParamA rethrows the error instead of
        // returning the result. The call is needed to stop the loop.
        EndDialog(dialog->handle, -1);
        return 0;
    }
}

void Notify(ControlObject* control, int code)
{
    DialogObject* dialog = control->dialog;
    // quiet covers the whole dialog, not one control, so a change that the code makes itself does
    // not come back to the procedure as if the user had made it.
    if (dialog->quiet || dialog->ended)
        return;
    // The id goes in the low word and the code in the high word: id 1005 with CBN_SELCHANGE, which
    // is 1, gives 0x000103ED. The procedure may end the dialog in this call.
    CallProcedure(dialog, WM_COMMAND, MAKEWPARAM(control->id, code), (LPARAM)control->handle);
}

void OnClicked(GtkButton*, gpointer data)
{
    // Mouse, keyboard, OnKeyPress and PlayStep all reach the procedure through this signal, so a
    // click means the same wherever it came from.
    Notify(static_cast<ControlObject*>(data), BN_CLICKED);
}

void OnChanged(GtkComboBox*, gpointer data)
{
    Notify(static_cast<ControlObject*>(data), CBN_SELCHANGE);
}

// Sends a command that needs no matching control: without one, lParam is 0. Unlike Notify it does
// not look at quiet, and it does not ask whether a control with that id is enabled.
void SendCommand(DialogObject* dialog, int id)
{
    ControlObject* control = ControlById(dialog, id);
    CallProcedure(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), control ? (LPARAM)control->handle : 0);
}

bool IsPushButton(const ControlObject* control)
{
    return control &&
           (control->kind == DialogControlPushButton || control->kind == DialogControlDefaultButton);
}

// Connected to the window, it sees a key before GTK's own handling. TRUE ends the key here; FALSE
// passes it on, which leaves Tab, Space and shortcuts with Control or Alt to GTK.
gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer data)
{
    DialogObject* dialog = static_cast<DialogObject*>(data);
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))
        return FALSE;
    switch (event->keyval)
    {
    case GDK_KEY_Escape:
        SendCommand(dialog, IDCANCEL);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    {
        // A push button with the focus takes Return itself; anywhere else it presses the default button.
        if (IsPushButton(ControlOfWidget(dialog, gtk_window_get_focus(GTK_WINDOW(window)))))
            return FALSE;
        ControlObject* button = dialog->defaultButton;
        // A disabled default button swallows Return without a command; IDOK is sent only when the
        // dialog has no default button at all.
        if (!button)
            SendCommand(dialog, IDOK);
        else if (gtk_widget_is_sensitive(button->widget))
            gtk_button_clicked(GTK_BUTTON(button->widget));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    CallProcedure(static_cast<DialogObject*>(data), WM_CLOSE, 0, 0);
    // TRUE keeps GTK from destroying the window. Closing is the procedure's decision, and the
    // widgets must stay until Destroy.
    return TRUE;
}

GdkPixbuf* PixbufOf(const ResourcePicture& picture)
{
    // This pixbuf only refers to the resource's pixels, 4 bytes each with no padding between rows.
    // The copy gets pixels of its own, and the caller must unref it.
    GdkPixbuf* view = gdk_pixbuf_new_from_data(picture.pixels, GDK_COLORSPACE_RGB, TRUE, 8, picture.width,
                                               picture.height, picture.width * 4, nullptr, nullptr);
    GdkPixbuf* copy = gdk_pixbuf_copy(view);
    g_object_unref(view);
    return copy;
}

// Theme sizes do not fit controls of 14 dialog units: everything gets only the room it needs, but for
// the drop-down lists' arrows, icons that the theme draws at its own size.
void InstallCompactStyle()
{
    // The provider applies to the whole screen, so one installation serves every later dialog; a
    // second would only repeat the same rules.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        css,
        ".korvan-dialog *:not(arrow) { min-height: 0; min-width: 0; }"
        ".korvan-dialog button { padding: 0 6px; }"
        ".korvan-dialog combobox button { padding: 0 4px; }"
        ".korvan-dialog checkbutton { padding: 0; }"
        ".korvan-dialog check { min-width: 12px; min-height: 12px; margin: 0 4px 0 0; }"
        ".korvan-dialog frame > border { border-radius: 0; }",
        -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// The font's height in pixels as Windows makes it from points: rounded at the screen's resolution.
int FontPixels(const DialogTemplate& layout)
{
    // GDK gives a negative resolution when none is set, hence the fallback. 8 points at 96 are
    // 10.67 pixels, and with the added half the cast gives 11; the result is at least 1.
    double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    if (resolution <= 0)
        resolution = 96;
    return std::max(1, (int)(layout.fontPoints * resolution / 72 + 0.5));
}

// Dialog base units the Windows way: the average width of the 52 letters, and the height of the font's
// cell (ascent and descent, each rounded up to whole pixels).
void MeasureBaseUnits(DialogObject& dialog, const DialogTemplate& layout)
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, layout.fontName);
    pango_font_description_set_absolute_size(font, FontPixels(layout) * PANGO_SCALE);
    PangoLayout* text =
        gtk_widget_create_pango_layout(dialog.window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    pango_layout_set_font_description(text, font);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(text, &width, &height);
    PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(text), font, nullptr);
    const int cell = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics)) +
                     PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(text);
    pango_font_description_free(font);
    // Width divided by 52, rounded, in whole numbers: 390 pixels give 15, then 16 / 2 = 8, for an
    // average of 7.5; 366 give 14, then 15 / 2 = 7.
    dialog.baseX = std::max(1, (width / 26 + 1) / 2);
    dialog.baseY = std::max(1, cell);
}

// The dialog's font on everything in it, by a style class of its own.
void ApplyFont(DialogObject& dialog, const DialogTemplate& layout)
{
    std::string name = "korvan-dialog-" + std::to_string(++Handles().serial);
    // The second selector reaches the widgets inside, as GTK's theme may set a font on them
    // directly. The size is in pixels from FontPixels, the same that MeasureBaseUnits measures, so
    // text and rectangles agree.
    std::string rule = "." + name + ", ." + name + " * { font-family: \"" + layout.fontName +
                       "\"; font-size: " + std::to_string(FontPixels(layout)) + "px; }";
    dialog.font = gtk_css_provider_new();
    gtk_css_provider_load_from_data(dialog.font, rule.c_str(), -1, nullptr);
    // One step above the compact style's priority, so this dialog's rules win where both match.
    // Destroy must remove the provider from the screen again.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(dialog.font),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    GtkStyleContext* style = gtk_widget_get_style_context(dialog.window);
    gtk_style_context_add_class(style, "korvan-dialog");
    gtk_style_context_add_class(style, name.c_str());
}

// A combo box's inner button would take Return from the default button.
void ClearReceivesDefault(GtkWidget* widget, gpointer)
{
    // Goes down through nested containers, internal children included, because the button of a
    // combo box is not a direct, public child.
    if (GTK_IS_BUTTON(widget))
        gtk_widget_set_receives_default(widget, FALSE);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), ClearReceivesDefault, nullptr);
}

// Makes the widget for a template entry and connects its signals, with the control as their data.
// The caller sets control.widget and places the widget. Unknown kinds become text.
GtkWidget* MakeControl(DialogObject& dialog, ControlObject& control, const DialogControl& entry, int width,
                       int height)
{
    const char* text = entry.text ? entry.text : "";
    switch (entry.kind)
    {
    case DialogControlPicture:
    {
        // A picture's text holds its bitmap's number: "#120" looks up bitmap 120. Other text or a
        // missing bitmap gives an empty image, so the control still exists for GetDlgItem.
        const ResourcePicture* picture =
            text[0] == '#' ? FindBitmap(GetModuleHandleA(nullptr), std::atoi(text + 1)) : nullptr;
        if (!picture)
            return gtk_image_new();
        GdkPixbuf* pixels = PixbufOf(*picture);
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixels, width, height, GDK_INTERP_BILINEAR);
        GtkWidget* image = gtk_image_new_from_pixbuf(scaled);
        g_object_unref(scaled);
        g_object_unref(pixels);
        return image;
    }
    case DialogControlGroupBox:
        return gtk_frame_new(text);
    case DialogControlDropDownList:
    {
        GtkWidget* combo = gtk_combo_box_text_new();
        gtk_container_forall(GTK_CONTAINER(combo), ClearReceivesDefault, nullptr);
        g_signal_connect(combo, "changed", G_CALLBACK(OnChanged), &control);
        return combo;
    }
    case DialogControlCheckBox:
    {
        GtkWidget* check = gtk_check_button_new_with_label(text);
        g_signal_connect(check, "clicked", G_CALLBACK(OnClicked), &control);
        return check;
    }
    case DialogControlPushButton:
    case DialogControlDefaultButton:
    {
        GtkWidget* button = gtk_button_new_with_label(text);
        g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), &control);
        if (entry.kind == DialogControlDefaultButton)
        {
            gtk_widget_set_can_default(button, TRUE);
            gtk_window_set_default(GTK_WINDOW(dialog.window), button);
            dialog.defaultButton = &control;
        }
        return button;
    }
    case DialogControlText:
    default:
    {
        GtkWidget* label = gtk_label_new(text);
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        // One line that never asks for more room than its rectangle.
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        return label;
    }
    }
}

void Build(DialogObject& dialog, const DialogTemplate& layout)
{
    InstallCompactStyle();
    dialog.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // A reference of our own keeps the pointer valid after gtk_widget_destroy, up to the unref in
    // Destroy.
    g_object_ref_sink(dialog.window);
    gtk_window_set_title(GTK_WINDOW(dialog.window), layout.caption ? layout.caption : "");
    gtk_window_set_resizable(GTK_WINDOW(dialog.window), FALSE);
    gtk_window_set_type_hint(GTK_WINDOW(dialog.window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(dialog.window), GTK_WIN_POS_CENTER);
    ApplyFont(dialog, layout);
    // Must come before the first MulDiv below, as the sizes of the window and of every control are
    // scaled by these units.
    MeasureBaseUnits(dialog, layout);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, MulDiv(layout.width, dialog.baseX, 4),
                                MulDiv(layout.height, dialog.baseY, 8));
    gtk_container_add(GTK_CONTAINER(dialog.window), fixed);

    GList* focusChain = nullptr;
    for (int i = 0; i < layout.controlCount; ++i)
    {
        const DialogControl& entry = layout.controls[i];
        auto control = std::make_unique<ControlObject>();
        control->handle = NewHandle();
        control->id = entry.id;
        control->kind = entry.kind;
        control->dialog = &dialog;
        int x = MulDiv(entry.x, dialog.baseX, 4), y = MulDiv(entry.y, dialog.baseY, 8);
        // With baseY 13 a list of height 60 comes to 98 pixels, and the limit of 14 units below
        // cuts its closed box to 23.
        int width = MulDiv(entry.width, dialog.baseX, 4), height = MulDiv(entry.height, dialog.baseY, 8);
        // The closed box of a drop-down list is one control high; the rest of its height is the list's.
        if (entry.kind == DialogControlDropDownList)
            height = std::min(height, MulDiv(14, dialog.baseY, 8));
        GtkWidget* widget = MakeControl(dialog, *control, entry, width, height);
        control->widget = widget;
        gtk_widget_set_size_request(widget, width, height);
        gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
        if (entry.style & WS_DISABLED)
            gtk_widget_set_sensitive(widget, FALSE);
        // Widgets without the style are left out of the chain and lose the focus by click too. A
        // disabled control with the style stays in the chain, so Tab reaches it once it is
        // enabled.
        const bool stop = (entry.style & WS_TABSTOP) != 0;
        if (stop)
            focusChain = g_list_append(focusChain, widget);
        else if (GTK_IS_COMBO_BOX(widget))
            gtk_container_forall(
                GTK_CONTAINER(widget),
                [](GtkWidget* inner, gpointer) { gtk_widget_set_can_focus(inner, FALSE); }, nullptr);
        else
            gtk_widget_set_can_focus(widget, FALSE);
        // Entered before the object moves into the vector; the move hands over the pointer only,
        // so the address stored here stays right.
        Handles().controls[control->handle] = control.get();
        dialog.controls.push_back(std::move(control));
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(focusChain);

    g_signal_connect(dialog.window, "key-press-event", G_CALLBACK(OnKeyPress), &dialog);
    g_signal_connect(dialog.window, "delete-event", G_CALLBACK(OnDelete), &dialog);
    FocusWhenMapped(dialog.window);
}

// One step of the test script, acting as the viewer's input would.
void PlayStep(DialogObject* dialog, const std::string& step)
{
    // Splits at the first space, then the number from the text: "select 1003 Large fonts" gives
    // the verb "select", id 1003 and the text "Large fonts". Without a space the verb is the whole
    // step.
    std::string verb = step.substr(0, step.find(' '));
    std::string rest = step.size() > verb.size() ? step.substr(verb.size() + 1) : "";
    if (verb == "save")
    {
        if (rest.empty())
            FailTestScript("\"save\" needs a path or \"cancel\"");
        SetSaveAnswer(rest, rest == "cancel");
        return;
    }
    if (verb == "close")
    {
        CallProcedure(dialog, WM_CLOSE, 0, 0);
        return;
    }
    if (verb != "select" && verb != "check" && verb != "uncheck" && verb != "click")
        FailTestScript("unknown step \"" + step + "\"");
    char* end = nullptr;
    long id = std::strtol(rest.c_str(), &end, 10);
    ControlObject* control = end != rest.c_str() ? ControlById(dialog, (int)id) : nullptr;
    if (!control)
        FailTestScript("\"" + step + "\": no such control in \"" + dialog->caption + "\"");
    std::string text = *end == ' ' ? std::string(end + 1) : std::string();
    const bool isCombo = control->kind == DialogControlDropDownList;
    const bool isCheck = control->kind == DialogControlCheckBox;
    if ((verb == "select" && !isCombo) || ((verb == "check" || verb == "uncheck") && !isCheck) ||
        (verb == "click" && !isCheck && !IsPushButton(control)))
        FailTestScript("\"" + step + "\": the control is of another kind");
    int line = -1;
    if (isCombo)
    {
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(control->widget));
        GtkTreeIter iter;
        int index = 0;
        // Compares the exact text of column 0, where GtkComboBoxText keeps its lines, and stops at
        // the first match. gtk_tree_model_get returns a copy, hence the g_free in each round.
        for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more && line < 0;
             more = gtk_tree_model_iter_next(model, &iter), ++index)
        {
            gchar* lineText = nullptr;
            gtk_tree_model_get(model, &iter, 0, &lineText, -1);
            if (lineText && text == lineText)
                line = index;
            g_free(lineText);
        }
        if (line < 0)
            FailTestScript("\"" + step + "\": the list has no such line");
    }
    // A disabled control refuses the input, and the script cannot go on as written.
    if (!gtk_widget_is_sensitive(control->widget))
        FailTestScript("\"" + step + "\": the control is disabled");
    // quiet is not raised here, so the procedure is notified as it is for a user. "check" on a box
    // already checked does nothing, since a click would uncheck it; "uncheck" is the mirror case.
    if (isCombo)
        gtk_combo_box_set_active(GTK_COMBO_BOX(control->widget), line);
    else if (verb == "click" ||
             (verb == "check") != (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control->widget)) != 0))
        gtk_button_clicked(GTK_BUTTON(control->widget));
}

// Plays one step each time the loop is idle, so pending events are handled between steps. If a
// step opens another dialog, GLib does not run this source again until the step returns, and the
// inner dialog's own source plays the steps meanwhile.
gboolean RunStep(gpointer data)
{
    DialogObject* dialog = static_cast<DialogObject*>(data);
    if (dialog->ended)
    {
        // Cleared because returning G_SOURCE_REMOVE destroys the source; Destroy would otherwise
        // remove an id that no longer exists.
        dialog->stepSource = 0;
        return G_SOURCE_REMOVE;
    }
    std::string step;
    if (!NextTestStep(step))
        FailTestScript("the script ended with the dialog \"" + dialog->caption + "\" open");
    PlayStep(dialog, step);
    return G_SOURCE_CONTINUE;
}

gboolean StartSteps(GtkWidget*, GdkEvent*, gpointer data)
{
    DialogObject* dialog = static_cast<DialogObject*>(data);
    // The window may be mapped more than once; a second source would play steps twice as fast and
    // overwrite the id of the first.
    if (!dialog->stepSource && !dialog->ended)
        dialog->stepSource = g_idle_add(RunStep, dialog);
    return FALSE;
}

// Answers the few messages that check boxes and drop-down lists know; other kinds and messages
// give 0. The count is taken before the message acts, which CB_ADDSTRING depends on.
LRESULT ControlMessage(ControlObject* control, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogObject* dialog = control->dialog;
    if (control->kind == DialogControlCheckBox)
    {
        GtkToggleButton* check = GTK_TOGGLE_BUTTON(control->widget);
        if (message == BM_GETCHECK)
            return gtk_toggle_button_get_active(check) ? BST_CHECKED : BST_UNCHECKED;
        if (message == BM_SETCHECK)
        {
            // gtk_toggle_button_set_active emits "clicked" when the state changes, which would
            // reach the procedure as BN_CLICKED. States other than BST_CHECKED uncheck the box.
            ++dialog->quiet;
            gtk_toggle_button_set_active(check, wParam == BST_CHECKED);
            --dialog->quiet;
            return 0;
        }
        return 0;
    }
    if (control->kind != DialogControlDropDownList)
        return 0;
    GtkComboBox* combo = GTK_COMBO_BOX(control->widget);
    const int count = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), nullptr);
    switch (message)
    {
    case CB_ADDSTRING:
        if (!lParam)
            return CB_ERR;
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), (const char*)lParam);
        // The count from before the append is the new line's index: the fourth line added to a
        // list returns 3.
        return count;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return gtk_combo_box_get_active(combo);
    case CB_SETCURSEL:
    {
        // A line out of range, such as -1, clears the selection and returns CB_ERR, so a caller
        // that clears on purpose gets CB_ERR too.
        const int line = (int)(INT_PTR)wParam;
        const bool inRange = line >= 0 && line < count;
        ++dialog->quiet;
        gtk_combo_box_set_active(combo, inRange ? line : -1);
        --dialog->quiet;
        return inRange ? line : CB_ERR;
    }
    case CB_RESETCONTENT:
        ++dialog->quiet;
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(combo));
        --dialog->quiet;
        return 0;
    default:
        return 0;
    }
}

LRESULT DialogMessage(DialogObject* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Everything but the icon goes straight to the procedure, and gives 0 once the dialog has
    // ended.
    if (message != WM_SETICON)
        return CallProcedure(dialog, message, wParam, lParam);
    const int slot = wParam == ICON_BIG ? 1 : 0;
    HICON previous = dialog->icons[slot];
    dialog->icons[slot] = (HICON)lParam;
    GList* list = nullptr;
    // Rebuilds the list from both slots, since GTK replaces the whole set at once. The window
    // takes references of its own, so the list and its pixbufs are released here.
    for (HICON icon : dialog->icons)
        if (const ResourcePicture* picture = IconOfHandle(icon))
            list = g_list_append(list, PixbufOf(*picture));
    gtk_window_set_icon_list(GTK_WINDOW(dialog->window), list);
    g_list_free_full(list, g_object_unref);
    return (LRESULT)previous;
}

// Takes the dialog apart in the order that keeps pointers valid: first the idle source, then the
// handles, so that lookups fail, then the widgets whose signals point at the controls.
void Destroy(DialogObject& dialog)
{
    if (dialog.stepSource)
        g_source_remove(dialog.stepSource);
    dialog.stepSource = 0;
    for (auto& control : dialog.controls)
        Handles().controls.erase(control->handle);
    Handles().dialogs.erase(dialog.handle);
    if (dialog.window)
    {
        gtk_widget_destroy(dialog.window);
        g_object_unref(dialog.window);
    }
    if (dialog.font)
    {
        gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(),
                                                     GTK_STYLE_PROVIDER(dialog.font));
        g_object_unref(dialog.font);
    }
    FlushGtk();
}
} // namespace

bool IsDialogHandle(HWND window)
{
    return FindDialog(window) || FindControl(window);
}

// Handles dialogs and controls alike. A check box is a GtkButton too, so its label changes in that
// branch; lists and pictures keep their look and the answer is still TRUE.
BOOL SetDialogWindowText(HWND window, LPCSTR text)
{
    const char* value = text ? text : "";
    if (DialogObject* dialog = FindDialog(window))
    {
        dialog->caption = value;
        gtk_window_set_title(GTK_WINDOW(dialog->window), value);
        return TRUE;
    }
    ControlObject* control = FindControl(window);
    if (!control)
        return FALSE;
    if (GTK_IS_FRAME(control->widget))
        gtk_frame_set_label(GTK_FRAME(control->widget), value);
    else if (GTK_IS_BUTTON(control->widget))
        gtk_button_set_label(GTK_BUTTON(control->widget), value);
    else if (GTK_IS_LABEL(control->widget))
        gtk_label_set_text(GTK_LABEL(control->widget), value);
    return TRUE;
}

GtkWindow* GtkWindowOfDialog(HWND dialog)
{
    DialogObject* object = FindDialog(dialog);
    return object ? GTK_WINDOW(object->window) : nullptr;
}
} // namespace compat

using namespace compat;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                               LPARAM parameter)
{
    // A value below 0x10000 is a resource number put in the pointer. A real string is not looked
    // up and ends as ERROR_RESOURCE_NAME_NOT_FOUND.
    const bool isId = ((uintptr_t)templateName >> 16) == 0;
    const DialogTemplate* layout =
        isId ? FindDialogTemplate(instance, (int)(uintptr_t)templateName) : nullptr;
    if (!layout)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (!procedure)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!StartGtk("DialogBoxParamA"))
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }

    DialogObject dialog;
    dialog.handle = NewHandle();
    dialog.owner = owner;
    dialog.procedure = procedure;
    dialog.caption = layout->caption ? layout->caption : "";
    // Registered before Build and WM_INITDIALOG, because the procedure uses the handle at once,
    // for instance with GetDlgItem or EndDialog.
    Handles().dialogs[dialog.handle] = &dialog;
    Build(dialog, *layout);
    SetOwner(GTK_WINDOW(dialog.window), owner);

    GtkWidget* first = nullptr;
    for (auto& control : dialog.controls)
        if (!first && (layout->controls[&control - &dialog.controls[0]].style & WS_TABSTOP) &&
            gtk_widget_is_sensitive(control->widget))
            first = control->widget;
    ControlObject* firstControl = first ? ControlOfWidget(&dialog, first) : nullptr;
    // Sent before the window is shown, so the procedure can fill the controls unseen. A nonzero
    // answer asks for the focus on the first control; 0 means that the procedure has set it. If it
    // ends the dialog here, the window is not shown at all.
    const INT_PTR setFocus =
        CallProcedure(&dialog, WM_INITDIALOG, firstControl ? (WPARAM)firstControl->handle : 0, parameter);
    if (!dialog.ended)
    {
        if (setFocus && first)
            gtk_widget_grab_focus(first);
        if (TestScriptActive())
            g_signal_connect(dialog.window, "map-event", G_CALLBACK(StartSteps), &dialog);
        // A quit request is Escape's IDCANCEL; a procedure that keeps the dialog open then is overruled.
        QuitWatch quit(
            [&dialog]
            {
                SendCommand(&dialog, IDCANCEL);
                EndDialog(dialog.handle, IDCANCEL);
            });
        gtk_widget_show_all(dialog.window);
        dialog.loop = g_main_loop_new(nullptr, FALSE);
        // Checked again because the loop did not exist while the window was being shown: an
        // EndDialog in that time had nothing to quit, and running the loop now would not end.
        if (!dialog.ended)
            g_main_loop_run(dialog.loop);
        g_main_loop_unref(dialog.loop);
        dialog.loop = nullptr;
    }
    Destroy(dialog);
    ReturnFocus(owner);
    // Only after Destroy, as the rethrow leaves this frame and the dialog with it.
    if (dialog.error)
        std::rethrow_exception(dialog.error);
    return dialog.result;
}

BOOL WINAPI EndDialog(HWND window, INT_PTR result)
{
    DialogObject* dialog = FindDialog(window);
    if (!dialog)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The first call decides the result; later ones still return TRUE but change nothing. The
    // window and its handles stay usable until the loop has returned to DialogBoxParamA.
    if (!dialog->ended)
    {
        dialog->ended = true;
        dialog->result = result;
        if (dialog->loop)
            g_main_loop_quit(dialog->loop);
    }
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND window, int id)
{
    DialogObject* dialog = FindDialog(window);
    ControlObject* control = dialog ? ControlById(dialog, id) : nullptr;
    if (!control)
    {
        // Tells a wrong id from a wrong dialog handle; a control's handle counts as the latter.
        SetLastError(dialog ? ERROR_CONTROL_ID_NOT_FOUND : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return control->handle;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the handler directly and returns its answer, with no queue between. The order of the
    // three lookups does not matter, as a handle belongs to one kind of object.
    if (DialogObject* dialog = FindDialog(window))
        return DialogMessage(dialog, message, wParam, lParam);
    if (ControlObject* control = FindControl(window))
        return ControlMessage(control, message, wParam, lParam);
    if (WindowObject* object = FindWindowObject(window))
        return object->procedure ? object->procedure(window, message, wParam, lParam) : 0;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    // The kind is tested first because ControlMessage answers 0 for other controls as well, and
    // success could not be told from a message ignored.
    if (!control || FindControl(control)->kind != DialogControlCheckBox)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // A missing control or one that is no check box reads as BST_UNCHECKED; only the missing one
    // sets the last error.
    return control ? (UINT)SendMessageA(control, BM_GETCHECK, 0, 0) : BST_UNCHECKED;
}

BOOL WINAPI MapDialogRect(HWND window, LPRECT rect)
{
    DialogObject* dialog = FindDialog(window);
    if (!dialog || !rect)
        return FALSE;
    // The same units and rounding that Build uses. With baseX 7 and baseY 13, a right edge of 50
    // becomes 88 (87.5 rounded) and a bottom of 14 becomes 23.
    rect->left = MulDiv(rect->left, dialog->baseX, 4);
    rect->right = MulDiv(rect->right, dialog->baseX, 4);
    rect->top = MulDiv(rect->top, dialog->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, dialog->baseY, 8);
    return TRUE;
}

void WINAPI ExitProcess(UINT exitCode)
{
    // std::exit runs the atexit handlers and destroys static objects, but does not unwind the
    // stack: a dialog still open is not passed through Destroy.
    std::exit((int)exitCode);
}
