#pragma once

#include <QSize>

class QWidget;

// The program's font and the screen's room, which the windows' widths
// depend on.

// Makes the program's font the application's: a Chinese sans-serif
// (WenQuanYi Micro Hei, else Noto Sans CJK SC) at 10 points where one is
// installed. The grids measure their columns in it.
void UseProgramFont();

// The size `wanted`, made no larger than the free area of the screen `form`
// is on less a window frame (a 1180 pixel wide window on a 1024x768
// screen), but never below what the form's layout needs.
QSize ScreenFitted(const QWidget *form, const QSize &wanted);
