// The uses-section walk over a made-up library table, writing into a real library folder: it
// never adds or removes a line, never writes outside the library folder, writes only plain
// file names, and leaves no temporary behind.

#include "core/env_vars.h"
#include "core/error.h"
#include "core/mnemo.h"
#include "core/strings.h"
#include "fuzz/fuzz_input.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

namespace {

// Library texts by lower-cased mnemocode; a text "!fail" raises as a failed lookup would.
class FakeLibraries : public tv::LibrarySource {
public:
    QHash<QString, QString> texts;
    QString loadLibrary(const QString& sMnemo) override {
        const QString text = texts.value(tv::LowerCase(tv::Trim(sMnemo)));
        if (text == u"!fail")
            throw tv::Error(QStringLiteral("[FireDAC][Phys][SQLite] ERROR: database is locked"));
        return tv::Trim(text);
    }
};

// One program folder for the whole run, on a memory file system where there is one.
struct ProgramFolder {
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/trelvane-fuzz-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/trelvane-fuzz-XXXXXX")};
    tv::LineList vars{tv::EnvVars_Defaults()};
    ProgramFolder() { tv::EnvVars_Init(vars, dir.path() + QStringLiteral("/Trelvane")); }
    QString lib() const { return dir.path() + QStringLiteral("/FS/lib"); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ProgramFolder program;
    const QStringList parts = tvfuzz::PartsOf(data, size);
    FakeLibraries source;
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2)
        source.texts.insert(tv::LowerCase(tv::Trim(parts[i])), parts[i + 1]);

    tv::LineList script(tv::LineList::split(parts[0]));
    const qsizetype lines = script.count();
    try {
        tv::tarvBase_Main_Script_Mnemo_Prepare(&source, &script, &program.vars);
    } catch (const tv::Error&) {
        // a failed lookup or write ends the walk; what was written stays
    }
    FUZZ_CHECK(script.count() == lines);

    QDir root(program.dir.path());
    FUZZ_CHECK(root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
               QStringList{QStringLiteral("FS")});
    FUZZ_CHECK(QDir(program.dir.path() + QStringLiteral("/FS"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
               QStringList{QStringLiteral("lib")});
    QDir lib(program.lib());
    for (const QString& name :
         lib.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // A library's own name may start with a dot (".x.pas"); a temporary never ends in ".pas".
        FUZZ_CHECK(name.endsWith(QStringLiteral(".pas")));
        lib.remove(name);
    }
    return 0;
}
