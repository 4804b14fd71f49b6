/*
 * Builds SQLite stores full of generated scripts, so that benchmarks have data of a realistic
 * shape. RealisticStoreIn seeds one random generator from the row count, lets PlanRows settle
 * names, order and libraries, and then, only if the file is not there yet, has Write generate each
 * text with ScriptOf and insert it. Both steps draw from the same generator in a fixed order, so
 * an added, removed or moved draw changes all the rows that follow. WriteStore is the plain
 * alternative: it rebuilds its file each time from rows the caller supplies.
 */
#include "bench/realistic_store.h"

#include "core/strings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace bench {
namespace {

// Bumped whenever the rows made change, so that no folder hands out a store of the old shape.
constexpr int ShapeVersion = 2;

// Lines of the kind real scripts are made of, about 21 bytes each on average; the comments and
// messages in Cyrillic, as users write them.
const std::vector<std::string>& Lines() {
    // Lines are picked by index, so adding, removing or reordering entries changes the generated
    // texts and calls for a new ShapeVersion.
    static const std::vector<std::string> lines = {
        "begin",
        "end;",
        "var",
        "  i: Integer;",
        "  s: String;",
        "  i := i + 1;",
        "  // Проверка остатков по складу",
        "  // Пересчёт суммы документа",
        "  if Query.Eof then Exit;",
        "  if Qty > 0 then",
        "    Result := Result + Qty;",
        "  s := Query.FieldByName('NAME').AsString;",
        "  ShowMessage('Документ проведён');",
        "  Сумма := Цена * Количество;",
        "  Query.Next;",
        "  Query.Open;",
        "  try",
        "  finally",
        "    Query.Free;",
        "  end;",
        "  while not Query.Eof do",
        "  Log('шаг ' + IntToStr(i));",
        "",
        "  { остаток на начало периода }",
        "  else",
        "  Exit;",
        "  i := 0;",
    };
    return lines;
}

// npp, library and names run in parallel, one entry per row in insertion order; libraries is
// indexed by the numbers held in library.
struct Plan {
    std::vector<int> npp;
    std::vector<int> library; // index among the libraries, -1 for a script
    std::vector<std::string> names;
    QStringList libraries;
};

// Gives each row a distinct npp from 1 to rows in shuffled order, so that sorting by npp is not
// the same as reading in insertion order. About one row in twenty becomes a library.
Plan PlanRows(int rows, std::mt19937_64& rng) {
    Plan plan;
    plan.npp.resize(std::size_t(rows));
    for (int i = 0; i < rows; ++i)
        plan.npp[std::size_t(i)] = i + 1;
    std::shuffle(plan.npp.begin(), plan.npp.end(), rng);
    for (int i = 0; i < rows; ++i) {
        const bool isLibrary = rng() % 20 == 0;
        QString name;
        if (isLibrary) {
            // The count before appending is the new library's index, so both uses of it must come
            // before the name is added.
            name = LibraryName(int(plan.libraries.size()));
            plan.library.push_back(int(plan.libraries.size()));
            plan.libraries << name;
        } else {
            // The row number makes each name unique: row 8 becomes Отчёт_0000008 and row 9
            // Scr_0000009.
            name = QStringLiteral("%1_%2")
                       .arg(i % 4 == 0 ? QStringLiteral("Отчёт") : QStringLiteral("Scr"))
                       .arg(i, 7, 10, QChar(u'0'));
            plan.library.push_back(-1);
        }
        plan.names.push_back(name.toStdString());
    }
    return plan;
}

// Script text of row i: a unit line, for about one row in twenty a uses section naming 1 to 8
// libraries (a library only libraries made before it, so the store holds no cycle), then 20 to
// 200 lines in all.
std::string ScriptOf(const Plan& plan, int i, std::mt19937_64& rng) {
    const std::vector<std::string>& pool = Lines();
    std::string text = "unit " + plan.names[std::size_t(i)] + ";\r\n";
    // Counts the lines still to come after the unit line: a draw of 0 gives 19, which is 18 pool
    // lines plus the closing end, 20 in all. A uses section takes at most 9 of them, so the count
    // cannot run out before the end line.
    int lines = 20 + int(rng() % 181) - 1;
    const int library = plan.library[std::size_t(i)];
    // Library k may name only libraries 0 to k-1, and library 0 none; an ordinary script may name
    // any library, even one from a later row.
    const int nameable = library >= 0 ? library : int(plan.libraries.size());
    if (rng() % 20 == 0 && nameable > 0) {
        QStringList names;
        // Names are drawn independently, so the same library can appear twice in one section.
        for (int k = 1 + int(rng() % 8); k > 0; --k)
            names << plan.libraries[int(rng() % unsigned(nameable))];
        for (const QString& line : UsesLines(names)) {
            text += line.toStdString();
            text += "\r\n";
            --lines;
        }
    }
    for (; lines > 1; --lines) {
        text += pool[rng() % pool.size()];
        text += "\r\n";
    }
    text += "end.\r\n";
    return text;
}

// Has its own generator with a fixed seed, so building the big text leaves the caller's sequence
// untouched. It stops at the first whole line that reaches `bytes`, so the text may be slightly
// longer than asked.
std::string BigScript(qsizetype bytes) {
    std::mt19937_64 rng(7);
    const std::vector<std::string>& pool = Lines();
    std::string text;
    while (qsizetype(text.size()) < bytes) {
        text += pool[rng() % pool.size()];
        text += "\r\n";
    }
    return text;
}

void Fail(sqlite3* db, const QString& what) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), db ? sqlite3_errmsg(db) : "out of memory");
    std::exit(2);
}

