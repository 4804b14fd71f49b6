/*
 * Starts the command-line program as a child process, waits for it to end and hands back its exit
 * code and both output streams. The table runner builds on this: for each case it fills a fresh
 * folder, substitutes the folder's path for the placeholder, runs the program there and compares
 * the results. Failures are recorded as test expectations, so a run that went wrong still yields a
 * result.
 */
#include "tests/cli_fixture.h"

#include "cli/usage.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace tvtest {

QString CliPath() {
    return QStringLiteral(CLI_PATH);
}

CliRun RunCli(const QStringList& args, const QString& workDir, const QByteArray& in) {
    QProcess cli;
    cli.setWorkingDirectory(workDir);
    cli.start(CliPath(), args);
    EXPECT_TRUE(cli.waitForStarted());
    cli.write(in);
    // Closing the channel gives the program end of input; without it, one that reads standard
    // input to its end would wait until the timeout.
    cli.closeWriteChannel();
    EXPECT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    return {cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
}

CliRun RunCliBytes(const QList<QByteArray>& args, const QString& workDir, const QByteArray& setUp) {
    // Each byte as an octal escape that printf turns back into it: the arguments reach the
    // program exactly, never through a decoding of our own.
    QByteArray script = setUp + "\nexec \"$0\"";
    // Byte 0xFF becomes \0377 and "x" becomes \0170, so the script stays ASCII here and survives
    // the conversion to QString below. The uchar cast keeps bytes above 0x7F from turning
    // negative.
    for (const QByteArray& arg : args) {
        script += " \"$(printf '%b' '";
        for (const char c : arg)
            script += "\\0" + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        script += "')\"";
    }
    QProcess cli;
    cli.setWorkingDirectory(workDir);
    // The argument after the script becomes $0, the program that exec puts in the shell's place,
    // so limits set by setUp still hold for it.
    cli.start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"), QString::fromUtf8(script), CliPath()});
    EXPECT_TRUE(cli.waitForStarted());
    cli.closeWriteChannel();
    EXPECT_TRUE(cli.waitForFinished(300000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    return {cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
}

QString Expand(const QString& text, const QString& dir) {
    return QString(text).replace(QStringLiteral("{dir}"), dir);
}

QByteArray Expand(const QByteArray& text, const QString& dir) {
    return QByteArray(text).replace("{dir}", dir.toUtf8());
}

QByteArray UsageLines() {
    return tv::cli::UsageText().toUtf8();
}

void RunCliCases(const std::vector<CliCase>& cases,
                 const std::function<void(const QString& dir)>& prepare) {
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString dir = folder.path();
        for (const auto& [path, bytes] : c.filesIn) {
            QDir().mkpath(QFileInfo(dir + path).path());
            WriteBytes(dir + path, Expand(bytes, dir));
        }
        // Runs after filesIn is written, so it can build on those files or replace them.
        if (prepare)
            prepare(dir);
        QStringList args;
        for (const QString& arg : c.args)
            args << Expand(arg, dir);
        const CliRun run = RunCli(args, dir, c.in);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out.toStdString(), Expand(c.out, dir).toStdString());
        const QByteArray err = Expand(c.err, dir);
        if (err.endsWith('*'))
            EXPECT_TRUE(run.err.startsWith(err.chopped(1))) << run.err.toStdString();
        else
            EXPECT_EQ(run.err.toStdString(), err.toStdString());
        for (const auto& [path, bytes] : c.filesOut) {
            if (path == u"*") {
                EXPECT_EQ(Entries(dir).join(u'\n').toStdString(), bytes.toStdString());
                continue;
            }
            // A missing file returns from the whole function, so the remaining cases do not run.
            ASSERT_TRUE(Exists(dir + path)) << path.toStdString();
            EXPECT_EQ(ReadBytes(dir + path).toStdString(), Expand(bytes, dir).toStdString())
                << path.toStdString();
        }
    }
}

} // namespace tvtest
