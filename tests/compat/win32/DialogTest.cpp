// Dialogs and boxes where no display exists: the dialog fails after a line on stderr, a message box
// writes its caption and text there and answers with its default button, the save dialog fails, and a
// template that is not among the executable's resources is refused.
#include "compat/win32/ModuleResources.h"
#include "compat/win32/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Drives the dialog and message box calls with both display variables removed and compares their
// answers with what they leave on stderr or as an error code. The fixture registers a table
// holding one template, so two failures can be told apart: id 100 is there and fails for want of a
// display, while id 101 is not in the table. The procedure given to the calls reports a test
// failure if it runs at all.
INT_PTR CALLBACK NeverCalled(HWND, UINT, WPARAM, LPARAM)
{
    ADD_FAILURE() << "the procedure ran without a dialog";
    return FALSE;
}

const compat::DialogControl Controls[] = {
    {compat::DialogControlDefaultButton, IDOK, "OK", 10, 10, 50, 14, WS_TABSTOP}};
const compat::DialogTemplate Dialogs[] = {{100, "No display", "MS Shell Dlg", 8, 100, 40, Controls, 1}};
const compat::ModuleResources Resources = {Dialogs, 1, nullptr, 0, nullptr, 0};

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTK can open a display through either variable, so both have to go.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        compat::SetModuleResources(&Resources);
    }
};

TEST_F(DialogTest, WithoutADisplayTheDialogFailsAfterALineOnStderr)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), nullptr, NeverCalled, 0));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("DialogBoxParamA")) << said;
    // back() on an empty string is undefined, so an empty capture is compared as 0 and fails here.
    EXPECT_EQ('\n', said.empty() ? 0 : said.back());
}

TEST_F(DialogTest, WithoutADisplayABoxWritesCaptionAndTextToStderrAndAnswersItsDefault)
{
    // MB_OKCANCEL alone answers IDOK, and MB_DEFBUTTON2 moves the answer to IDCANCEL. A null
    // caption is written as "Error".
    struct Case
    {
        UINT type;
        const char* caption;
        int answer;
        const char* said;
    } cases[] = {
        {MB_OK | MB_ICONERROR, "Korvan Exception", IDOK, "Korvan Exception: the text\n"},
        {MB_OKCANCEL, "Question", IDOK, "Question: the text\n"},
        {MB_OKCANCEL | MB_DEFBUTTON2, "Question", IDCANCEL, "Question: the text\n"},
        {MB_YESNO, nullptr, IDYES, "Error: the text\n"},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.answer, MessageBoxA(nullptr, "the text", c.caption, c.type));
        EXPECT_EQ(c.said, testing::internal::GetCapturedStderr());
    }
}

TEST_F(DialogTest, WithoutADisplayTheSaveDialogFailsAndOnlyOurTemplatesExist)
{
    char path[MAX_PATH] = "music.ogg";
    OPENFILENAMEA save = {};
    save.lStructSize = sizeof save;
    save.lpstrFile = path;
    save.nMaxFile = sizeof path;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetSaveFileNameA(&save));
    // Ends the capture so that stderr works again; the text is not compared here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(CDERR_INITIALIZATION, CommDlgExtendedError());
    // The failed call must leave the caller's file name as it was.
    EXPECT_STREQ("music.ogg", path);

    EXPECT_EQ(-1, DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr, NeverCalled, 0));
    EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    EXPECT_EQ(-1, DialogBoxParamA(nullptr, MAKEINTRESOURCEA(100), nullptr, NeverCalled, 0));
    EXPECT_EQ(nullptr, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)));
}
} // namespace
