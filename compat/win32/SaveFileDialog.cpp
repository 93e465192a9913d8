// GetSaveFileNameA as a GTK file chooser: title, filters matched without regard to case, the proposed
// name, the overwrite prompt; the answer of a "save" step while the test script runs.
#include "compat/win32/GtkToolkit.h"
#include "compat/win32/commdlg.h"
#include "compat/win32/winuser.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Why the last GetSaveFileNameA failed, read by CommDlgExtendedError. Each call sets it to 0
// first, so FALSE with 0 here means that no file was chosen, not that something went wrong.
DWORD lastError = 0;

struct Filter
{
    std::string name;
    std::vector<std::string> patterns;
};

// The list is a run of string pairs, name then patterns, ended by an empty name.
// "Text\0*.txt;*.log\0\0" becomes one filter "Text" with the patterns "*.txt" and "*.log"; a null
// list gives no filters.
std::vector<Filter> FiltersOf(LPCSTR list)
{
    std::vector<Filter> filters;
    while (list && *list)
    {
        Filter filter;
        filter.name = list;
        list += filter.name.size() + 1;
        std::string patterns = list;
        list += patterns.size() + 1;
        size_t start = 0;
        // The last piece has no semicolon after it, so its end is the string's length and the next
        // start lies one beyond it, which stops the loop. "*.a;*.b" is cut at 0-3 and 4-7, then
        // start is 8 with a size of 7. Empty pieces are dropped.
        while (start <= patterns.size())
        {
            size_t end = patterns.find(';', start);
            if (end == std::string::npos)
                end = patterns.size();
            if (end > start)
                filter.patterns.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        filters.push_back(filter);
        // The empty string just passed may have been the list's own terminator, as in "Text\0\0";
        // reading another name would run past the end. The filter stays, but matches nothing.
        if (patterns.empty())
            break;
    }
    return filters;
}

// GTK calls this for the files it lists. One matching pattern is enough, and "*.txt" accepts
// "A.TXT".
gboolean MatchesFilter(const GtkFileFilterInfo* info, gpointer data)
{
    const Filter* filter = static_cast<const Filter*>(data);
    const char* name = info->display_name;
    if (!name)
        return FALSE;
    for (const std::string& pattern : filter->patterns)
        if (fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0)
            return TRUE;
    return FALSE;
}

// The chooser asks for more room than a small screen has: it is fitted once it is mapped.
gboolean FitToScreen(GtkWidget* widget, GdkEvent*, gpointer)
{
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(widget));
    // Stays all zero when no monitor is found, and the width test below then leaves the chooser as
    // it is.
    GdkRectangle area = {0, 0, 0, 0};
    if (monitor)
        gdk_monitor_get_workarea(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    if (area.width > 0 && (width > area.width || height > area.height))
    {
        gtk_window_resize(GTK_WINDOW(widget), std::min(width, area.width), std::min(height, area.height));
        gtk_window_move(GTK_WINDOW(widget), area.x, area.y);
    }
    // FALSE lets the event go on to other handlers.
    return FALSE;
}

// Hands the path and the offsets of its parts to the caller. "/tmp/a.txt" gives nFileOffset 5 and
// nFileExtension 7. A path that does not fit leaves both offsets untouched.
BOOL Answer(LPOPENFILENAMEA parameters, const std::string& path)
{
    if (path.size() + 1 > parameters->nMaxFile)
    {
        lastError = FNERR_BUFFERTOOSMALL;
        // Windows puts the size needed into the first two bytes.
        if (parameters->nMaxFile >= 2)
        {
            // The size counts the terminating null and goes in low byte first: a path of 299
            // characters needs 300 bytes, stored as 44 and 1.
            parameters->lpstrFile[0] = (char)((path.size() + 1) & 0xff);
            parameters->lpstrFile[1] = (char)(((path.size() + 1) >> 8) & 0xff);
        }
        return FALSE;
    }
    std::memcpy(parameters->lpstrFile, path.c_str(), path.size() + 1);
    const size_t slash = path.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    parameters->nFileOffset = (WORD)name;
    // A dot before the name belongs to a folder. In "/a.b/c" the dot is at 2 and the name at 5, so
    // the extension offset is 6, the terminating null.
    parameters->nFileExtension = (WORD)(dot == std::string::npos || dot < name ? path.size() : dot + 1);
    return TRUE;
}
} // namespace

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA parameters)
{
    lastError = 0;
    if (!parameters || !parameters->lpstrFile || parameters->nMaxFile == 0)
    {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Asked before GTK is started, so a scripted run opens no chooser. Its answer goes through
    // Answer too and meets the same buffer check.
    if (compat::TestScriptActive())
    {
        std::string path;
        bool cancel = false;
        if (!compat::TakeSaveAnswer(path, cancel))
            compat::FailTestScript("a save dialog opened without a \"save\" step before it");
        return cancel ? FALSE : Answer(parameters, path);
    }
    if (!compat::StartGtk("GetSaveFileNameA"))
    {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }

    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        parameters->lpstrTitle ? parameters->lpstrTitle : "Save As", nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
        "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(files, (parameters->Flags & OFN_OVERWRITEPROMPT) != 0);
    gtk_file_chooser_set_local_only(files, TRUE);

    // The filter callbacks keep pointers to these elements, so the vector must be complete before
    // the loop, must not change after it and must outlive the chooser.
    std::vector<Filter> filters = FiltersOf(parameters->lpstrFilter);
    for (size_t i = 0; i < filters.size(); ++i)
    {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, filters[i].name.c_str());
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, MatchesFilter, &filters[i], nullptr);
        gtk_file_chooser_add_filter(files, filter);
        // nFilterIndex counts from 1, and 0 is taken as 1. An index beyond the list selects no
        // filter here.
        if (i + 1 == (parameters->nFilterIndex ? parameters->nFilterIndex : 1))
            gtk_file_chooser_set_filter(files, filter);
    }

    // The length is bounded by the buffer, in case the caller's text has no null within it.
    std::string proposed(parameters->lpstrFile, strnlen(parameters->lpstrFile, parameters->nMaxFile));
    // Both branches yield memory of GLib's, so one g_free serves either.
    gchar* folder = parameters->lpstrInitialDir ? g_strdup(parameters->lpstrInitialDir) : g_get_current_dir();
    // A proposal with a slash brings its own folder, and the initial directory is then not used.
    if (proposed.find('/') != std::string::npos)
        gtk_file_chooser_set_filename(files, proposed.c_str());
    else
    {
        gtk_file_chooser_set_current_folder(files, folder);
        gtk_file_chooser_set_current_name(files, proposed.c_str());
    }
    g_free(folder);

    compat::SetOwner(GTK_WINDOW(chooser), parameters->hwndOwner);
    compat::FocusWhenMapped(chooser);
    g_signal_connect(chooser, "map-event", G_CALLBACK(FitToScreen), nullptr);

    BOOL result = FALSE;
    int response = GTK_RESPONSE_NONE;
    {
        // A quit request cancels the chooser.
        compat::QuitWatch quit([chooser] { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL); });
        // The watch's callback holds the bare chooser pointer; the inner block ends the watch
        // before the chooser is destroyed.
        response = gtk_dialog_run(GTK_DIALOG(chooser));
    }
    if (response == GTK_RESPONSE_ACCEPT)
    {
        gchar* path = gtk_file_chooser_get_filename(files);
        result = path ? Answer(parameters, path) : FALSE;
        g_free(path);
    }
    gtk_widget_destroy(chooser);
    compat::FlushGtk();
    compat::ReturnFocus(parameters->hwndOwner);
    return result;
}

DWORD WINAPI CommDlgExtendedError()
{
    // Reading does not clear the value; it stands until the next GetSaveFileNameA.
    return lastError;
}
