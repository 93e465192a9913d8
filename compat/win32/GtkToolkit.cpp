// GTK 3 under the dialogs: start-up without touching the C locale, focus without a window manager,
// owners, quit requests by signal while a dialog runs, and the test script.
#include "compat/win32/GtkToolkit.h"
#include "compat/win32/WindowObject.h"

#include <SDL2/SDL_syswm.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace compat
{
namespace
{
struct TestScript
{
    bool read = false;
    bool active = false;
    std::deque<std::string> steps;
    bool saveAnswered = false;
    bool saveCancel = false;
    std::string savePath;
};

TestScript& Script()
{
    static TestScript script;
    if (!script.read)
    {
        script.read = true;
        const char* text = std::getenv("KORVAN_TEST_UI");
        // An empty value is no script: the dialogs and boxes are the viewer's.
        script.active = text != nullptr && *text != 0;
        std::string all = text ? text : "";
        size_t start = 0;
        while (script.active && start <= all.size())
        {
            size_t end = all.find(';', start);
            if (end == std::string::npos)
                end = all.size();
            std::string step = all.substr(start, end - start);
            size_t first = step.find_first_not_of(" \t"), last = step.find_last_not_of(" \t");
            if (first != std::string::npos)
                script.steps.push_back(step.substr(first, last - first + 1));
            start = end + 1;
        }
    }
    return script;
}

gboolean FocusOnMap(GtkWidget* widget, GdkEvent*, gpointer)
{
    if (!HasWindowManager())
    {
        GdkWindow* window = gtk_widget_get_window(widget);
        GdkDisplay* display = gdk_window_get_display(window);
        gdk_x11_display_error_trap_push(display);
        // Without _NET_ACTIVE_WINDOW GDK raises the window and sets the X input focus itself.
        gdk_window_focus(window, GDK_CURRENT_TIME);
        gdk_x11_display_error_trap_pop_ignored(display);
    }
    return FALSE;
}

// The X window of a window of CreateWindowExA, or 0.
::Window XWindowOf(HWND owner)
{
    SDL_Window* window = SdlWindowOf(owner);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

const int QuitSignals[] = {SIGINT, SIGTERM};
// The first quit signal since the watch began, set by the handler on whichever thread takes it; 0 for none.
volatile std::sig_atomic_t quitSignal = 0;
// The handler's way to wake the main loop: it may do no more than write a byte.
int wakePipe[2] = {-1, -1};

void OnQuitSignal(int which)
{
    if (!quitSignal)
        quitSignal = which;
    const int saved = errno;
    // A full pipe has a wake-up pending already.
    (void)!write(wakePipe[1], "q", 1);
    errno = saved;
}
} // namespace

// The runs being watched, innermost last, and the handlers the signals had before.
struct QuitWatchState
{
    std::vector<QuitWatch*> runs;
    struct sigaction previous[2];
    bool replaced[2] = {false, false};
    guint wakeSource = 0;
    guint cancelSource = 0;

    static QuitWatchState& Get()
    {
        static QuitWatchState* state = new QuitWatchState;
        return *state;
    }

    // From an idle source of the main loop, not from the signal's wake-up itself: a cancel may open a box
    // of its own, whose run must be woken and cancelled in turn.
    static gboolean CancelInnermost(gpointer)
    {
        QuitWatchState& state = Get();
        state.cancelSource = 0;
        if (quitSignal && !state.runs.empty() && !state.runs.back()->cancelled_)
        {
            QuitWatch* innermost = state.runs.back();
            innermost->cancelled_ = true;
            innermost->cancel_();
        }
        return G_SOURCE_REMOVE;
    }

    void ScheduleCancel()
    {
        if (!cancelSource)
            cancelSource = g_idle_add(CancelInnermost, nullptr);
    }

    static gboolean OnWake(gint fd, GIOCondition, gpointer)
    {
        char bytes[16];
        while (read(fd, bytes, sizeof bytes) > 0)
        {
        }
        Get().ScheduleCancel();
        return G_SOURCE_CONTINUE;
    }

    void Start()
    {
        if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        wakeSource = g_unix_fd_add(wakePipe[0], G_IO_IN, OnWake, nullptr);
        for (int i = 0; i < 2; ++i)
        {
            sigaction(QuitSignals[i], nullptr, &previous[i]);
            const bool ignored = !(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN;
            replaced[i] = !ignored;
            if (ignored)
                continue;
            struct sigaction watch = {};
            watch.sa_handler = OnQuitSignal;
            sigemptyset(&watch.sa_mask);
            watch.sa_flags = SA_RESTART;
            sigaction(QuitSignals[i], &watch, nullptr);
        }
    }

    void Stop()
    {
        for (int i = 0; i < 2; ++i)
            if (replaced[i])
                sigaction(QuitSignals[i], &previous[i], nullptr);
        replaced[0] = replaced[1] = false;
        if (wakeSource)
            g_source_remove(wakeSource);
        if (cancelSource)
            g_source_remove(cancelSource);
        wakeSource = cancelSource = 0;
        if (wakePipe[0] >= 0)
        {
            char bytes[16];
            while (read(wakePipe[0], bytes, sizeof bytes) > 0)
            {
            }
        }
        // The request goes on to the handler it was meant for.
        const int which = quitSignal;
        quitSignal = 0;
        if (which)
            raise(which);
    }
};

QuitWatch::QuitWatch(std::function<void()> cancel) : cancel_(std::move(cancel))
{
    QuitWatchState& state = QuitWatchState::Get();
    if (state.runs.empty())
        state.Start();
    state.runs.push_back(this);
    if (quitSignal)
        state.ScheduleCancel();
}

QuitWatch::~QuitWatch()
{
    QuitWatchState& state = QuitWatchState::Get();
    state.runs.erase(std::find(state.runs.begin(), state.runs.end(), this));
    if (state.runs.empty())
        state.Stop();
    else if (quitSignal)
        state.ScheduleCancel();
}

bool StartGtk(const char* caller)
{
    static int state = 0;
    if (state == 0)
    {
        // The engine reads and writes numbers with "%f": the C locale must stay as it is.
        gtk_disable_setlocale();
        gdk_set_allowed_backends("x11");
        // Without a session bus GSettings would try dconf and complain.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            setenv("GSETTINGS_BACKEND", "memory", 0);
        // gtk_init would end the process without a display.
        state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
        if (state < 0 && caller)
            std::fprintf(stderr, "%s: no display for dialogs (GTK could not open one)\n", caller);
    }
    return state > 0;
}

bool HasWindowManager()
{
    GdkScreen* screen = gdk_screen_get_default();
    return screen && GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
}

void FocusWhenMapped(GtkWidget* window)
{
    g_signal_connect(window, "map-event", G_CALLBACK(FocusOnMap), nullptr);
}

void ReturnFocus(HWND owner)
{
    if (!owner || HasWindowManager())
        return;
    if (GtkWindow* dialog = GtkWindowOfDialog(owner))
    {
        if (gtk_widget_get_mapped(GTK_WIDGET(dialog)))
            FocusOnMap(GTK_WIDGET(dialog), nullptr, nullptr);
        return;
    }
    ::Window xWindow = XWindowOf(owner);
    GdkDisplay* display = gdk_display_get_default();
    if (!xWindow || !display || !GDK_IS_X11_DISPLAY(display))
        return;
    Display* xDisplay = gdk_x11_display_get_xdisplay(display);
    gdk_x11_display_error_trap_push(display);
    XSetInputFocus(xDisplay, xWindow, RevertToParent, CurrentTime);
    // No GTK loop may follow to send it.
    XFlush(xDisplay);
    gdk_x11_display_error_trap_pop_ignored(display);
}

void SetOwner(GtkWindow* window, HWND owner)
{
    if (!owner)
        return;
    if (GtkWindow* dialog = GtkWindowOfDialog(owner))
    {
        gtk_window_set_transient_for(window, dialog);
        return;
    }
    ::Window xWindow = XWindowOf(owner);
    if (!xWindow)
        return;
    gtk_widget_realize(GTK_WIDGET(window));
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow))
        return;
    GdkDisplay* display = gdk_window_get_display(gdkWindow);
    gdk_x11_display_error_trap_push(display);
    XSetTransientForHint(gdk_x11_display_get_xdisplay(display), gdk_x11_window_get_xid(gdkWindow), xWindow);
    gdk_x11_display_error_trap_pop_ignored(display);
}

void FlushGtk()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
}

bool TestScriptActive()
{
    return Script().active;
}

bool NextTestStep(std::string& step)
{
    TestScript& script = Script();
    if (script.steps.empty())
        return false;
    step = script.steps.front();
    script.steps.pop_front();
    return true;
}

void FailTestScript(const std::string& why)
{
    std::fprintf(stderr, "KORVAN_TEST_UI: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(3);
}

void SetSaveAnswer(const std::string& path, bool cancel)
{
    TestScript& script = Script();
    script.saveAnswered = true;
    script.savePath = path;
    script.saveCancel = cancel;
}

bool TakeSaveAnswer(std::string& path, bool& cancel)
{
    TestScript& script = Script();
    if (!script.saveAnswered)
        return false;
    script.saveAnswered = false;
    path = script.savePath;
    cancel = script.saveCancel;
    return true;
}
} // namespace compat
