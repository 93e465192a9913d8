// The launcher's title picture and the program's icon, drawn at build time (make-launcher-pictures): red,
// green, blue and alpha per pixel, rows from the top.
#pragma once

extern const int LauncherTitleWidth, LauncherTitleHeight;
extern const unsigned char LauncherTitlePixels[];
extern const int LauncherIconWidth, LauncherIconHeight;
extern const unsigned char LauncherIconPixels[];
