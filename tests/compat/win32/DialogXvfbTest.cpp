// Dialogs on GTK in a real X server: a template of every control kind built at its dialog-unit
// rectangles, the procedure's messages under real X input from a thread of its own (Down and Return in a
// drop-down list, clicks on enabled and disabled check boxes, Escape, the window manager's close request),
// the icon set with WM_SETICON, quiet changes by the program, an exception from the procedure, the
// drop-down arrow's size in pixels, and quit signals while a dialog or a box over it runs.
#include "compat/win32/GtkToolkit.h"
#include "compat/win32/ModuleResources.h"
#include "compat/win32/windows.h"
#include "tests/compat/win32/WindowFixture.h"
#include "tests/compat/win32/XTestInput.h"

#include <X11/Xutil.h>

#include <glib.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Runs modal dialogs built from one template and checks them from both sides, the procedure's
// messages and the X window. Run passes a Session through the dialog's init parameter; Procedure
// records messages in it and calls the hooks a test has set. The init hook can start an input
// thread, which drives the window over its own X connection while the dialog's loop blocks the
// test's thread. Run then removes its guard timer and joins that thread, so the test reads the
// session only when nobody else writes it. A derived fixture adds counting signal handlers around
// the dialog.
const int ComboId = 10, CheckId = 11, DisabledCheckId = 12, OtherButtonId = 3;
// The template starts with another caption and Procedure sets this one on WM_INITDIALOG. The input
// thread finds the window by it, so a caption that never reached the X server would fail the tests
// with input.
const char* const Title = "Dialog Under Test";

// 2 x 2 picture and 4 x 4 icon of known pixels.
const BYTE PicturePixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
// SetUpTestSuite fills these 16 pixels of 4 bytes before a dialog loads the icon; the resource
// table points straight at this array.
BYTE IconPixels[4 * 4 * 4];

// Tests pick their click points by index: 3 is the enabled box, 4 the disabled one and 5 the
// "Other" button, so inserting a control before them shifts the clicks. The list is the first
// control with WS_TABSTOP, and the test that presses Down relies on it having the focus from the
// start.
const compat::DialogControl Controls[] = {
    {compat::DialogControlPicture, -1, "#7", 7, 7, 100, 40, 0},
    {compat::DialogControlGroupBox, -1, "Group", 7, 50, 200, 100, 0},
    {compat::DialogControlDropDownList, ComboId, "", 17, 62, 120, 80, WS_TABSTOP},
    {compat::DialogControlCheckBox, CheckId, "Enabled box", 17, 90, 60, 10, WS_TABSTOP},
    {compat::DialogControlCheckBox, DisabledCheckId, "Disabled box", 90, 90, 60, 10,
     WS_TABSTOP | WS_DISABLED},
    {compat::DialogControlPushButton, OtherButtonId, "Other", 214, 60, 77, 14, WS_TABSTOP},
    {compat::DialogControlDefaultButton, IDOK, "OK", 214, 191, 95, 23, WS_TABSTOP},
    {compat::DialogControlPushButton, IDCANCEL, "Cancel", 214, 216, 95, 23, WS_TABSTOP},
    {compat::DialogControlText, -1, "A line of text", 7, 233, 145, 8, WS_DISABLED},
};
const compat::DialogTemplate Dialogs[] = {
    {100, "PLACEHOLDER", "MS Shell Dlg", 8, 317, 246, Controls, sizeof Controls / sizeof Controls[0]}};
const compat::ResourcePicture Bitmaps[] = {{7, 2, 2, PicturePixels}};
const compat::ResourcePicture Icons[] = {{1, 4, 4, IconPixels}};
const compat::ModuleResources Resources = {Dialogs, 1, Bitmaps, 1, Icons, 1};

// The low and high words of wParam are stored for whatever message arrives, but they are a control
// id and a notification code only for WM_COMMAND.
struct Message
{
    UINT message;
    int id;
    int code;
};

