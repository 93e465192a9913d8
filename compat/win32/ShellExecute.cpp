// ShellExecuteA "open" through GIO's default application for the file. Not xdg-open: without a desktop it
// waits for its child and can take over the caller's terminal.
#include "compat/win32/shellapi.h"
#include "compat/win32/winbase.h"

#include <gio/gio.h>

#include <cstring>
#include <string>

namespace
{
HINSTANCE Result(int code)
{
    return (HINSTANCE)(uintptr_t)code;
}
} // namespace

HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               int show)
{
    if (verb && std::strcmp(verb, "open") != 0)
        return Result(SE_ERR_NOASSOC);
    if (!file || !*file)
        return Result(SE_ERR_FNF);
    std::string path = file;
    if (path[0] != '/' && directory && *directory)
        path = std::string(directory) + "/" + path;
    // Relative paths are taken from the working directory; the application gets the absolute one.
    GFile* target = g_file_new_for_path(path.c_str());
    if (!g_file_query_exists(target, nullptr))
    {
        g_object_unref(target);
        return Result(SE_ERR_FNF);
    }
    GAppInfo* application = g_file_query_default_handler(target, nullptr, nullptr);
    if (!application)
    {
        g_object_unref(target);
        return Result(SE_ERR_NOASSOC);
    }
    GList* files = g_list_append(nullptr, target);
    const gboolean launched = g_app_info_launch(application, files, nullptr, nullptr);
    g_list_free(files);
    g_object_unref(application);
    g_object_unref(target);
    return Result(launched ? 42 : SE_ERR_NOASSOC);
}