// One transaction, one prepared statement, no journal: the rows go in as fast as the engine
// writes them.
void Write(const QString& path, const StoreShape& shape, const Plan& plan, std::mt19937_64& rng) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        Fail(db, path);
    const std::string setup = std::string("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                                          "PRAGMA cache_size = -65536; ") +
                              tvtest::StandardTable + "; BEGIN";
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db, path);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, "
                           "mnemocode_lc) VALUES (?, ?, ?, ?, ?)",
                           -1, &insert, nullptr) != SQLITE_OK)
        Fail(db, path);
    const std::string big = shape.bigRows > 0 ? BigScript(shape.bigBytes) : std::string();
    for (int i = 0; i < shape.rows; ++i) {
        const std::string& name = plan.names[std::size_t(i)];
        // Lowered in the program, because SQLite's built-in lower() folds only ASCII by default
        // and some names are Cyrillic.
        const std::string lower =
            tv::LowerCase(QString::fromStdString(name)).toUtf8().toStdString();
        const int npp = plan.npp[std::size_t(i)];
        std::string text = ScriptOf(plan, i, rng); // drawn always, so the rest stays the same
        // As npp is a permutation of 1 to rows, this picks exactly bigRows rows (or all, if there
        // are fewer), first in npp order but scattered in insertion order.
        if (npp <= shape.bigRows)
            text = big;
        sqlite3_bind_int(insert, 1, npp);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so name, text and lower
        // must stay alive and unchanged until the step below is done. Each pass binds all five
        // parameters again before stepping.
        sqlite3_bind_text(insert, 2, name.data(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, plan.library[std::size_t(i)] >= 0 ? 1 : 0);
        sqlite3_bind_text(insert, 4, text.data(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, lower.data(), int(lower.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            Fail(db, path);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db, path);
    sqlite3_close(db);
}

} // namespace

QString LibraryName(int i) {
    return QStringLiteral("Lib_%1").arg(i, 6, 10, QChar(u'0'));
}

// Two names give "uses", a line ending in a comma and a line ending in a semicolon. An empty list
// gives "uses" alone, with nothing to close it, so callers pass at least one name.
QStringList UsesLines(const QStringList& names) {
    QStringList lines{QStringLiteral("uses")};
    for (qsizetype i = 0; i < names.size(); ++i)
        lines << QStringLiteral("  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${%1}'%2")
                     .arg(names[i],
                          i + 1 == names.size() ? QStringLiteral(";") : QStringLiteral(","));
    return lines;
}

// A named folder is created if needed and outlives the run, so its stores can be found again.
// Without one, every call in the process shares a single scratch folder, which is deleted at
// normal exit.
QString StoreFolder(const QString& dir) {
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        return QDir(dir).absolutePath();
    }
    static const std::unique_ptr<QTemporaryDir> scratch = std::make_unique<QTemporaryDir>(
        QDir::tempPath() + QStringLiteral("/trelvane-bench-XXXXXX"));
    return scratch->path();
}

RealisticStore RealisticStoreIn(const QString& folder, const StoreShape& shape) {
    // The name carries all that shapes the content, since an existing file is reused on its name
    // alone: 1000 rows with 3 big ones of 4096 bytes make realistic2-1000-big3x4096.db.
    QString name = QStringLiteral("realistic%1-%2").arg(ShapeVersion).arg(shape.rows);
    if (shape.bigRows > 0)
        name += QStringLiteral("-big%1x%2").arg(shape.bigRows).arg(shape.bigBytes);
    const QString path = folder + u'/' + name + QStringLiteral(".db");
    // The seed depends on the row count but not on the big rows, so stores of equal size differ
    // only in the texts that are big.
    std::mt19937_64 rng(20261218u + unsigned(shape.rows));
    // Planned even when the file exists, because the library names returned come from the plan and
    // not from the store.
    const Plan plan = PlanRows(shape.rows, rng);
    if (!QFile::exists(path)) {
        // Made under another name and renamed once whole, so that a run stopped halfway leaves
        // no store that a later run would take for complete.
        const QString part = path + QStringLiteral(".part");
        std::fprintf(stderr, "(making %s)\n", qPrintable(path));
        Write(part, shape, plan, rng);
        if (!QFile::rename(part, path))
            Fail(nullptr, path);
    }
    return {path, shape.rows, plan.libraries};
}

// Removes any earlier file first, so rows never add to an old store. An empty string from
// InsertScriptRows means success; anything else ends the program.
void WriteStore(const QString& path, int n, const tvtest::RowSource& row) {
    QFile::remove(path);
    const QString error = tvtest::InsertScriptRows(path, n, row, true);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "build %s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(2);
    }
}

} // namespace bench