// What the procedure saw, and what the test does on WM_INITDIALOG and on each command.
struct Session
{
    // Set on WM_INITDIALOG before the init hook runs, because the hooks and the guard end the
    // dialog through it.
    HWND dialog = nullptr;
    std::vector<Message> seen;
    std::function<void(Session&)> init;
    // Once set, it replaces the default closing on OK and Cancel, so it has to call EndDialog
    // itself.
    std::function<void(Session&, int id, int code)> command;
    std::function<void(Session&)> close = [](Session& s) { EndDialog(s.dialog, 0); };
    // Has to be joined before the session goes: destroying a joinable std::thread terminates the
    // process.
    std::thread input;
    // The GLib source id of the time limit, or 0 once that source has run and removed itself.
    guint guard = 0;
    // Written by the input thread after inputProblem and read by Run after the join.
    std::atomic<bool> inputFailed{false};
    std::string inputProblem;
    // Neither -2 nor the 99 below is an answer of the calls that fill these fields (CB_ERR is -1,
    // check states are 0 to 2), so a value never read stands out.
    int selectionAtEnd = -2;
    UINT checkAtEnd = 99, disabledAtEnd = 99;
};

// Records each message before acting on it, so a hook that throws or ends the dialog still leaves
// its message in the list.
INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The session comes with WM_INITDIALOG; the dialogs of these tests run one at a time.
    static Session* current = nullptr;
    if (message == WM_INITDIALOG)
        current = reinterpret_cast<Session*>(lParam);
    // WM_INITDIALOG has to be the first message of a dialog: an earlier one would meet a null
    // pointer or the previous test's session.
    Session& s = *current;
    s.seen.push_back({message, LOWORD(wParam), HIWORD(wParam)});
    switch (message)
    {
    case WM_INITDIALOG:
        s.dialog = dialog;
        SetWindowTextA(dialog, Title);
        SendMessageA(dialog, WM_SETICON, ICON_BIG,
                     (LPARAM)LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)));
        for (const char* line : {"first", "second", "third"})
            SendDlgItemMessageA(dialog, ComboId, CB_ADDSTRING, 0, (LPARAM)line);
        SendDlgItemMessageA(dialog, ComboId, CB_SETCURSEL, 0, 0);
        // The disabled box starts checked, so a click that wrongly toggled it would show as
        // unchecked at the end.
        CheckDlgButton(dialog, DisabledCheckId, BST_CHECKED);
        if (s.init)
            s.init(s);
        return TRUE;
    case WM_COMMAND:
        // The states are read while the controls still exist; once DialogBoxParamA has returned,
        // the test could no longer ask for them.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        {
            s.selectionAtEnd = (int)SendDlgItemMessageA(dialog, ComboId, CB_GETCURSEL, 0, 0);
            s.checkAtEnd = IsDlgButtonChecked(dialog, CheckId);
            s.disabledAtEnd = IsDlgButtonChecked(dialog, DisabledCheckId);
        }
        if (s.command)
            s.command(s, LOWORD(wParam), HIWORD(wParam));
        else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        s.close(s);
        return TRUE;
    default:
        return FALSE;
    }
}

class DialogXvfbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (int i = 0; i < 16; ++i)
        {
            // Red rises by 16 with each pixel, up to 240, so a shifted or flipped icon shows.
            // Pixel 3 becomes 0x30, 0x40, 0x80, 0xff, which the icon test expects as ARGB
            // 0xff304080.
            IconPixels[i * 4 + 0] = (BYTE)(i * 16);
            IconPixels[i * 4 + 1] = 0x40;
            IconPixels[i * 4 + 2] = 0x80;
            IconPixels[i * 4 + 3] = 0xff;
        }
        compat::SetModuleResources(&Resources);
    }

    // Runs the dialog; a guard ends it should the input never come.
    INT_PTR Run(Session& session)
    {
        // The timer fires inside the dialog's own loop, on the same thread, so it may call
        // EndDialog directly. The result -99 matches no test's expectation.
        session.guard = g_timeout_add_seconds(
            30,
            [](gpointer data) -> gboolean
            {
                Session* s = static_cast<Session*>(data);
                ADD_FAILURE() << "the dialog was still open after 30 seconds";
                // Returning G_SOURCE_REMOVE destroys the source, so the id is cleared to keep Run
                // from removing it a second time.
                s->guard = 0;
                EndDialog(s->dialog, -99);
                return G_SOURCE_REMOVE;
            },
            &session);
        INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), nullptr, Procedure,
                                         (LPARAM)&session);
        if (session.guard)
            g_source_remove(session.guard);
        // The join comes before the check below, since the thread writes the flag and the text
        // that it reads.
        if (session.input.joinable())
            session.input.join();
        EXPECT_FALSE(session.inputFailed) << session.inputProblem;
        return result;
    }

    // Starts the input thread once the dialog exists: it finds the window, waits for the focus and acts.
    static void StartInput(Session& session, std::function<void(testing_xinput::XTestInput&)> act)
    {
        // The function is copied because the thread outlives this call. The session is held by
        // reference and must live until the join.
        session.input = std::thread(
            [&session, act]
            {
                testing_xinput::XTestInput x;
                testing::AssertionResult found = x.AttachToTopLevel(Title);
                // Keys go to the window with the focus, so acting earlier could send them
                // elsewhere.
                if (found)
                    found = x.WaitForFocus();
                if (!found)
                {
                    // The reason is only stored here; Run reports it on the test's thread. The
                    // dialog stays open meanwhile, until the guard ends it.
                    session.inputProblem = found.message();
                    session.inputFailed = true;
                    return;
                }
                act(x);
                // Lets the server take the queued input before the connection goes out of scope.
                x.Sync();
            });
    }

    static int Commands(const Session& session, int id, int code)
    {
        int count = 0;
        for (const Message& m : session.seen)
            count += m.message == WM_COMMAND && m.id == id && m.code == code;
        return count;
    }

    // The centre of a control in the dialog's pixels.
    static POINT CentreOf(HWND dialog, const compat::DialogControl& control)
    {
        // The template holds a position and a size, while MapDialogRect wants edges. With base
        // units 7 x 14 the enabled box {17, 90, 77, 100} becomes {30, 158, 135, 175}, whose centre
        // is (82, 166).
        RECT rect = {control.x, control.y, control.x + control.width, control.y + control.height};
        MapDialogRect(dialog, &rect);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
};

TEST_F(DialogXvfbTest, DialogUnitsComeFromTheFontAndTheProgramsOwnChangesNotifyNothing)
{
    Session session;
    RECT whole = {0, 0, 317, 246};
    session.init = [&whole](Session& s)
    {
        MapDialogRect(s.dialog, &whole);
        // Ends before it is shown: the loop never runs.
        EndDialog(s.dialog, 5);
        // A change after EndDialog must be as quiet as one before it; a CBN_SELCHANGE would raise
        // the message count checked below.
        SendDlgItemMessageA(s.dialog, ComboId, CB_SETCURSEL, 2, 0);
    };
    EXPECT_EQ(5, Run(session));
    // "MS Shell Dlg" at 8 points resolves to DejaVu Sans: base units 7 x 14.
    EXPECT_EQ(555, whole.right);
    // Horizontal units are quarters and vertical ones eighths of the base unit, rounded to the
    // nearest pixel: 317 * 7 / 4 = 554.75 gives 555, and 246 * 14 / 8 = 430.5 gives 431.
    EXPECT_EQ(431, whole.bottom);
    // CB_SETCURSEL and CheckDlgButton sent no WM_COMMAND, and nothing followed EndDialog.
    ASSERT_EQ(1u, session.seen.size());
    EXPECT_EQ(WM_INITDIALOG, session.seen[0].message);
    // The C locale stays as the engine needs it for its numbers.
    EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
}

// The dark pixels of what GTK draws into a part of the dialog: their bounding box.
struct Extent
{
    // The box starts inside out, so the first dark pixel sets all four edges and an area without
    // one measures 0 x 0. Right and bottom are inclusive, hence the + 1 in the sizes.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int Width() const { return right < left ? 0 : right - left + 1; }
    int Height() const { return bottom < top ? 0 : bottom - top + 1; }
};

// Draws the whole window into a picture in memory and scans only the given area, in window pixels
// with right and bottom exclusive.
Extent DarkPixels(GtkWidget* window, const RECT& area)
{
    GtkAllocation size;
    gtk_widget_get_allocation(window, &size);
    // A new surface is all zero, which is black, so the window has to paint its background or the
    // bare parts would count as dark.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    cairo_t* cairo = cairo_create(surface);
    gtk_widget_draw(window, cairo);
    cairo_destroy(cairo);
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Extent extent;
    // The area is clipped to the picture, so one reaching past the window reads nothing outside
    // the buffer.
    for (int y = std::max(0, (int)area.top); y < std::min(size.height, (int)area.bottom); ++y)
        for (int x = std::max(0, (int)area.left); x < std::min(size.width, (int)area.right); ++x)
        {
            // RGB24 uses 4 bytes a pixel, and rows are stride bytes apart. All three colours must
            // be below 128, which leaves out coloured pixels and the pale edges of smoothed
            // shapes.
            const unsigned char* p = pixels + y * stride + 4 * x;
            if (p[0] < 128 && p[1] < 128 && p[2] < 128)
            {
                extent.left = std::min(extent.left, x);
                extent.right = std::max(extent.right, x);
                extent.top = std::min(extent.top, y);
                extent.bottom = std::max(extent.bottom, y);
            }
        }
    cairo_surface_destroy(surface);
    return extent;
}

