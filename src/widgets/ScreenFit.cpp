/*
 * Makes the first installed font family from a short list the application's font, and bounds a
 * wanted window size by the free screen area.
 */
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QWidget>

void UseProgramFont()
{
    // If neither family is installed, the application keeps its default font.
    for (const char *family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            QFont f(QString::fromLatin1(family));
            f.setPointSize(10);
            QApplication::setFont(f);
            return;
        }
    }
}

QSize ScreenFitted(const QWidget *form, const QSize &wanted)
{
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // Room for the window manager's title bar and borders.
    const QSize frame(16, 40);
    const QSize room = screen->availableGeometry().size() - frame;
    // The size is bounded first and expanded last, so the layout's minimum wins over the screen.
    // For example, a 1180x800 wish on a 1024x768 free area gives at most 1008x728.
    return wanted.boundedTo(room).expandedTo(form->minimumSizeHint());
}
