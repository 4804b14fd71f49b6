// The database tab's parse: the uses section of the current script resolved against the store's
// libraries, each library written as a file, until the result is shown. Each figure beside its
// floors in the same run, medians of alternating rounds with their spread:
//
// - the window's parse (click to result shown) and the resolution alone (the store, no window)
//   on a uses section of 1,000 and 10,000 entries over 10,000 stored libraries, against the walk
//   answered from the library keys with the same files written plainly and one syncfs, and (at
//   1,000 entries, the resolution alone) against one raw prepared statement per entry with the
//   program's safe writes (both must write the same files);
// - 1,000 library lookups through the store against one raw prepared statement;
// - on the realistic stores of 10,000 and 100,000 rows (--million adds 1,000,000), a parse
//   naming 20 libraries (4 of them missing): the first in a visit of the list against one narrow
//   scan of the library keys, and the second in the same visit against writing the same files
//   again.
//
//   QT_QPA_PLATFORM=offscreen db_parse_bench [--million] [--dir DIR] [--rounds N]

#include "bench/engine_floors.h"
#include "bench/harness.h"
#include "bench/realistic_store.h"
#include "bench/silent_notifier.h"
#include "bench/store_at.h"
#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/mnemo.h"
#include "core/safe_file.h"
#include "core/save_encoding.h"
#include "core/strings.h"
#include "store/script_store.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

using bench::Sample;
using bench::Side;
using bench::SilentNotifier;
using tv::store::ScriptStore;

constexpr int StoredLibraries = 10000;

QStringList ScriptNaming(const QStringList& names) {
    return QStringList{"#language PascalScript", ""} + bench::UsesLines(names) +
           QStringList{"begin", "end."};
}

void SyncFolder(const QString& folder) {
    const int fd = ::open(folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::syncfs(fd);
    ::close(fd);
}

// --- the uses section's worst case: many entries, many libraries ----------------------------

// The walk answered from the library keys (a read transaction holds them, as a visit of the
// list does) and each file written plainly.
class PlainWrites : public tv::LibrarySource {
public:
    explicit PlainWrites(ScriptStore& store) : store_(store) {}
    QString loadLibrary(const QString& sMnemo) override { return store_.loadLibrary(sMnemo); }
    std::optional<tv::SavedFile> saveLibrary(const QString& path,
                                             const tv::LineList& lines) override {
        const QByteArray bytes = tv::SaveEncoding::system().encode(lines.text());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::exit(1);
        return tv::SavedFile{bytes.size(), false};
    }

private:
    ScriptStore& store_;
};

// One raw statement per entry, each library written as the program writes it.
void RawLookupsAndSafeWrites(const QString& db, const QString& libDir, const QStringList& names) {
    sqlite3* raw = bench::RawConnect(db);
    sqlite3_stmt* stmt = nullptr;
    bench::Check(sqlite3_prepare_v2(raw, bench::LookupStatement, -1, &stmt, nullptr), raw,
                 "lookup");
    for (const QString& mnemo : names) {
        const QString lc = tv::LowerCase(mnemo);
        sqlite3_bind_text16(stmt, 1, lc.utf16(), int(lc.size() * 2), SQLITE_TRANSIENT);
        QString text;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            text = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0)),
                                      sqlite3_column_bytes16(stmt, 0) / 2);
        sqlite3_reset(stmt);
        const QByteArray bytes = tv::SaveEncoding::system().encode(
            tv::LineList::join(tv::LineList::split(tv::Trim(text))));
        tv::WriteFileReplacing(libDir + mnemo + ".pas", bytes);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

QByteArray FolderBytes(const QString& folder) {
    QByteArray all;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile f(folder + name);
        f.open(QIODevice::ReadOnly);
        all += name.toUtf8() + '\0' + f.readAll();
    }
    return all;
}