TEST_F(DialogXvfbTest, TheDropDownListsArrowIsDrawnAtTheThemesIconSize)
{
    // Once the dialog has been drawn on the screen, it is drawn once more into a picture.
    struct Measure
    {
        Session* session = nullptr;
        bool scheduled = false;
        Extent arrow;
    } measure;
    Session session;
    measure.session = &session;
    session.init = [&measure](Session& s)
    {
        // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can
        // cast.
        auto drawn = +[](GtkWidget*, cairo_t*, gpointer data) -> gboolean
        {
            Measure* m = static_cast<Measure*>(data);
            // The signal comes with every drawing, also with the one DarkPixels makes, so only the
            // first may schedule the measurement. It waits for an idle call so as not to draw the
            // window from within its own drawing.
            if (!std::exchange(m->scheduled, true))
                g_idle_add(
                    [](gpointer data) -> gboolean
                    {
                        Measure* m = static_cast<Measure*>(data);
                        HWND dialog = m->session->dialog;
                        // The right half of the closed box holds the arrow and nothing else dark.
                        RECT box = {17 + 60, 62, 17 + 120, 62 + 14};
                        // The template's height of 80 counts the opened list, so 14 units stand
                        // for the closed box. Units 77 to 137 across become pixels 135 to 240 at a
                        // base width of 7.
                        MapDialogRect(dialog, &box);
                        m->arrow = DarkPixels(GTK_WIDGET(compat::GtkWindowOfDialog(dialog)), box);
                        EndDialog(dialog, IDOK);
                        return G_SOURCE_REMOVE;
                    },
                    m);
            // FALSE lets the drawing carry on to other handlers.
            return FALSE;
        };
        g_signal_connect_after(compat::GtkWindowOfDialog(s.dialog), "draw", G_CALLBACK(drawn), &measure);
    };
    EXPECT_EQ(IDOK, Run(session));
    // The theme draws the arrow as a symbolic icon of the menu size, whose glyph spans half its width
    // or more.
    int iconWidth = 0, iconHeight = 0;
    ASSERT_TRUE(gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &iconWidth, &iconHeight));
    const Extent& arrow = measure.arrow;
    // For a 16 pixel menu icon the arrow must be 8 to 16 pixels wide and at least 4 high. If
    // nothing dark was found the width is 0 and this fails.
    EXPECT_GE(arrow.Width(), iconWidth / 2) << arrow.Width() << " x " << arrow.Height();
    EXPECT_GE(arrow.Height(), iconHeight / 4) << arrow.Width() << " x " << arrow.Height();
    EXPECT_LE(arrow.Width(), iconWidth);
}

TEST_F(DialogXvfbTest, DownInTheDropDownListSelectsTheNextLineAndReturnThereIsOk)
{
    Session session;
    session.init = [](Session& s)
    {
        StartInput(s,
                   [](testing_xinput::XTestInput& x)
                   {
                       x.Tap(XK_Down);
                       x.Tap(XK_Return);
                   });
    };
    EXPECT_EQ(IDOK, Run(session));
    EXPECT_EQ(1, session.selectionAtEnd);
    // The user's change notifies once. The selection Procedure made at the start must not, or the
    // count would be 2.
    EXPECT_EQ(1, Commands(session, ComboId, CBN_SELCHANGE));
    EXPECT_EQ(1, Commands(session, IDOK, BN_CLICKED));
}

