#pragma once

// The command-line program run as a process of its own, and tables of its runs: arguments and
// files in, exit code, standard output, standard error and files out.

#include "tests/test_support.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace tvtest {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The trelvane-cli that the build made.
QString CliPath();

// Runs trelvane-cli with args in the folder workDir, standard input fed from in.
CliRun RunCli(const QStringList& args, const QString& workDir, const QByteArray& in = {});

// Runs trelvane-cli with arguments given as bytes (any bytes, not only UTF-8) in workDir, after
// the shell commands setUp (a limit, say) have run in the shell that starts it.
CliRun RunCliBytes(const QList<QByteArray>& args, const QString& workDir,
                   const QByteArray& setUp = {});

// One run in a fresh folder, "{dir}" standing for that folder's path (it ends in "/") in the
// arguments, the expected outputs and the files' contents. An expected standard error that
// ends in "*" must only start with what stands before it.
struct CliCase {
    const char* name;
    QStringList args;
    std::map<QString, QByteArray> filesIn; // path below the folder -> bytes
    QByteArray in;
    int exitCode = 0;
    QByteArray out;
    QByteArray err;
    std::map<QString, QByteArray> filesOut = {}; // checked after the run
};

// Runs each case in a folder of its own (after prepare, when given, has put more files there)
// and checks every outcome. Under the key "*" filesOut gives the names in the folder after the
// run, sorted, one per line.
void RunCliCases(const std::vector<CliCase>& cases,
                 const std::function<void(const QString& dir)>& prepare = {});

// The usage lines that follow a usage error's message.
QByteArray UsageLines();

// "{dir}" replaced by dir.
QString Expand(const QString& text, const QString& dir);
QByteArray Expand(const QByteArray& text, const QString& dir);

} // namespace tvtest