// The names of `entries` uses entries: at 1,000 drawn at random (some twice), else each
// library once.
QStringList EntryNames(int entries) {
    std::mt19937 rng(42);
    QStringList names;
    for (int i = 0; i < entries; ++i)
        names << bench::LibraryName(entries < StoredLibraries ? int(rng() % StoredLibraries) : i);
    return names;
}

// A store of 10,000 libraries and, first in the list, the script whose uses section names them.
void WriteLibraryStore(const QString& path, const QStringList& names) {
    bench::WriteStore(path, StoredLibraries + 1, [&](int i) {
        if (i == StoredLibraries)
            return tvtest::ScriptRow{-1, "Main", 0, ScriptNaming(names).join("\r\n")};
        QString text = QStringLiteral("unit %1;\r\n").arg(bench::LibraryName(i));
        for (int k = 0; k < 20; ++k)
            text += QStringLiteral("  procedure Шаг%1; begin end;\r\n").arg(k);
        return tvtest::ScriptRow{i, bench::LibraryName(i), 1, text + QStringLiteral("end.\r\n")};
    });
}

void ManyEntries(const QString& scratch, int entries, int rounds) {
    const QString folder = scratch + QStringLiteral("/entries%1/").arg(entries);
    QDir().mkpath(folder);
    const QString db = folder + "Trelvane.db", libDir = folder + "FS/lib/";
    const QStringList names = EntryNames(entries);
    WriteLibraryStore(db, names);
    const QStringList script = ScriptNaming(names);
    SilentNotifier notifier;
    tv::LineList vars(tv::EnvVars_Defaults());
    tv::EnvVars_Init(vars, folder + "Trelvane");
    const auto resolution = [&] {
        auto store = bench::StoreAt(db, &notifier);
        tv::LineList text(script);
        tv::tarvBase_Main_Script_Mnemo_Prepare(store.get(), &text, &vars);
    };
    const auto freshLibraries = [&] {
        // Every side writes new files, with nothing of the last run left to write back.
        QDir(libDir).removeRecursively();
        QDir().mkpath(libDir);
        ::sync();
    };
    if (entries <= 1000) {
        freshLibraries();
        resolution();
        const QByteArray ours = FolderBytes(libDir);
        freshLibraries();
        RawLookupsAndSafeWrites(db, libDir, names);
        if (FolderBytes(libDir) != ours) {
            std::fprintf(stderr, "the library files of the resolution and the floor differ\n");
            std::exit(1);
        }
    }
    tv::TfMain window(folder + "Trelvane", &notifier);
    window.show();
    window.findChild<QTabWidget*>(QStringLiteral("pcMain"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto* button = window.findChild<QAbstractButton*>(QStringLiteral("sbFS_Parsing_from_DB"));
    const auto inLoop = [](std::function<void()> f) {
        return [f] {
            return bench::Time([&] {
                f();
                QCoreApplication::processEvents();
            });
        };
    };
    std::vector<Side> sides = {
        {"floor: the walk through the library keys + plain writes + one syncfs", inLoop([&] {
             auto store = bench::StoreAt(db, &notifier);
             const ScriptStore::Reading reading(*store);
             PlainWrites source(*store);
             tv::LineList text(script);
             tv::tarvBase_Main_Script_Mnemo_Prepare(&source, &text, &vars);
             tv::tarvBase_Main_Script_EnvVars_Prepare(&text, &vars);
             SyncFolder(folder);
         }),
         freshLibraries},
        {"the window's parse, click to result shown", inLoop([&] { button->click(); }),
         freshLibraries},
    };
    // Outside a visit each reference is one statement, a scan of the table: at 1,000 entries
    // only, beside the same statements run raw.
    if (entries <= 1000) {
        sides.push_back(
            {"the resolution alone (the store, no window)", inLoop(resolution), freshLibraries});
        sides.push_back({"floor: a raw statement per entry + the program's safe writes",
                         inLoop([&] { RawLookupsAndSafeWrites(db, libDir, names); }),
                         freshLibraries});
    }
    bench::Alternate(sides, rounds);
    bench::PrintSides(QStringLiteral("database parse, %1 uses entries, %2 stored libraries, %3 "
                                     "files written")
                          .arg(entries)
                          .arg(StoredLibraries)
                          .arg(QDir(libDir).entryList(QDir::Files).size()),
                      sides, 0);
}

// 1,000 lookups of libraries by mnemocode, every third in upper case, on a connected store.
void Lookups(const QString& scratch, int rounds) {
    const QString db = scratch + QStringLiteral("/entries1000/Trelvane.db");
    QStringList names;
    std::mt19937 rng(7);
    for (int i = 0; i < 1000; ++i) {
        const QString name = bench::LibraryName(int(rng() % StoredLibraries));
        names << (i % 3 == 0 ? tv::UpperCase(name) : name);
    }
    auto store = bench::StoreAt(db);
    store->qScr.open(); // connected, as when the parse button runs
    store->qScr.close();
    sqlite3* raw = bench::RawConnect(db);
    sqlite3_stmt* stmt = nullptr;
    bench::Check(sqlite3_prepare_v2(raw, bench::LookupStatement, -1, &stmt, nullptr), raw,
                 "lookup");
    std::vector<Side> sides = {
        {"floor: one raw statement, bound and stepped per lookup",
         [&] {
             return bench::Time([&] {
                 for (const QString& name : names) {
                     const QString key = tv::LowerCase(tv::Trim(name));
                     sqlite3_bind_text16(stmt, 1, key.utf16(), int(key.size() * 2),
                                         SQLITE_TRANSIENT);
                     if (sqlite3_step(stmt) == SQLITE_ROW &&
                         sqlite3_column_type(stmt, 0) != SQLITE_NULL)
                         bench::Sink += std::size_t(
                             tv::Trim(QString::fromUtf16(static_cast<const char16_t*>(
                                                             sqlite3_column_text16(stmt, 0)),
                                                         sqlite3_column_bytes16(stmt, 0) / 2))
                                 .size());
                     sqlite3_reset(stmt);
                 }
             });
         }},
        {"the store's library lookups",
         [&] {
             return bench::Time([&] {
                 for (const QString& name : names)
                     bench::Sink += std::size_t(store->loadLibrary(name).size());
             });
         }},
    };
    bench::Alternate(sides, rounds);
    bench::PrintSides(
        QStringLiteral("1,000 library lookups, %1 stored libraries").arg(StoredLibraries), sides,
        0);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

// --- a parse as users make it, on the realistic stores --------------------------------------

// The narrow scan of the library keys on a connection that has just sorted the list's keys, as
// in a visit.
Sample LibraryKeyScan(const QString& path) {
    sqlite3* db = bench::RawConnect(path);
    sqlite3_stmt* stmt = nullptr;
    bench::Check(sqlite3_prepare_v2(db, bench::KeysSort, -1, &stmt, nullptr), db, "sort");
    bench::Sink += sqlite3_step(stmt) == SQLITE_ROW ? 1 : 0;
    sqlite3_finalize(stmt);
    const Sample t = bench::Time([&] {
        bench::Check(sqlite3_prepare_v2(db, bench::LibraryKeyScan, -1, &stmt, nullptr), db, "scan");
        while (sqlite3_step(stmt) == SQLITE_ROW)
            bench::ReadColumns(stmt);
    });
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return t;
}

// The files a parse writes, written the same way from the texts it fetched.
Sample WriteFiles(const QString& folder, const QStringList& names, const QStringList& texts) {
    return bench::Time([&] {
        for (qsizetype i = 0; i < names.size(); ++i) {
            tv::LineList lines;
            lines.setText(texts[i]);
            if (lines.count() > 0)
                lines.saveToFile(folder + names[i] + QStringLiteral(".pas"));
        }
    });
}

void ParseInAVisit(const bench::RealisticStore& store, const QString& scratch, int rounds) {
    QStringList names;
    for (int i = 0; i < 16; ++i)
        names << store.libraries[int(qsizetype(i) * store.libraries.size() / 16)];
    for (int i = 0; i < 4; ++i)
        names.insert(i * 5 + 2, QStringLiteral("Missing_%1").arg(i));
    const QStringList script = ScriptNaming(names);
    const QString folder = scratch + QStringLiteral("/prog%1/").arg(store.rows);
    const QString writeDir = scratch + QStringLiteral("/write%1/").arg(store.rows);
    QDir().mkpath(folder);
    QDir().mkpath(writeDir);
    tv::LineList vars(tv::EnvVars_Defaults());
    tv::EnvVars_Init(vars, folder + QStringLiteral("Trelvane"));
    QStringList texts; // what the libraries hold, as the parse writes them
    {
        auto reader = bench::StoreAt(store.path);
        reader->qScr.open();
        for (const QString& name : names)
            texts << reader->loadLibrary(name);
    }
    const auto parse = [&](ScriptStore& s) {
        tv::LineList text(script);
        return bench::Time([&] { tv::tarvBase_Main_Script_Mnemo_Prepare(&s, &text, &vars); });
    };
    // Each side is one visit or its floors; what follows the first step in it goes in these.
    std::vector<double> seconds, lookups, rewrites;
    std::vector<Side> sides = {
        {"floor: one narrow scan of the library keys",
         [&] {
             const Sample scan = LibraryKeyScan(store.path);
             // Written twice in a row, as the two parses write them: the second write's
             // flushes wait for what the first left to the disk, as the second parse's do.
             WriteFiles(writeDir, names, texts);
             rewrites.push_back(WriteFiles(writeDir, names, texts).wall);
             return scan;
         }},
        {"the first parse in a visit",
         [&] {
             auto ours = bench::StoreAt(store.path);
             ours->qScr.open(); // the visit; its sort is not the parse's
             const Sample first = parse(*ours);
             seconds.push_back(parse(*ours).wall);
             lookups.push_back(bench::Seconds([&] {
                 for (const QString& name : names)
                     bench::Sink += std::size_t(ours->loadLibrary(name).size());
             }));
             return first;
         }},
    };
    bench::Alternate(sides, rounds);
    bench::PrintSides(QStringLiteral("a parse naming 20 libraries (4 missing), %1 realistic rows")
                          .arg(store.rows),
                      sides, 0);
    const bench::Spread second = bench::SpreadOf(seconds), rewrite = bench::SpreadOf(rewrites);
    std::printf("  %-52s %s\n  %-52s %s   %.2fx\n", "floor: writing the same files again",
                qPrintable(bench::SpreadText(rewrite, 1e3, 1)), "the second parse in the visit",
                qPrintable(bench::SpreadText(second, 1e3, 1)), second.median / rewrite.median);
    std::printf("  %-52s %s\n", "its 20 lookups alone, once more in the visit",
                qPrintable(bench::SpreadText(bench::SpreadOf(lookups), 1e3, 1)));
    auto outside = bench::StoreAt(store.path);
    std::printf("  %-52s %.1f (once)\n", "the statement per reference, outside a visit",
                parse(*outside).wall * 1e3);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bench::Options options = bench::ParseOptions(argc, argv);
    const int rounds = options.rounds > 0 ? options.rounds : 7;
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/db_parse_bench-XXXXXX"));
    ManyEntries(scratch.path(), 1000, rounds);
    ManyEntries(scratch.path(), 10000, rounds);
    Lookups(scratch.path(), rounds);
    std::vector<int> sizes = {10000, 100000};
    if (options.million)
        sizes.push_back(1000000);
    const QString stores = bench::StoreFolder(options.dir);
    for (const int rows : sizes)
        ParseInAVisit(bench::RealisticStoreIn(stores, {rows}), scratch.path(), rounds * 2);
    std::printf("(checksum %zu)\n", bench::Sink);
    return 0;
}