TEST_F(DialogXvfbTest, AClickTogglesTheEnabledBoxButNotTheDisabledOne)
{
    Session session;
    session.init = [](Session& s)
    {
        // The points are worked out on the dialog's thread and copied, so the input thread makes
        // no dialog calls.
        POINT enabled = CentreOf(s.dialog, Controls[3]), disabled = CentreOf(s.dialog, Controls[4]);
        StartInput(s,
                   [enabled, disabled](testing_xinput::XTestInput& x)
                   {
                       x.MoveToWindowPoint(enabled.x, enabled.y);
                       x.Click(1);
                       x.MoveToWindowPoint(disabled.x, disabled.y);
                       x.Click(1);
                       // The focus is on the check box now: Return presses the default button.
                       x.Tap(XK_Return);
                   });
    };
    EXPECT_EQ(IDOK, Run(session));
    EXPECT_EQ(BST_CHECKED, session.checkAtEnd);
    // Still checked as Procedure left it, although the second click landed on it.
    EXPECT_EQ(BST_CHECKED, session.disabledAtEnd);
    EXPECT_EQ(1, Commands(session, CheckId, BN_CLICKED));
    EXPECT_EQ(0, Commands(session, DisabledCheckId, BN_CLICKED));
}

TEST_F(DialogXvfbTest, EscapeSendsCancelAndTheWindowShowsTheIcon)
{
    Session session;
    std::vector<unsigned long> icon;
    session.init = [&icon](Session& s)
    {
        StartInput(s,
                   [&icon](testing_xinput::XTestInput& x)
                   {
                       // Read before Escape, because the property disappears with the window. The
                       // vector is written by the input thread and compared only after Run has
                       // joined it.
                       icon = x.Property("_NET_WM_ICON");
                       x.Tap(XK_Escape);
                   });
    };
    EXPECT_EQ(IDCANCEL, Run(session));
    EXPECT_EQ(1, Commands(session, IDCANCEL, BN_CLICKED));
    // Width, height, then ARGB pixels from the top left.
    ASSERT_GE(icon.size(), 2u + 16u);
    EXPECT_EQ(4u, icon[0]);
    EXPECT_EQ(4u, icon[1]);
    // Xlib hands out 32-bit items as unsigned long, so the mask drops the upper half where that is
    // 64 bits wide. Index 2 + 3 skips width and height and takes the fourth pixel of the top row.
    EXPECT_EQ(0xff304080u, icon[2 + 3] & 0xffffffffu);
}

TEST_F(DialogXvfbTest, TheWindowManagersCloseRequestIsWmClose)
{
    Session session;
    int closes = 0;
    session.close = [&closes](Session& s)
    {
        ++closes;
        EndDialog(s.dialog, 0);
    };
    session.init = [](Session& s) { StartInput(s, [](testing_xinput::XTestInput& x) { x.RequestClose(); }); };
    EXPECT_EQ(0, Run(session));
    EXPECT_EQ(1, closes);
    // Escape arrives as an IDCANCEL command, but a close request must reach the procedure as
    // WM_CLOSE alone.
    EXPECT_EQ(0, Commands(session, IDCANCEL, BN_CLICKED));
}

TEST_F(DialogXvfbTest, AnExceptionFromTheProcedureLeavesDialogBoxParamOnceTheWindowIsGone)
{
    Session session;
    // The hook never ends the dialog, so only the exception can get Run out before the guard does.
    session.command = [](Session& s, int id, int code)
    {
        if (id == IDOK)
            throw std::runtime_error("thrown by the procedure");
    };
    session.init = [](Session& s) { StartInput(s, [](testing_xinput::XTestInput& x) { x.Tap(XK_Return); }); };
    try
    {
        Run(session);
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("thrown by the procedure", e.what());
    }
    // The exception skipped the join in Run, and the thread must be finished before the session is
    // destroyed.
    if (session.input.joinable())
        session.input.join();
    // The window went with the dialog, and GLib's loop was left properly: the next dialog runs.
    testing_xinput::XTestInput probe;
    // The probe only asks whether a window of that title exists, so it opens a display without
    // attaching to a window.
    ASSERT_TRUE(probe.display = XOpenDisplay(nullptr));
    EXPECT_EQ(0u, probe.FindTopLevel(Title));
    Session next;
    next.init = [](Session& s) { StartInput(s, [](testing_xinput::XTestInput& x) { x.Tap(XK_Escape); }); };
    EXPECT_EQ(IDCANCEL, Run(next));
}

