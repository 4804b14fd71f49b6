// trelvane-cli: the window's parses from the command line, for build and deploy pipelines.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/std_streams.h"
#include "cli/usage.h"
#include "core/error_text.h"

#include <QStringList>

// The exit code is 2 for a usage error, with the usage text on standard error, 1 for a command
// that raises or for no command, and otherwise the command's own result. Help is tested before
// version, and both before the command.
int main(int argc, char* argv[]) {
    using namespace tv::cli;
    const QList<QByteArray> args = ProgramArguments(argc, argv);

    Options o;
    try {
        o = ParseArguments(args);
    } catch (const UsageError& e) {
        PrintMessage(e.message());
        WriteStandardError(UsageText().toUtf8());
        return 2;
    }
    try {
        if (o.help) {
            Output().write(HelpText().toUtf8());
            return 0;
        }
        if (o.version) {
            Output().write(VersionText().toUtf8());
            return 0;
        }
        switch (o.command) {
        case Command::Expand:
            return RunExpand(o);
        case Command::List:
            return RunList(o);
        case Command::Export:
            return RunExport(o);
        case Command::Check:
            return RunCheck(o);
        case Command::Dump:
            return RunDump(o);
        case Command::Build:
            return RunBuild(o);
        case Command::None:
            break;
        }
    } catch (...) {
        // ErrorLineText may give no text; nothing is printed then, but the exit code is still 1.
        if (const auto text = tv::ErrorLineText(std::current_exception()))
            PrintMessage(*text);
    }
    return 1;
}
