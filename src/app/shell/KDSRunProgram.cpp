#include <clocale>

#include <QApplication>
#include <QLocale>

#include "KDSApplication.h"
#include "KDSMainWindow.h"

int KDSRunProgram(int& argc, char** argv) {
    // Icons come at 16 and 32 pixels; at double scale Qt then draws the 32
    // pixel picture rather than enlarging the small one.
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    KDSApplication* application = new KDSApplication(argc, argv);

    // Numbers are read and written with a point and no group separators.
    QLocale locale(QLocale::C, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
    std::setlocale(LC_NUMERIC, "C");

    if (!application->CreateAPIInstance()) {
        delete application;
        return -1;
    }
    if (!application->Init()) {
        application->DeleteAPIInstance();
        delete application;
        return -1;
    }
    application->ParseCommandLine();

    KDSMainWindow* mainWindow = new KDSMainWindow();
    application->RegisterWidget(mainWindow);
    mainWindow->show();

    const int result = application->Run();

    delete mainWindow;
    application->DeleteAPIInstance();
    delete application;
    return result;
}
