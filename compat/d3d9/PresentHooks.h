// Test hooks on Present, read only inside compat/ (like the dialog script of KORVAN_TEST_UI):
// - KORVAN_TEST_PRESENT_LOG=PATH: each Present writes a line to PATH, the real monotonic time in seconds.
// - KORVAN_TEST_PICTURES=FOLDER:ITEM,ITEM...: the back buffer as an RGB PNG into FOLDER at chosen Presents,
//   an ITEM N (the Nth Present, from 1) as fN.png, an ITEM @T as atT.png (T as written) at the first Present
//   at or after T seconds: of the virtual clock when it runs, else of real time since the first Present.
// A value that does not parse is said on stderr and leaves its hook off.
#pragma once

namespace compat
{
// Called by Present with the back buffer (width x height, row 0 at the top) bound for reading, before
// the window's buffers swap; the virtual clock has not yet moved for this Present.
void RunPresentHooks(int width, int height);
// Reads the variables again at the next Present (for tests of the hooks); closes the log.
void ResetPresentHooks();
} // namespace compat
