// Message boxes with texts too long for one line of the screen (run on 800 x 600 as well): the box of a
// failed save of a long path, whose names have nowhere to break a line, wraps it inside them and holds all
// of it; it lies within the work area (the screen's, or what panels leave in _NET_WORKAREA), centred on its
// owner as far as that allows; a text too tall for the screen scrolls; a short box stays as small as its
// text. Each box is found as an X window, looked into with GTK in the process, and answered with a click on
// its OK.
#include "compat/win32/GtkToolkit.h"
#include "compat/win32/ModuleResources.h"
#include "compat/win32/windows.h"
#include "tests/compat/win32/WindowFixture.h"
#include "tests/compat/win32/XTestInput.h"

#include <X11/Xatom.h>

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const Caption = "Box Under Test";
const char* const OwnerTitle = "Owner Of The Box";

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << r.width << " x " << r.height << " at " << r.x << ", " << r.y;
}

// The message of a failed save of a path of the given length, whose folders have names with nowhere to
// break a line (no space, no hyphen), each as long as the platform takes a name, the last one cut to length.
std::string FailedSave(int pathBytes)
{
    const std::string name = "/music.ogg";
    std::string path = "/tmp";
    while (path.size() + name.size() < (size_t)pathBytes)
    {
        std::string folder;
        while (folder.size() < NAME_MAX)
            folder += "readonlyfolder" + std::to_string(folder.size());
        folder.resize(std::min<size_t>(NAME_MAX, pathBytes - name.size() - path.size() - 1));
        path += "/" + folder;
    }
    return "Could not save " + path + name + ": Permission denied";
}

// The screen's size, on a connection kept open for the whole run: the X server resets when its last
// client goes, and the process of a death test started meanwhile would find no display.
Rect TheScreen()
{
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    return {0, 0, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
}

// Where a top-level window lies on the screen.
Rect Geometry(Display* display, ::Window window)
{
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display, window, &attributes);
    Rect r;
    ::Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &r.x, &r.y, &child);
    r.width = attributes.width;
    r.height = attributes.height;
    return r;
}

// What panels along the screen's edges leave: the screen's right part, wide enough for a box, but not
// where the screen's middle is.
Rect PanelsWorkArea()
{
    const Rect screen = TheScreen();
    return {screen.width * 3 / 8, screen.height / 10, screen.width * 5 / 8, screen.height * 8 / 10};
}

// The work area of panels, announced as a window manager does, with a supporting check window: GDK reads
// _NET_WORKAREA only then, and only when it starts.
class Panels
{
public:
    explicit Panels(const Rect& workArea)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const ::Window root = DefaultRootWindow(display);
        check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
        const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const Atom workAreaAtom = XInternAtom(display, "_NET_WORKAREA", False);
        for (::Window holder : {root, check})
            XChangeProperty(display, holder, checkAtom, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&check), 1);
        XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&workAreaAtom), 1);
        long values[4] = {workArea.x, workArea.y, workArea.width, workArea.height};
        XChangeProperty(display, root, workAreaAtom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values), 4);
        XSync(display, False);
    }
    ~Panels()
    {
        if (!display)
            return;
        for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WORKAREA"})
            XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False));
        XDestroyWindow(display, check);
        XCloseDisplay(display);
    }
    Panels(const Panels&) = delete;
    Panels& operator=(const Panels&) = delete;

private:
    Display* display = nullptr;
    ::Window check = 0;
};

// What GTK laid out in the box, seen from the main loop while the box runs.
struct Layout
{
    bool found = false;
    bool holdsText = false;
    std::string cut;
    int lines = 0;
    bool scrolls = false;
    // The height of the message that the box shows at a time.
    int shownHeight = 0;
    int width = 0, height = 0, naturalWidth = 0;
    int okX = -1, okY = -1;
};

void Collect(GtkWidget* widget, std::vector<GtkWidget*>& all)
{
    all.push_back(widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data)
            { Collect(child, *static_cast<std::vector<GtkWidget*>*>(data)); },
            &all);
}

// The part of a widget the window shows, in the window's pixels.
Rect InWindow(GtkWidget* widget, GtkWidget* window)
{
    Rect r;
    gtk_widget_translate_coordinates(widget, window, 0, 0, &r.x, &r.y);
    r.width = gtk_widget_get_allocated_width(widget);
    r.height = gtk_widget_get_allocated_height(widget);
    return r;
}

