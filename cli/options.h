#pragma once

// The command line as the program understood it.

#include "core/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tv::cli {

enum class Command { None, Expand, List, Export, Check, Dump, Build };

struct Options {
    Command command = Command::None;
    bool help = false;
    bool version = false;

    // Every command.
    std::optional<QString> programDir;
    std::optional<QString> store;
    QList<std::pair<QString, QString>> vars; // in the order given; an empty value removes
    bool strict = false;
    bool quiet = false; // no progress line, even on a terminal

    // expand: the inputs, "-" for standard input; none reads standard input.
    QStringList files;
    // expand and export.
    std::optional<QString> out;
    bool crlf = false;

    // list and export.
    bool json = false;

    // export: exactly one of id, mnemocode and all.
    std::optional<qint64> id;
    std::optional<QString> mnemocode;
    bool all = false;
    std::optional<QString> outDir;
    bool dryRun = false;
    bool deep = false;
    bool keepGoing = false; // go on after a script that fails, and fail at the end

    // build: the dump folder (STORE is -o), and whether an existing STORE is replaced.
    std::optional<QString> buildDir;
    bool force = false;
};

// A command line the program cannot run; its message says what is wrong.
class UsageError : public Error {
public:
    using Error::Error;
};

// Reads the arguments after the program's name. Raises UsageError.
Options ParseArguments(const QStringList& args);
// The same from the bytes the program was given: every argument must be UTF-8, since a path
// decoded with substitutes would name another file. Raises UsageError naming the argument.
Options ParseArguments(const QList<QByteArray>& argv);

} // namespace tv::cli