TEST_F(DialogXvfbTest, AMessageBoxOwnedByTheDialogAnswersReturnAndGivesTheFocusBack)
{
    Session session;
    int answer = 0;
    // The box runs inside the handling of the button's command, so the answer is stored before the
    // dialog goes on. IDOK is ignored on purpose of the check: a Return that reached the dialog
    // instead of the box would not end it.
    session.command = [&answer](Session& s, int id, int code)
    {
        if (id == OtherButtonId)
            answer = MessageBoxA(s.dialog, "The text", "The caption", MB_ICONINFORMATION);
        else if (id == IDCANCEL)
            EndDialog(s.dialog, IDCANCEL);
    };
    session.init = [](Session& s)
    {
        POINT other = CentreOf(s.dialog, Controls[5]);
        StartInput(s,
                   [other](testing_xinput::XTestInput& x)
                   {
                       x.MoveToWindowPoint(other.x, other.y);
                       x.Click(1);
                       // The box is looked for on a connection of its own: the click must leave this one
                       // first.
                       x.Sync();
                       testing_xinput::XTestInput box;
                       if (!box.AttachToTopLevel("The caption") || !box.WaitForFocus())
                           return;
                       box.Tap(XK_Return);
                       // The Return went out on the box's connection; syncing that one first keeps
                       // it ahead of the requests made on the other.
                       box.Sync();
                       // Back on the dialog, whose Escape ends it.
                       x.WaitForFocus();
                       x.Tap(XK_Escape);
                   });
    };
    EXPECT_EQ(IDCANCEL, Run(session));
    EXPECT_EQ(IDOK, answer);
}
// What had the quit signals before the dialog ran (SDL's handlers in a program): it counts them here.
std::atomic<int> signalsBefore[2];
// The order fixes the indexes used throughout: 0 for SIGINT, 1 for SIGTERM.
const int QuitSignals[] = {SIGINT, SIGTERM};

// Runs as a signal handler, possibly on the input thread, so it does no more than raise an atomic
// counter. The comparison gives the index, 1 for SIGTERM and 0 for SIGINT.
void CountSignal(int which)
{
    ++signalsBefore[which == SIGTERM];
}

// Installs the counting handlers before each test and puts the earlier ones back afterwards, so
// the signals sent here do not kill the test program and its own handling survives.
class QuitSignalXvfbTest : public DialogXvfbTest
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
        {
            // Cleared before the handler is installed, so a signal arriving at once is still
            // counted.
            signalsBefore[i] = 0;
            struct sigaction counting = {};
            counting.sa_handler = CountSignal;
            sigemptyset(&counting.sa_mask);
            sigaction(QuitSignals[i], &counting, &saved[i]);
        }
    }

    // Restores from the saved actions whatever a test has installed meanwhile, such as SIG_IGN.
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i)
            sigaction(QuitSignals[i], &saved[i], nullptr);
    }

    // A null new action makes sigaction only report the current one.
    static void (*HandlerOf(int which))(int)
    {
        struct sigaction now = {};
        sigaction(which, nullptr, &now);
        return now.sa_handler;
    }

    struct sigaction saved[2];
};