bool Within(const Rect& inner, const Rect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

Layout LayoutOfBox(const std::string& text)
{
    Layout layout;
    GtkWidget* box = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !box; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
            std::string(gtk_window_get_title(GTK_WINDOW(w->data))) == Caption)
            box = GTK_WIDGET(w->data);
    g_list_free(windows);
    if (!box)
        return layout;
    layout.found = true;
    layout.width = gtk_widget_get_allocated_width(box);
    layout.height = gtk_widget_get_allocated_height(box);
    gtk_widget_get_preferred_width(box, nullptr, &layout.naturalWidth);
    const Rect whole = {0, 0, layout.width, layout.height};

    std::vector<GtkWidget*> all;
    Collect(box, all);
    for (GtkWidget* widget : all)
    {
        if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) &&
            std::string(gtk_button_get_label(GTK_BUTTON(widget))) == "OK")
        {
            const Rect ok = InWindow(widget, box);
            layout.okX = ok.x + ok.width / 2;
            layout.okY = ok.y + ok.height / 2;
        }
        if (!GTK_IS_LABEL(widget) || text != gtk_label_get_text(GTK_LABEL(widget)))
            continue;
        layout.holdsText = true;
        PangoLayout* lines = gtk_label_get_layout(GTK_LABEL(widget));
        layout.lines = pango_layout_get_line_count(lines);
        int textWidth = 0, textHeight = 0;
        pango_layout_get_pixel_size(lines, &textWidth, &textHeight);
        const Rect label = InWindow(widget, box);
        std::ostringstream cut;
        if (pango_layout_is_ellipsized(lines))
            cut << "the text is ellipsized; ";
        if (textWidth > label.width || textHeight > label.height)
            cut << "the text (" << textWidth << " x " << textHeight << ") is larger than its label (" << label
                << "); ";
        GtkWidget* scroller = gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW);
        layout.scrolls = scroller != nullptr;
        // A scrolled label shows the whole of its width and lets each of its lines be reached.
        const Rect shown = scroller ? InWindow(scroller, box) : label;
        layout.shownHeight = shown.height;
        if (!Within(shown, whole))
            cut << "the label (" << shown << ") reaches out of the box (" << whole << "); ";
        if (scroller)
        {
            GtkAdjustment* down = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
            if (label.width > shown.width)
                cut << "the label is wider than its scrolled window; ";
            if (gtk_adjustment_get_upper(down) < textHeight)
                cut << "the scrolled window reaches " << gtk_adjustment_get_upper(down) << " of "
                    << textHeight << " pixels; ";
        }
        layout.cut = cut.str();
    }
    return layout;
}

enum class Placed
{
    CentredOnTheWorkArea,
    CentredOnTheOwner,
    AtTheRightEdgeLevelWithTheOwner,
};

// What owns the box: nothing, a dialog (as the launcher's box), or a window at the screen's right edge.
enum class Owner
{
    Nobody,
    ADialog,
    AWindow,
};

struct Case
{
    const char* what;
    std::string text;
    UINT type;
    Owner owner;
    bool panels;
    bool oneLine;
    bool scrolls;
    Placed placed;
};

// What the box showed, answered with a click on its OK.
struct Seen
{
    // What went wrong in watching the box, and whether the guard had to end it.
    std::string problem;
    bool stillOpen = false;
    Rect box, owner;
    Layout layout;
    int answer = 0;
};

// Finds the box from a thread of its own, has the main loop look into it, reads where it lies and clicks
// its OK.
void WatchBox(const std::string& text, Seen& seen, ::Window ownerWindow)
{
    testing_xinput::XTestInput x;
    testing::AssertionResult found = x.AttachToTopLevel(Caption);
    if (!found)
    {
        seen.problem = found.message();
        return;
    }
    // Shared with the main loop, which may come to it after this thread has given up.
    struct Look
    {
        std::string text;
        std::promise<Layout> layout;
    };
    auto look = new std::shared_ptr<Look>(new Look{text, {}});
    std::future<Layout> layout = (*look)->layout.get_future();
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean
        {
            Look& look = **static_cast<std::shared_ptr<Look>*>(data);
            look.layout.set_value(LayoutOfBox(look.text));
            return G_SOURCE_REMOVE;
        },
        look, [](gpointer data) { delete static_cast<std::shared_ptr<Look>*>(data); });
    if (layout.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    {
        seen.problem = "the box's loop never looked into it";
        return;
    }
    seen.layout = layout.get();
    seen.box = Geometry(x.display, x.xWindow);
    if (ownerWindow)
        seen.owner = Geometry(x.display, ownerWindow);
    const Rect screen = TheScreen();
    const int okX = seen.box.x + seen.layout.okX, okY = seen.box.y + seen.layout.okY;
    if (seen.layout.okX < 0 || okX < 0 || okY < 0 || okX >= screen.width || okY >= screen.height)
    {
        // No click reaches it: the box is closed as Escape closes it.
        seen.problem = "the box shows no OK button on the screen";
        if (x.WaitForFocus())
            x.Tap(XK_Escape);
        x.Sync();
        return;
    }
    x.MoveToWindowPoint(seen.layout.okX, seen.layout.okY);
    x.Click(1);
    x.Sync();
}

