/*
 * Turns the words of a command line into an Options, or raises UsageError with a message for the
 * user. One table holds, for each option, its spellings, whether it takes a value, the commands
 * that accept it and the setter that stores it. A first pass sorts the words into plain arguments
 * and given options; the setters run after it, and then the options are checked against the
 * command and against each other. The overload for raw bytes checks that they are UTF-8, decodes
 * them and hands the strings to the other overload.
 */
#include "cli/options.h"

#include "core/utf8.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace tv::cli {
namespace {

using Setter = std::function<void(Options&, const QString& value)>;

// One option: its spellings, whether it takes a value, the commands that accept it (none: all).
struct OptionRule {
    std::vector<const char*> names;
    bool takesValue;
    std::vector<Command> commands;
    // Runs once for each time the option is given, after all words are read; it gets an empty text
    // when the option takes no value, and may raise UsageError.
    Setter set;
};

// toLongLong clears ok for an empty text, trailing letters and a number beyond 64 bits, so "12x"
// is refused like "0" and "-5".
qint64 positiveId(const QString& value) {
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!ok || id <= 0)
        throw UsageError(QStringLiteral("--id takes a whole number greater than 0, not \"") +
                         value + u'"');
    return id;
}

// Splits at the first "=", so "A=b=c" gives A and "b=c", and "A=" gives A with an empty value.
// With "=b" the index is 0 and with "A" it is -1; both are refused, as there is no name or no "=".
std::pair<QString, QString> variable(const QString& value) {
    const qsizetype eq = value.indexOf(u'=');
    if (eq <= 0)
        throw UsageError(QStringLiteral("--var takes NAME=VALUE, not \"") + value + u'"');
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw UsageError(QStringLiteral("--var takes no line break"));
    return {value.left(eq), value.mid(eq + 1)};
}

// A slot counts as filled even when it holds an empty text, so a second value never silently
// replaces the first.
void once(std::optional<QString>& slot, const QString& value, const char* name) {
    if (slot)
        throw UsageError(QLatin1StringView(name) + QStringLiteral(" given twice"));
    slot = value;
}

// A path: an empty one would quietly stand for the working folder.
const QString& path(const QString& value, const QString& what) {
    if (value.isEmpty())
        throw UsageError(what + QStringLiteral(" takes a path, not an empty text"));
    return value;
}

void oncePath(std::optional<QString>& slot, const QString& value, const char* name) {
    once(slot, path(value, QLatin1StringView(name)), name);
}

const std::vector<OptionRule>& rules() {
    using C = Command;
    // The options that set up the store and the path variables; build makes a store from a
    // folder and expands nothing.
    const std::vector<Command> reading = {C::Expand, C::List, C::Export, C::Check, C::Dump};
    // Static, because findRule() hands out pointers to these rows and Given keeps them while the
    // arguments are parsed.
    static const std::vector<OptionRule> table = {
        {{"-h", "--help"}, false, {}, [](Options& o, const QString&) { o.help = true; }},
        {{"--version"}, false, {}, [](Options& o, const QString&) { o.version = true; }},
        {{"--program-dir"},
         true,
         reading,
         [](Options& o, const QString& v) { oncePath(o.programDir, v, "--program-dir"); }},
        {{"--store"},
         true,
         reading,
         [](Options& o, const QString& v) { oncePath(o.store, v, "--store"); }},
        {{"--var"},
         true,
         reading,
         [](Options& o, const QString& v) { o.vars.append(variable(v)); }},
        {{"--strict"}, false, {}, [](Options& o, const QString&) { o.strict = true; }},
        {{"--quiet"}, false, {}, [](Options& o, const QString&) { o.quiet = true; }},
        {{"-o", "--output"},
         true,
         {C::Expand, C::Export, C::Build},
         [](Options& o, const QString& v) { oncePath(o.out, v, "-o"); }},
        {{"--crlf"},
         false,
         {C::Expand, C::Export},
         [](Options& o, const QString&) { o.crlf = true; }},
        {{"--json"},
         false,
         {C::List, C::Export, C::Check},
         [](Options& o, const QString&) { o.json = true; }},
        {{"--id"},
         true,
         {C::Export},
         [](Options& o, const QString& v) {
             // once() works on text slots only, so the number has its own check for a repeat.
             if (o.id)
                 throw UsageError(QStringLiteral("--id given twice"));
             o.id = positiveId(v);
         }},
        {{"--mnemocode"},
         true,
         {C::Export},
         [](Options& o, const QString& v) { once(o.mnemocode, v, "--mnemocode"); }},
        {{"--all"}, false, {C::Export}, [](Options& o, const QString&) { o.all = true; }},
        {{"--out-dir"},
         true,
         {C::Export, C::Dump},
         [](Options& o, const QString& v) { oncePath(o.outDir, v, "--out-dir"); }},
        {{"--dry-run"}, false, {C::Export}, [](Options& o, const QString&) { o.dryRun = true; }},
        {{"--deep"}, false, {C::Export}, [](Options& o, const QString&) { o.deep = true; }},
        {{"--keep-going"},
         false,
         {C::Export},
         [](Options& o, const QString&) { o.keepGoing = true; }},
        {{"--force"}, false, {C::Build}, [](Options& o, const QString&) { o.force = true; }},
    };
    return table;
}

