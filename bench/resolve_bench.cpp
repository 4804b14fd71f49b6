// A script whose uses section has 1,000 entry lines, resolved against a store of 10,000
// library rows, against its floor: the same 1,000 lookups through one raw prepared statement
// (with the same connection settings) plus writing the same files as the program writes them
// (the safe writer). Runs alternate; medians with their spread.

#include "bench/bench_store.h"
#include "bench/spread.h"
#include "core/env_vars.h"
#include "core/line_list.h"
#include "core/mnemo.h"
#include "core/notifier.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "store/script_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int LibraryRows = 10000;
constexpr int EntryLines = 1000;

struct SilentNotifier : tv::Notifier {
    void showMessage(const QString& text, int, int) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void showError(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

// Pads the number to five digits, so 42 gives Lib_00042_Библ. The name has capitals in both
// alphabets, so the lower-cased key that raw() binds differs from the name it writes the file
// under.
QString mnemoOf(int i) {
    return QStringLiteral("Lib_%1_Библ").arg(i, 5, 10, QChar(u'0'));
}

// Flags all rows as libraries, so each picked name meets the its_lib = 1 condition of the lookup
// in raw().
void makeStore(const QString& path) {
    bench::BuildStore(path, LibraryRows, [](int i) {
        QString text = QStringLiteral("unit %1;\r\n").arg(mnemoOf(i));
        for (int k = 0; k < 20; ++k)
            text += QStringLiteral("  procedure Шаг%1; begin end;\r\n").arg(k);
        return tvtest::ScriptRow{i, mnemoOf(i), 1, text + QStringLiteral("end.\r\n")};
    });
}

QList<int> pickLibraries() {
    // The fixed seed gives the same picks on each start, which keeps separate runs of the
    // benchmark comparable. Numbers are drawn with replacement, so a library can occur twice;
    // about 950 distinct ones are to be expected among 1,000 draws.
    std::mt19937 rng(42);
    QList<int> picks;
    for (int i = 0; i < EntryLines; ++i)
        picks.append(int(rng() % LibraryRows));
    return picks;
}

// Entries are separated by commas and the last one closes the section with a semicolon: picks 7
// and 42 give a line ending in ${Lib_00007_Библ}', and then one ending in ${Lib_00042_Библ}';.
QStringList script(const QList<int>& picks) {
    QStringList lines{"#language PascalScript", "", "uses"};
    for (int i = 0; i < picks.size(); ++i)
        lines.append("  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${" + mnemoOf(picks[i]) + "}'" +
                     (i + 1 == picks.size() ? ";" : ","));
    lines << ""
          << "begin"
          << "end.";
    return lines;
}

double ours(const QString& folder, const QStringList& lines) {
    tv::LineList vars(tv::EnvVars_Defaults());
    tv::EnvVars_Init(vars, folder + "Trelvane");
    SilentNotifier notifier;
    const auto t0 = std::chrono::steady_clock::now();
    tv::store::ScriptStore store(&notifier);
    // Built afresh from lines in each run, because the resolver gets a pointer to text it may
    // change, and the next run must start from the unresolved entries.
    tv::LineList text(lines);
    tv::tarvBase_Main_Script_Mnemo_Prepare(&store, &text, &vars);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double raw(const QString& folder, const QList<int>& picks) {
    const QString libDir = folder + "FS/lib/";
    // Made before the clock starts, so the floor holds only connecting, lookups and writes.
    QDir().mkpath(libDir);
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3* db = bench::RawConnect(folder + "Trelvane.db");
    sqlite3_stmt* stmt = nullptr;
    bench::Check(sqlite3_prepare_v2(db,
                                    "select fs_script from fs_scripts where mnemocode_lc = ? and "
                                    "its_lib = 1",
                                    -1, &stmt, nullptr),
                 db, "prepare");
    for (int pick : picks) {
        const QString mnemo = mnemoOf(pick);
        const QString lc = tv::LowerCase(mnemo);
        // The length is in bytes, two per UTF-16 unit: lib_00042_библ has 14 units, so 28.
        // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
        sqlite3_bind_text16(stmt, 1, lc.utf16(), int(lc.size() * 2), SQLITE_TRANSIENT);
        QString text;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            text = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0)),
                                      sqlite3_column_bytes16(stmt, 0) / 2);
        // Has to come after the text is copied, since the column pointer dies here, and before the
        // next bind, which SQLite refuses on a statement still in mid-step.
        sqlite3_reset(stmt);
        // Trimming, line splitting and encoding belong to the floor: main() compares the files
        // byte for byte, so a change to how the program writes a library must be repeated here.
        const QByteArray bytes = tv::SaveEncoding::system().encode(
            tv::LineList::join(tv::LineList::split(tv::Trim(text))));
        tv::WriteFileReplacing(libDir + mnemo + ".pas", bytes);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Joins names and contents in name order, so a file missing on one side shows up as well as a
// differing one. The folder must end with a slash, as names are appended directly.
QByteArray folderBytes(const QString& folder) {
    QByteArray all;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile f(folder + name);
        f.open(QIODevice::ReadOnly);
        all += name.toUtf8() + '\0' + f.readAll();
    }
    return all;
}

} // namespace

int main() {
    QTemporaryDir tmp;
    const QString a = tmp.path() + "/ours/", b = tmp.path() + "/raw/";
    QDir().mkpath(a);
    QDir().mkpath(b);
    makeStore(a + "Trelvane.db");
    // Both sides read identical rows, yet each writes below its own folder, so neither replaces
    // the other's files.
    QFile::copy(a + "Trelvane.db", b + "Trelvane.db");
    const QList<int> picks = pickLibraries();
    const QStringList lines = script(picks);

    std::vector<double> oursRuns, rawRuns;
    for (int run = 0; run < 7; ++run) {
        // Swapping the order keeps either side from always running on caches the other has just
        // warmed; of the seven runs, four start with ours and three with raw.
        if (run % 2 == 0) {
            oursRuns.push_back(ours(a, lines));
            rawRuns.push_back(raw(b, picks));
        } else {
            rawRuns.push_back(raw(b, picks));
            oursRuns.push_back(ours(a, lines));
        }
    }
    const bench::Spread o = bench::SpreadOf(oursRuns), r = bench::SpreadOf(rawRuns);
    // A ratio means something only if both did the same work, so differing output ends the program
    // before any figure is printed.
    if (folderBytes(a + "FS/lib/") != folderBytes(b + "FS/lib/")) {
        std::fprintf(stderr, "the library files differ\n");
        return 1;
    }
    std::printf("%d entry lines, %d library rows, ms: median [low-high] of 7 alternating runs\n",
                EntryLines, LibraryRows);
    std::printf("  resolution:                %s\n", qPrintable(bench::SpreadText(o, 1e3, 1)));
    std::printf("  floor (raw lookups + the same writes): %s\n",
                qPrintable(bench::SpreadText(r, 1e3, 1)));
    // The file count is that of distinct picks, since a repeated library lands in the same file.
    std::printf("  ratio %.2fx (target <= 1.3); the same %d files written by both\n",
                o.median / r.median, int(QDir(a + "FS/lib/").entryList(QDir::Files).size()));
    return 0;
}
