// The real program started in a process of its own, as a user starts it, from a copy in a
// temporary folder (its folder is where it makes its library folder).

#include "tests/test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

TEST(Program, TakesNoOptionsFromItsCommandLine) {
    tvtest::TempFolder folder;
    const QString program = folder.file("Trelvane");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRELVANE_EXE), program));

    // Were Qt given these, it would fail to start on the platform it cannot find, or at least
    // complain of the style it cannot make; the window's title and direction would change.
    QProcess trelvane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    trelvane.setProcessEnvironment(environment);
    trelvane.start(program, {"-platform", "nosuchplatform", "-style", "nosuchstyle", "-reverse",
                             "-qwindowtitle", "Other"});
    ASSERT_TRUE(trelvane.waitForStarted(60000));

    // The library folder is made once the application object and the window exist.
    const QDeadlineTimer limit(120000);
    while (!tvtest::exists(folder.path() + "FS/lib") && !limit.hasExpired() &&
           trelvane.state() == QProcess::Running)
        trelvane.waitForFinished(50);
    const bool running = trelvane.state() == QProcess::Running;
    trelvane.kill();
    trelvane.waitForFinished(60000);
    const QString errors = QString::fromLocal8Bit(trelvane.readAllStandardError());

    EXPECT_TRUE(running) << errors.toStdString();
    EXPECT_TRUE(tvtest::exists(folder.path() + "FS/lib"));
    EXPECT_FALSE(errors.contains("nosuch")) << errors.toStdString();
}

} // namespace
