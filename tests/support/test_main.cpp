// Runs the tests inside a Qt application object, so timers and coroutines work: a
// QCoreApplication for the libraries without widgets, a QApplication (offscreen) for the
// programs built with KT_TEST_WIDGETS, the host's own application object with KT_TEST_HOST. Every test fails on an error or warning console line
// it did not capture.
#if defined(KT_TEST_HOST)
#include "host/host_application.h"
using TestApplication = kt::HostApplication;
#elif defined(KT_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/console_guard.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Documents under the temporary folder count as unsaved drafts. The tests get a private one,
    // so a checkout that itself lies under /tmp does not turn every test document into a draft,
    // and nothing a test leaves there outlives the run.
    QTemporaryDir privateTemp;
    if (privateTemp.isValid())
        qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new kt::test::ConsoleGuard);
    return RUN_ALL_TESTS();
}
