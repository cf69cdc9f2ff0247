#include "platform/desktop/caratteri.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

// Every test program gets a QApplication so that widget tests can run; ctest sets the offscreen
// platform, and the fallback keeps a test program started by hand headless too.
int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // ctest lists the tests before running them; listing needs no application.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test programs run side by side: each gets a temporary folder of its own (and passes it on to
    // the programs it starts), where the program unpacks its pages and keeps its working copies.
    QTemporaryDir temporanea(QDir::tempPath() + QStringLiteral("/prova-XXXXXX"));
    if (temporanea.isValid())
        qputenv("TMPDIR", QFile::encodeName(temporanea.path()));
    QApplication app(argc, argv);
    // The windows are drawn with the faces the program loads at start.
    caratteri::CaricaCaratteriFinestre();
    return RUN_ALL_TESTS();
}