TEST_F(QuitSignalXvfbTest, AQuitSignalClosesTheBoxAndTheDialogAsCancelThenGoesToTheHandlerBefore)
{
    struct Case
    {
        int signal;
        bool box;
        bool keepsOpen;
        const char* what;
    } cases[] = {
        {SIGTERM, false, false, "SIGTERM, the dialog"},
        {SIGINT, false, false, "SIGINT, the dialog"},
        {SIGINT, true, false, "SIGINT, a box over the dialog"},
        {SIGTERM, false, true, "SIGTERM, a procedure that keeps the dialog open on IDCANCEL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The counters outlive a case, so without this the second SIGTERM case would read 2.
        signalsBefore[0] = signalsBefore[1] = 0;
        Session session;
        int answer = 0;
        // With keepsOpen the hook does nothing on IDCANCEL, yet Run must still return IDCANCEL:
        // the quit signal ends the dialog even if the procedure does not.
        session.command = [&answer, &c](Session& s, int id, int code)
        {
            if (id == OtherButtonId)
                answer = MessageBoxA(s.dialog, "The text", "The caption", MB_OKCANCEL);
            else if ((id == IDCANCEL && !c.keepsOpen) || id == IDOK)
                EndDialog(s.dialog, id);
        };
        session.init = [&c](Session& s)
        {
            POINT other = CentreOf(s.dialog, Controls[5]);
            StartInput(s,
                       [other, &c](testing_xinput::XTestInput& x)
                       {
                           // The signal may go out only once the box has the focus; sent earlier,
                           // it could close the dialog before the box was open.
                           if (c.box)
                           {
                               x.MoveToWindowPoint(other.x, other.y);
                               x.Click(1);
                               x.Sync();
                               testing_xinput::XTestInput box;
                               if (!box.AttachToTopLevel("The caption") || !box.WaitForFocus())
                                   return;
                           }
                           // The signal is sent to the whole process, so the system may deliver it
                           // on a thread other than the dialog's.
                           kill(getpid(), c.signal);
                       });
        };
        EXPECT_EQ(IDCANCEL, Run(session));
        // One command even with the box open: cancelling the box must not send the dialog a second
        // one.
        EXPECT_EQ(1, Commands(session, IDCANCEL, BN_CLICKED));
        EXPECT_EQ(0, Commands(session, IDOK, BN_CLICKED));
        if (c.box)
        {
            EXPECT_EQ(IDCANCEL, answer);
        }
        // The signal went on once to the handler it had before, which has it again.
        EXPECT_EQ(c.signal == SIGINT ? 1 : 0, signalsBefore[0]);
        EXPECT_EQ(c.signal == SIGTERM ? 1 : 0, signalsBefore[1]);
        EXPECT_EQ(CountSignal, HandlerOf(SIGINT));
        EXPECT_EQ(CountSignal, HandlerOf(SIGTERM));
    }
}

TEST_F(QuitSignalXvfbTest, AnIgnoredSignalStaysIgnored)
{
    // As a shell leaves SIGINT for a program it starts in the background.
    signal(SIGINT, SIG_IGN);
    Session session;
    session.init = [](Session& s)
    {
        StartInput(s,
                   [](testing_xinput::XTestInput& x)
                   {
                       // Had the dialog taken over the ignored signal, it would end as IDCANCEL;
                       // instead it stays open until Return gives IDOK.
                       kill(getpid(), SIGINT);
                       x.Tap(XK_Return);
                   });
    };
    EXPECT_EQ(IDOK, Run(session));
    EXPECT_EQ(0, Commands(session, IDCANCEL, BN_CLICKED));
    EXPECT_EQ(SIG_IGN, HandlerOf(SIGINT));
}

// The owner here is an ordinary window, and MessageBoxA blocks this thread, so a second one finds
// the box and presses the key.
TEST(MessageBoxXvfbTest, ABoxOwnedByAWindowIsTransientForItAndGivesTheFocusBack)
{
    HWND owner = CreateWindowExA(0, testing_window::ClassName(false), "Owner window", WS_OVERLAPPEDWINDOW,
                                 100, 100, 320, 240, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, owner);
    ShowWindow(owner, SW_SHOW);
    testing_xinput::XTestInput x;
    ASSERT_TRUE(x.Attach(owner));
    // The window belongs to this thread, so its messages are pumped while waiting for it to
    // appear.
    ASSERT_TRUE(x.WaitUntilViewable([] { testing_window::Pump(); }));
    // The owner needs the focus first, or there would be nothing for the box to give back.
    x.Focus();

    ::Window transientFor = 0;
    std::string problem;
    std::thread input(
        [&]
        {
            testing_xinput::XTestInput box;
            testing::AssertionResult found = box.AttachToTopLevel("Owned box");
            if (found)
                found = box.WaitForFocus();
            if (!found)
            {
                problem = found.message();
                return;
            }
            // Read while the box is still open, since Return closes it and the hint goes with the
            // window.
            XGetTransientForHint(box.display, box.xWindow, &transientFor);
            box.Tap(XK_Return);
            box.Sync();
        });
    EXPECT_EQ(IDOK, MessageBoxA(owner, "Above its owner", "Owned box", MB_OK | MB_ICONWARNING));
    // The thread writes the locals compared below, so it has to finish first.
    input.join();
    EXPECT_EQ("", problem);
    // Window ids are valid across the server, so values from two connections can be compared.
    EXPECT_EQ(x.xWindow, transientFor);
    EXPECT_TRUE(x.WaitForFocus());
    DestroyWindow(owner);
    // Handles what the destruction left in the queue, so it does not reach a later test.
    testing_window::Pump();
}
} // namespace