// Compares whole names and their case: "--out" does not find "--out-dir". Null when no row has the
// name.
const OptionRule* findRule(const QString& name) {
    for (const OptionRule& rule : rules())
        for (const char* n : rule.names)
            if (name == QLatin1StringView(n))
                return &rule;
    return nullptr;
}

QString commandName(Command c) {
    switch (c) {
    case Command::Expand:
        return QStringLiteral("expand");
    case Command::List:
        return QStringLiteral("list");
    case Command::Export:
        return QStringLiteral("export");
    case Command::Check:
        return QStringLiteral("check");
    case Command::Dump:
        return QStringLiteral("dump");
    case Command::Build:
        return QStringLiteral("build");
    case Command::None:
        break;
    }
    return QString();
}

// Matches against commandName(), so the word typed and the word shown in messages stay the same. A
// new command has to be added to this list as well as to the switch there.
Command commandOf(const QString& word) {
    for (Command c : {Command::Expand, Command::List, Command::Export, Command::Check,
                      Command::Dump, Command::Build})
        if (word == commandName(c))
            return c;
    throw UsageError(QStringLiteral("unknown command \"") + word + u'"');
}

// An option and the command it was given with, checked once the command is known.
struct Given {
    // Never null: an unknown name raises before a Given is made.
    const OptionRule* rule;
    // The spelling the user typed, "-o" or "--output", for use in messages.
    QString name;
    QString value;
};

void checkExport(const Options& o) {
    // Counts the selectors: none gives 0 and "--id 5 --all" gives 2, and both are refused.
    const int selectors = int(o.id.has_value()) + int(o.mnemocode.has_value()) + int(o.all);
    if (selectors != 1)
        throw UsageError(QStringLiteral("export takes exactly one of --id, --mnemocode and --all"));
    // Unequal when just one of the two is given; o.all then tells which one is missing.
    if (o.all != o.outDir.has_value())
        throw UsageError(o.all ? QStringLiteral("--all needs --out-dir")
                               : QStringLiteral("--out-dir goes with --all"));
    if (o.all && o.out)
        throw UsageError(QStringLiteral("-o does not go with --all"));
}

// Called for every command; each test names its own command, so the others pass through untouched.
void checkDumpAndBuild(const Options& o) {
    if (o.command == Command::Dump && !o.outDir)
        throw UsageError(QStringLiteral("dump needs --out-dir"));
    if (o.command == Command::Build && !o.buildDir)
        throw UsageError(QStringLiteral("build needs the folder to build from"));
    if (o.command == Command::Build && !o.out)
        throw UsageError(QStringLiteral("build needs -o STORE"));
}

} // namespace

