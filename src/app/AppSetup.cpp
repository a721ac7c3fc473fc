#include "app/AppSetup.h"

#include "platform/qt/QtTranslations.h"
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QLocale>

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("memberpos"));
    // No application display name: the window system would append it to
    // every window's title. The windows carry the program's titles themselves.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtTranslations();
    // Chinese dates, month names and numbers in Qt's own dialogs (the file
    // chooser's columns), also where the system's locale is C or English.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    UseProgramFont();
}
