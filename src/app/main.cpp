// memberpos: the membership-card and point-of-sale program.

#include "app/TLoginForm.h"
#include "app/TMain.h"
#include "app/TSplashForm.h"
#include "backup/AutoBackupRunner.h"
#include "context/AppContext.h"
#include "context/AppInfo.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtPrompter.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/QtUrlOpener.h"
#include "widgets/ScreenFit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("memberpos"));
    QApplication::setApplicationDisplayName(AppInfo::ShortTitle);
    // The program ends only through QApplication::exit, so windows can be hidden and shown between
    // login and the main window without the event loop stopping.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtTranslations();
    UseProgramFont();

    Database db;
    Session session;
    QtPrompter prompter;
    SystemClock clock;
    QtFileDialogs files;
    QtUrlOpener urls;
    // The context holds references to these locals, which outlive every window made below because
    // locals are destroyed in reverse order.
    AppContext ctx{db, session, prompter, clock, files, urls};

    TSplashForm splash;
    TMain mainWindow(ctx);
    TLoginForm login(ctx);
    // The daily backup: in the background once the main window is up, and
    // on the way out when the day's backup is still missing (the program
    // ends only after it).
    auto *autoBackup = new AutoBackupRunner(ctx, &mainWindow);

    const auto quit = [](int code) { QApplication::exit(code); };
    // Control runs splash, then login, then the main window; each successful login also starts a
    // background backup if today's is missing.
    QObject::connect(&splash, &TSplashForm::finished, &login, &TLoginForm::show);
    QObject::connect(&login, &TLoginForm::loggedIn, &mainWindow, &TMain::ShowMain);
    QObject::connect(&login, &TLoginForm::loggedIn, autoBackup, &AutoBackupRunner::StartIfDue);
    QObject::connect(&login, &TLoginForm::quitRequested, &app, quit);
    // Keep this before the quit connection: a signal's slots run in connection order, so the
    // closing backup finishes before exit is requested.
    QObject::connect(&mainWindow, &TMain::quitRequested, autoBackup,
                     &AutoBackupRunner::FinishAtClose);
    QObject::connect(&mainWindow, &TMain::quitRequested, &app, quit);
    // Blocks until any background backup has let go of the database.
    QObject::connect(&mainWindow, &TMain::restoring, autoBackup, &AutoBackupRunner::wait);
    // After a restore the login shows again, and its loggedIn reopens the main window.
    QObject::connect(&mainWindow, &TMain::loginRequested, &login, &TLoginForm::show);

    splash.show();
    return QApplication::exec();
}