Options ParseArguments(const QStringList& args) {
    Options o;
    std::vector<Given> given;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone "-" is a plain argument, which expand takes as standard input. After "--" every
        // word is plain, even one that starts with a dash.
        const bool isOption = !optionsEnd && arg.startsWith(u'-') && arg != u"-";
        if (!isOption) {
            // The first plain word is the command, so options may stand before it. Later words are
            // files for expand, or the single folder for build.
            if (o.command == Command::None)
                o.command = commandOf(arg);
            else if (o.command == Command::Expand)
                o.files.append(path(arg, QStringLiteral("FILE")));
            else if (o.command == Command::Build && !o.buildDir)
                o.buildDir = path(arg, QStringLiteral("build"));
            else
                throw UsageError(QStringLiteral("unexpected argument \"") + arg + u'"');
            continue;
        }
        if (arg == u"--") {
            optionsEnd = true;
            continue;
        }
        // "--name=value" as well as "--name value".
        const qsizetype eq = arg.startsWith(u"--") ? arg.indexOf(u'=') : -1;
        // Only a "--" option can carry its value after "=": "-o=x" is looked up whole and found
        // unknown.
        const QString name = eq > 0 ? arg.left(eq) : arg;
        const OptionRule* rule = findRule(name);
        if (!rule)
            throw UsageError(QStringLiteral("unknown option \"") + name + u'"');
        QString value;
        // "--var=A=b" is cut at its first "=", leaving "A=b" as the value. Without "=", the next
        // word is taken whatever it looks like, so in "--store --json" the value is "--json".
        if (rule->takesValue) {
            if (eq > 0)
                value = arg.mid(eq + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw UsageError(QStringLiteral("%1 needs a value").arg(name));
        } else if (eq > 0) {
            throw UsageError(QStringLiteral("%1 takes no value").arg(name));
        }
        // Only noted here, since the command that decides whether the option is allowed may come
        // later.
        given.push_back({rule, name, value});
    }

    // Setters run in the order given, which keeps the order of the variables. A bad value raises
    // here even beside --help.
    for (const Given& g : given)
        g.rule->set(o, g.value);
    // Help and version need no command and skip the checks below.
    if (o.help || o.version)
        return o;
    if (o.command == Command::None)
        throw UsageError(QStringLiteral("no command given"));
    for (const Given& g : given) {
        const auto& allowed = g.rule->commands;
        if (!allowed.empty() &&
            std::find(allowed.begin(), allowed.end(), o.command) == allowed.end())
            throw UsageError(g.name + QStringLiteral(" does not go with ") +
                             commandName(o.command));
    }
    if (o.command == Command::Export)
        checkExport(o);
    checkDumpAndBuild(o);
    return o;
}

Options ParseArguments(const QList<QByteArray>& argv) {
    QStringList args;
    for (qsizetype i = 0; i < argv.size(); ++i) {
        if (!IsValidUtf8(argv[i])) {
            // Name the option the value belongs to, so the user sees which argument it is.
            const QString previous = i > 0 ? QString::fromUtf8(argv[i - 1]) : QString();
            // The word before was checked and decoded in an earlier round, so its name is exact.
            // Null when it is no known option.
            const OptionRule* rule = previous.startsWith(u'-') ? findRule(previous) : nullptr;
            // With no "=" this is -1, and mid(eq + 1) below then shows the whole argument;
            // otherwise it shows only the value.
            const qsizetype eq = argv[i].startsWith("--") ? argv[i].indexOf('=') : -1;
            const QString which =
                eq > 0 ? QStringLiteral("the value of %1").arg(QString::fromUtf8(argv[i].left(eq)))
                : rule && rule->takesValue ? QStringLiteral("the value of %1").arg(previous)
                                           : QStringLiteral("an argument");
            throw UsageError(QStringLiteral("%1 is not UTF-8: \"%2\"")
                                 .arg(which, EscapeNonUtf8(argv[i].mid(eq + 1))));
        }
        args.append(QString::fromUtf8(argv[i]));
    }
    return ParseArguments(args);
}

} // namespace tv::cli