// Shows the case's box over its owner and watches it; a guard ends the box should nothing answer it.
Seen Show(const Case& c)
{
    Seen seen;
    guint guard = g_timeout_add_seconds(
        60,
        [](gpointer data) -> gboolean
        {
            static_cast<Seen*>(data)->stillOpen = true;
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next)
                if (GTK_IS_MESSAGE_DIALOG(w->data))
                    gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_DELETE_EVENT);
            g_list_free(windows);
            return G_SOURCE_CONTINUE;
        },
        &seen);
    std::thread watch;
    if (c.owner == Owner::AWindow)
    {
        const Rect screen = TheScreen();
        HWND owner = CreateWindowExA(0, testing_window::ClassName(false), OwnerTitle, WS_POPUP,
                                     screen.width - 160, screen.height / 4, 320, 240, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
        testing_xinput::XTestInput window;
        if (!owner || !window.Attach(owner))
            seen.problem = "no owner window";
        else
        {
            ShowWindow(owner, SW_SHOW);
            if (!window.WaitUntilViewable([] { testing_window::Pump(); }))
                seen.problem = "the owner was never mapped";
            else
            {
                watch = std::thread([&] { WatchBox(c.text, seen, window.xWindow); });
                seen.answer = MessageBoxA(owner, c.text.c_str(), Caption, c.type);
            }
        }
        if (owner)
            DestroyWindow(owner);
        testing_window::Pump();
    }
    else if (c.owner == Owner::ADialog)
    {
        struct Run
        {
            const Case* c;
            Seen* seen;
            std::thread* watch;
        } run{&c, &seen, &watch};
        static Run* current = nullptr;
        current = &run;
        DialogBoxParamA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), nullptr,
            [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR
            {
                if (message != WM_INITDIALOG)
                    return FALSE;
                // Once the dialog is on the screen, where the launcher's box meets it.
                auto mapped = +[](GtkWidget*, GdkEvent*, gpointer dialog) -> gboolean
                {
                    g_idle_add(
                        [](gpointer dialog) -> gboolean
                        {
                            Run& r = *current;
                            *r.watch = std::thread(
                                [&r]
                                {
                                    testing_xinput::XTestInput owner;
                                    if (owner.AttachToTopLevel(OwnerTitle))
                                        WatchBox(r.c->text, *r.seen, owner.xWindow);
                                    else
                                        r.seen->problem = "the dialog was never mapped";
                                });
                            r.seen->answer = MessageBoxA((HWND)dialog, r.c->text.c_str(), Caption, r.c->type);
                            EndDialog((HWND)dialog, IDOK);
                            return G_SOURCE_REMOVE;
                        },
                        dialog);
                    return FALSE;
                };
                g_signal_connect(compat::GtkWindowOfDialog(dialog), "map-event", G_CALLBACK(mapped), dialog);
                return TRUE;
            },
            0);
    }
    else
    {
        watch = std::thread([&] { WatchBox(c.text, seen, 0); });
        seen.answer = MessageBoxA(nullptr, c.text.c_str(), Caption, c.type);
    }
    if (watch.joinable())
        watch.join();
    g_source_remove(guard);
    return seen;
}

