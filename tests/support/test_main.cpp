#include "oggetti_del_test.h"

#include "platform/desktop/caratteri.h"
#include "platform/desktop/stile.h"
#include "platform/dialogs/regoletastiera.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <cstdio>

// The sanitizers' settings live in the program, so that a test program started by hand checks
// what it checks under ctest; variables of the environment still take precedence.
extern "C" {
const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0";
}
const char* __lsan_default_options()
{
    return "suppressions=" PELVORA_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}

namespace {

QObject* oggettiDelTest = nullptr;

class FineTest : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        delete oggettiDelTest;
        oggettiDelTest = nullptr;
    }
};

// Gives the process a home, configuration, data, cache, runtime and temporary folder of its own
// inside `radice`, so that no test reads or writes the user's files, test programs running side
// by side never share a file, and nothing depends on the folders of whoever started the tests.
bool CartellePrivate(const QTemporaryDir& radice)
{
    const struct
    {
        const char* variabile;
        const char* cartella;
    } cartelle[] = {{"HOME", "home"},           {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                    {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"}};
    if (!radice.isValid())
        return false;
    for (const auto& voce : cartelle) {
        const QString percorso = radice.filePath(QLatin1String(voce.cartella));
        if (!QDir().mkpath(percorso))
            return false;
        qputenv(voce.variabile, QFile::encodeName(percorso));
    }
    // The runtime folder must be private to its owner.
    return QFile::setPermissions(radice.filePath(QStringLiteral("runtime")),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QObject& OggettiDelTest()
{
    if (!oggettiDelTest)
        oggettiDelTest = new QObject;
    return *oggettiDelTest;
}

// Every test program gets a QApplication so that widget tests can run, headless unless a platform
// is asked for.
int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // ctest lists the tests before running them; listing needs no application.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A temporary folder named by the environment that does not exist is not used.
    if (!QDir(QDir::tempPath()).exists())
        qunsetenv("TMPDIR");
    // The programs the tests start are checked with the same settings; the leaks of the libraries
    // they share are known.
    if (qEnvironmentVariableIsEmpty("LSAN_OPTIONS"))
        qputenv("LSAN_OPTIONS", __lsan_default_options());
    // The folders are passed on to the programs the tests start; the program unpacks its pages and
    // keeps its working copies in the temporary one.
    const QTemporaryDir radice(QDir::tempPath() + QStringLiteral("/prova-XXXXXX"));
    if (!CartellePrivate(radice)) {
        std::fprintf(stderr, "Cannot make the private folders of the tests in %s\n", qPrintable(QDir::tempPath()));
        return 1;
    }
    QApplication app(argc, argv);
    // The windows are drawn with the faces and the style, and keep the keyboard rules, that the program
    // sets at start.
    caratteri::CaricaCaratteriFinestre();
    stile::ImpostaStileProgramma();
    dialoghi::ImpostaRegoleTastiera(app);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FineTest);
    return RUN_ALL_TESTS();
}
