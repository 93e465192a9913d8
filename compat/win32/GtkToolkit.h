// What the dialogs, message boxes and the file chooser share on GTK 3: starting GTK, the keyboard focus
// where no window manager gives it, ownership between windows, and the test script of KORVAN_TEST_UI.
#pragma once

#include "compat/win32/windef.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace compat
{
// Starts GTK once, on X11. False without a display; the first failure writes a line naming the caller
// (unless null) to stderr.
bool StartGtk(const char* caller);

// Whether a window manager runs (one that activates windows); without one the stand-in gives the
// keyboard focus itself.
bool HasWindowManager();
// Gives the window the keyboard focus each time it is mapped, when no window manager does.
void FocusWhenMapped(GtkWidget* window);
// Gives the keyboard focus back to an owner (a dialog or a window of CreateWindowExA) when a box closes.
void ReturnFocus(HWND owner);
// Makes the GTK window transient for its owner: a dialog or a window of CreateWindowExA.
void SetOwner(GtkWindow* window, HWND owner);
// Handles GTK's pending events, so that a destroyed window is gone from the screen.
void FlushGtk();

// Covers one run of a dialog, a message box or the file chooser: while any runs, SIGINT and SIGTERM are a
// request to quit. The innermost run ends as its Cancel would, then each around it in turn; once the last
// has ended, the signal goes on to whatever handled it before (SDL's quit handlers, or the default
// action). Signals ignored before stay ignored. Main thread only.
class QuitWatch
{
public:
    // cancel ends the covered run as Cancel would; it is called from the main loop.
    explicit QuitWatch(std::function<void()> cancel);
    ~QuitWatch();
    QuitWatch(const QuitWatch&) = delete;
    QuitWatch& operator=(const QuitWatch&) = delete;

private:
    friend struct QuitWatchState;
    std::function<void()> cancel_;
    bool cancelled_ = false;
};

// The GTK window of a dialog handle, or null.
GtkWindow* GtkWindowOfDialog(HWND dialog);

// The test script (KORVAN_TEST_UI, unless empty): steps split at ';', read once. Boxes are not shown while
// one is set.
bool TestScriptActive();
// Takes the next step; false when none is left.
bool NextTestStep(std::string& step);
// Ends the process with a failure code after a line on stderr.
[[noreturn]] void FailTestScript(const std::string& why);
// The answer of a "save" step for the next save dialog.
void SetSaveAnswer(const std::string& path, bool cancel);
// False when no "save" step came before the save dialog.
bool TakeSaveAnswer(std::string& path, bool& cancel);
} // namespace compat
