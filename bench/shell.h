#pragma once

// Running shell commands from a benchmark: the floors that are other programs.

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// Runs command through the shell; a failure ends the benchmark, since its figures would lie.
inline void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// s in single quotes, for a path the benchmark made itself (no quote of its own in it).
inline std::string Quoted(const QString& s) {
    // Appended in steps: GCC 12 takes `"'" + string` for an overlapping copy once inlined
    // (-Wrestrict), which fails a build whose warnings are errors.
    std::string quoted = "'";
    quoted += s.toStdString();
    quoted += '\'';
    return quoted;
}

} // namespace bench