// The case's box on the screen and what is wrong with it; empty when nothing is.
std::string Check(const Case& c)
{
    const Rect screen = TheScreen();
    const Rect area = c.panels ? PanelsWorkArea() : screen;
    Seen seen = Show(c);
    const Layout& layout = seen.layout;
    std::ostringstream problems;
    if (!seen.problem.empty())
        problems << seen.problem << "; ";
    if (seen.stillOpen)
        problems << "the box was still open after 60 seconds; ";
    if (seen.answer != IDOK)
        problems << "MessageBoxA answered " << seen.answer << "; ";
    if (!layout.found)
        problems << "GTK shows no box \"" << Caption << "\"; ";
    else if (!layout.holdsText)
        problems << "no label of the box holds the message; ";
    problems << layout.cut;
    if (!Within(seen.box, area))
        problems << "the box (" << seen.box << ") is not within the work area (" << area << "); ";
    if (layout.width != seen.box.width || layout.height != seen.box.height)
        problems << "GTK laid the box out at " << layout.width << " x " << layout.height
                 << ", not at its size " << seen.box << "; ";
    if (c.oneLine && (layout.lines != 1 || layout.width != layout.naturalWidth))
        problems << "the short box has " << layout.lines << " lines and is " << layout.width
                 << " wide, not its natural " << layout.naturalWidth << "; ";
    if (!c.oneLine && layout.lines < 2)
        problems << "the long text is not wrapped; ";
    if (layout.scrolls != c.scrolls)
        problems << (c.scrolls ? "the text does not scroll; " : "the text scrolls; ");
    if (c.scrolls && layout.shownHeight < area.height / 2)
        problems << "the text scrolls in " << layout.shownHeight << " pixels of the work area's "
                 << area.height << "; ";
    const Rect& centre = c.placed == Placed::CentredOnTheWorkArea ? area : seen.owner;
    const int dx = (seen.box.x + seen.box.width / 2) - (centre.x + centre.width / 2);
    const int dy = (seen.box.y + seen.box.height / 2) - (centre.y + centre.height / 2);
    if (c.placed == Placed::AtTheRightEdgeLevelWithTheOwner
            ? seen.box.Right() != area.Right() || std::abs(dy) > 1
            : std::abs(dx) > 1 || std::abs(dy) > 1)
        problems << "the box (" << seen.box << ") is not where it belongs, the owner being at " << seen.owner
                 << "; ";
    // A box narrowed to the work area keeps a margin from its edges.
    if (c.placed == Placed::CentredOnTheWorkArea &&
        (seen.box.x <= area.x || seen.box.Right() >= area.Right()))
        problems << "the box (" << seen.box << ") fills the work area's width; ";
    return problems.str();
}

// In the process of a death test: GDK starts there after the panels are set.
[[noreturn]] void CheckBesidePanels(const Case& c)
{
    std::string problems;
    {
        Panels panels(PanelsWorkArea());
        problems = Check(c);
    }
    std::fprintf(stderr, "%s\n", problems.c_str());
    std::fflush(stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

const compat::DialogControl Controls[] = {
    {compat::DialogControlDefaultButton, IDOK, "OK", 214, 191, 95, 23, WS_TABSTOP},
};
const compat::DialogTemplate Dialogs[] = {
    {100, OwnerTitle, "MS Shell Dlg", 8, 317, 246, Controls, sizeof Controls / sizeof Controls[0]}};
const compat::ModuleResources Resources = {Dialogs, 1, nullptr, 0, nullptr, 0};

class MessageBoxFitXvfbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { compat::SetModuleResources(&Resources); }
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MessageBoxFitXvfbTest, ALongPathWrapsInsideItsNamesAndTheBoxStaysInTheWorkArea)
{
    ASSERT_GT(TheScreen().width, 0) << "no X display";
    const std::string failed = FailedSave(300);
    const Case cases[] = {
        {"a short message", "Soundtrack saved as: /tmp/music.ogg", MB_ICONINFORMATION, Owner::Nobody, false,
         true, false, Placed::CentredOnTheWorkArea},
        {"a failed save of a 300-byte path over a dialog", failed, MB_OK | MB_ICONERROR, Owner::ADialog,
         false, false, false, Placed::CentredOnTheOwner},
        {"the same over a window at the screen's right edge", failed, MB_OK | MB_ICONERROR, Owner::AWindow,
         false, false, false, Placed::AtTheRightEdgeLevelWithTheOwner},
        {"the same without an owner", failed, MB_OK | MB_ICONERROR, Owner::Nobody, false, false, false,
         Placed::CentredOnTheWorkArea},
        // The longest path the launcher's save takes.
        {"a failed save of a path as long as the platform takes", FailedSave(PATH_MAX - 1),
         MB_OK | MB_ICONERROR, Owner::Nobody, false, false, true, Placed::CentredOnTheWorkArea},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ("", Check(c));
    }
}

// In a process of its own, where GDK starts with the panels there: nothing may show a box before.
TEST_F(MessageBoxFitXvfbTest, BesidePanelsTheBoxStaysInWhatTheyLeave)
{
    const Case besidePanels = {
        "beside panels", FailedSave(300), MB_OK | MB_ICONERROR,        Owner::Nobody, true,
        false,           false,           Placed::CentredOnTheWorkArea};
    EXPECT_EXIT(CheckBesidePanels(besidePanels), testing::ExitedWithCode(0), "");
}
} // namespace
