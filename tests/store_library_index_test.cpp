// The library lookups of a visit of the list, answered from the keys read once, against the
// lookup statement itself on the same store.

#include "core/strings.h"
#include "store/single_value.h"
#include "tests/store_fixture.h"

#include <QRandomGenerator>

using namespace tvtest;
using tv::store::FS_LoadFromDB;
using tv::store::Query;

namespace {

class LibraryIndexTest : public StoreTest {
protected:
    // The trimmed scripts of every row the lookup statement matches, in id order. A blank key
    // runs no statement, so it matches nothing.
    QStringList matches(const QString& key) {
        if (tv::Trim(key).isEmpty())
            return {};
        Query all(QStringLiteral("all"), &store->FDConn);
        all.sql().setText(u"select fs_script from fs_scripts where mnemocode_lc = :k and "
                          u"its_lib = 1 order by rowid");
        all.setParam(QStringLiteral("k"), tv::LowerCase(tv::Trim(key)));
        all.open();
        while (all.canFetchMore())
            all.fetchMore();
        QStringList texts;
        for (qsizetype row = 0; row < all.recordCount(); ++row)
            texts << tv::Trim(all.displayText(row, 0));
        return texts;
    }

    // The lookup through the store, and whether it ran the statement on qTMP to answer.
    std::pair<QString, bool> lookUp(const QString& key) {
        store->qTMP.sql().setText(u"untouched");
        const QString text = store->loadLibrary(key);
        const bool ranStatement = store->qTMP.sql().count() == 0;
        store->qTMP.sql().clear();
        return {text, ranStatement};
    }

    QString statement(const QString& key) {
        return FS_LoadFromDB(&store->qTMP, key, true, &notifier);
    }
    // The id of the row the lookup statement reads, by the same condition in a statement of
    // its own; nothing when no row matches.
    std::optional<qint64> idStatement(const QString& key) {
        const QString id = tv::store::DB_Table_Field_AsString(
            &store->qTMP, "fs_scripts", "id", "mnemocode_lc = :mnemocode_lc and its_lib = 1",
            QString(), QString(), true, {{"mnemocode_lc", tv::store::LibraryKey(key)}}, &notifier);
        if (id.isEmpty())
            return std::nullopt;
        return id.toLongLong();
    }
};

// Every row a lookup has to judge: duplicate keys, keys of other types, its_lib in its stored
// forms, and keys that only an exact comparison tells apart.
const char* const MixedRows =
    "INSERT INTO fs_scripts (id, npp, mnemocode, its_lib, fs_script, mnemocode_lc) VALUES "
    "(10, 1, 'Dup', 1, 'dup of id 10', 'dup'),"
    "(5, 2, 'Dup', 1, 'dup of id 5', 'dup'),"
    "(11, 3, 'Dup', 1, 'dup of id 11', 'dup'),"
    "(12, 4, 'Int', 1, 'integer key', 42),"
    "(13, 5, 'Real', 1, 'real key', 1.5),"
    "(14, 6, 'Blob', 1, 'blob key', X'626c6f62'),"
    "(15, 7, 'Null', 1, 'null key', NULL),"
    "(16, 8, 'One', 1, 'its_lib 1', 'one'),"
    "(17, 9, 'TextOne', '1', 'its_lib text 1', 'textone'),"
    "(18, 10, 'RealOne', 1.0, 'its_lib 1.0', 'realone'),"
    "(19, 11, 'True', 'true', 'its_lib true', 'true'),"
    "(20, 12, 'BlobOne', X'31', 'its_lib blob 1', 'blobone'),"
    "(21, 13, 'Two', 2, 'its_lib 2', 'two'),"
    "(22, 14, 'NoLib', 0, 'its_lib 0', 'nolib'),"
    "(23, 15, 'NullLib', NULL, 'its_lib null', 'nulllib'),"
    "(24, 16, 'Mixed', 0, 'not a library', 'mixed'),"
    "(25, 17, 'Mixed', 1, 'the library', 'mixed'),"
    "(26, 18, 'Upper', 1, 'upper', 'Upper'),"
    "(27, 19, 'Pad', 1, 'pad', 'pad '),"
    "(28, 20, 'Библ', 1, 'cyrillic', 'библ'),"
    "(29, 21, 'Nul', 1, 'nul inside', 'a' || char(0) || 'b'),"
    "(30, 22, 'NullScript', 1, NULL, 'nullscript'),"
    "(31, 23, 'Blank', 1, ' \r\n ', 'blank'),"
    "(32, 24, 'Trim', 1, '\r\n  trimmed \t\r\n', 'trim'),"
    "(33, 25, 'Quote', 1, 'quote', 'o''brien'),"
    "(34, 26, 'Empty', 1, 'empty key', '')";

} // namespace

TEST_F(LibraryIndexTest, AnswersAsTheLookupStatementDoes) {
    makeStore();
    ExecSql(dbPath, MixedRows);
    struct Case {
        QString key;
        const char* text;
        bool statement; // the statement answers, not the keys
    };
    const Case cases[] = {
        {"Dup", "dup of id 5", false}, // the first in id order among equal keys
        {"42", "integer key", false},
        {"1.5", "real key", false},
        {"blob", "", false},
        {"null", "", false},
        {"one", "its_lib 1", false},
        {"textone", "its_lib text 1", false},
        {"realone", "its_lib 1.0", false},
        {"true", "", false},
        {"blobone", "", false},
        {"two", "", false},
        {"nolib", "", false},
        {"nulllib", "", false},
        {"MIXED", "the library", false},
        {"upper", "", false},
        {"pad", "", false},
        {"БИБЛ", "cyrillic", false},
        {U16(u"A\0B"), "nul inside", false},
        {"a", "", false},
        {"nullscript", "", false},
        {"blank", "", false},
        {"trim", "trimmed", false},
        {"O'Brien", "quote", false},
        {"x' or '1'='1", "", false},
        {"missing", "", false},
        {"  ", "", false},             // blank: nothing runs at all
        {U16(u"lib\xD800"), "", true}, // a lone surrogate: the engine's own conversion
    };
    store->qScr.open();
    for (const Case& c : cases) {
        const auto [text, ranStatement] = lookUp(c.key);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.key.toStdString();
        EXPECT_EQ(ranStatement, c.statement) << c.key.toStdString();
        EXPECT_EQ(text, statement(c.key)) << c.key.toStdString();
        const QStringList found = matches(c.key);
        EXPECT_EQ(text, found.isEmpty() ? QString() : found.first()) << c.key.toStdString();
    }
    EXPECT_TRUE(store->libraryIndex().ready());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// Generated stores: whatever the mix, a lookup gives the first row in id order that the
// statement matches, and the statement's own answer where the key is unique.
TEST_F(LibraryIndexTest, GeneratedStoresAgreeWithTheStatement) {
    const char* const itsLib[] = {"1", "'1'", "1.0", "'true'", "0", "2", "NULL", "X'31'", "' 1'"};
    for (quint32 seed = 1; seed <= 4; ++seed) {
        useFile(QStringLiteral("gen%1.db").arg(seed));
        makeStore();
        QRandomGenerator random(seed);
        QStringList values;
        for (int id = 1; id <= 300; ++id) {
            const int k = int(random.bounded(40));
            QString key;
            switch (random.bounded(10)) {
            case 0:
                key = QStringLiteral("'K%1'").arg(k); // never found: upper case
                break;
            case 1:
                key = QString::number(k); // an integer, stored as its text
                break;
            case 2:
                key = QStringLiteral("CAST('k%1' AS BLOB)").arg(k);
                break;
            case 3:
                key = QStringLiteral("NULL");
                break;
            default:
                key = QStringLiteral("'k%1'").arg(k);
            }
            values << QStringLiteral("(%1, %2, 'M', %3, 'row %1', %4)")
                          .arg(id * 7 % 307)
                          .arg(random.bounded(50))
                          .arg(QString::fromUtf8(itsLib[random.bounded(int(std::size(itsLib)))]))
                          .arg(key);
        }
        ExecSql(dbPath, "INSERT INTO fs_scripts (id, npp, mnemocode, its_lib, fs_script, "
                        "mnemocode_lc) VALUES " +
                            values.join(','));
        store->qScr.open();
        for (int k = 0; k < 45; ++k) {
            for (const QString& key : {QStringLiteral("k%1").arg(k), QString::number(k)}) {
                const auto [text, ranStatement] = lookUp(key);
                EXPECT_FALSE(ranStatement) << key.toStdString();
                const QStringList found = matches(key);
                EXPECT_EQ(text, found.isEmpty() ? QString() : found.first())
                    << key.toStdString() << seed;
                if (found.size() == 1) {
                    EXPECT_EQ(text, statement(key)) << key.toStdString() << seed;
                }
            }
        }
        EXPECT_TRUE(store->libraryIndex().ready());
    }
}

// Where the keys cannot be compared byte for byte, or rows not read by id, every lookup runs
// the statement and so finds what it finds.
TEST_F(LibraryIndexTest, OtherStoresFallBackToTheStatement) {
    const QString columns = "npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, id INTEGER "
                            "PRIMARY KEY, fs_script TEXT, ";
    const QString rows = " (npp, mnemocode, its_lib, id, fs_script, mnemocode_lc) VALUES "
                         "(1, 'Lib_A', 1, 1, 'text A', %1), (2, 'Lib_B', 1, 2, 'text B', 'lib_b')";
    struct Case {
        const char* name;
        QString schema;
        QString insert;
        const char* libA; // what looking up lib_a finds
    };
    const Case cases[] = {
        {"NOCASE key",
         "CREATE TABLE fs_scripts (" + columns + "mnemocode_lc VARCHAR(100) COLLATE NOCASE)",
         "INSERT INTO fs_scripts" + rows.arg("'LIB_A'"), "text A"},
        {"RTRIM key",
         "CREATE TABLE fs_scripts (" + columns + "mnemocode_lc VARCHAR(100) COLLATE RTRIM)",
         "INSERT INTO fs_scripts" + rows.arg("'lib_a  '"), "text A"},
        {"WITHOUT ROWID",
         "CREATE TABLE fs_scripts (" + columns + "mnemocode_lc VARCHAR(100)) WITHOUT ROWID",
         "INSERT INTO fs_scripts" + rows.arg("'lib_a'"), "text A"},
        {"a view",
         "CREATE TABLE scripts (" + columns +
             "mnemocode_lc VARCHAR(100)); CREATE VIEW fs_scripts AS SELECT * FROM "
             "scripts",
         "INSERT INTO scripts" + rows.arg("'lib_a'"), "text A"},
        {"UTF-16",
         "PRAGMA encoding = 'UTF-16le'; CREATE TABLE fs_scripts (" + columns +
             "mnemocode_lc VARCHAR(100))",
         "INSERT INTO fs_scripts" + rows.arg("'lib_a'"), "text A"},
        {"row id names taken",
         "CREATE TABLE fs_scripts (" + columns + "mnemocode_lc VARCHAR(100), rowid, _rowid_, oid)",
         "INSERT INTO fs_scripts" + rows.arg("'lib_a'"), "text A"},
    };
    int n = 0;
    for (const Case& c : cases) {
        useFile(QStringLiteral("shape%1.db").arg(n++));
        ExecSql(dbPath, c.schema);
        ExecSql(dbPath, c.insert);
        store->qScr.open();
        for (const char* key : {"lib_a", "LIB_B", "missing"}) {
            const auto [text, ranStatement] = lookUp(key);
            EXPECT_TRUE(ranStatement) << c.name << key;
            EXPECT_EQ(text, statement(key)) << c.name << key;
        }
        EXPECT_EQ(lookUp("Lib_A").first, c.libA) << c.name;
        EXPECT_FALSE(store->libraryIndex().ready()) << c.name;
    }
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// The keys belong to one visit of the list: read at its first lookup, dropped when it closes.
// Outside a visit the statement answers.
TEST_F(LibraryIndexTest, KeysAreReadOncePerVisit) {
    makeStore({{1, "Lib_A", 1, "text A"}, {2, "Lib_B", 1, "text B"}});
    EXPECT_EQ(lookUp("lib_a"), std::make_pair(QStringLiteral("text A"), true));
    store->qScr.open();
    EXPECT_FALSE(store->libraryIndex().ready());
    EXPECT_EQ(lookUp("lib_a"), std::make_pair(QStringLiteral("text A"), false));
    EXPECT_TRUE(store->libraryIndex().ready());
    EXPECT_EQ(lookUp("lib_b"), std::make_pair(QStringLiteral("text B"), false));
    store->qScr.close();
    EXPECT_FALSE(store->libraryIndex().ready());
    EXPECT_EQ(lookUp("lib_b"), std::make_pair(QStringLiteral("text B"), true));
    store->qScr.open();
    EXPECT_EQ(lookUp("nope"), std::make_pair(QString(), false));
    EXPECT_TRUE(store->libraryIndex().ready());
}

// A lock of another process before the first read fails the opening of the list; the lookups
// that follow run the statement, with its text shown before the same error.
TEST_F(LibraryIndexTest, ALockedStoreFailsAsTheStatementDoes) {
    makeStore({{1, "Lib_A", 1, "text A"}});
    LockHolder other(dbPath);
    EXPECT_EQ(ErrorOf([&] { store->qScr.open(); }),
              "[FireDAC][Phys][SQLite] ERROR: database is locked");
    EXPECT_EQ(ErrorOf([&] { store->loadLibrary("Lib_A"); }),
              "[FireDAC][Phys][SQLite] ERROR: database is locked");
    EXPECT_EQ(notifier.messages,
              QStringList({"select\r\nfs_script\r\nfrom\r\nfs_scripts\r\nwhere\r\n"
                           "mnemocode_lc = :mnemocode_lc and its_lib = 1\r\n"}));
    EXPECT_FALSE(store->libraryIndex().ready());
    other.release();
    store->qScr.open();
    EXPECT_EQ(lookUp("lib_a"), std::make_pair(QStringLiteral("text A"), false));
}

// A read-only connection takes no exclusive lock, so other programs may write during a visit:
// the list and the lookups run their own statements.
TEST_F(LibraryIndexTest, AReadOnlyConnectionRunsTheStatements) {
    makeStore({{1, "Lib_A", 1, "text A"}, {2, "Main", 0, "main"}});
    store->FDConn.setReadOnly(true);
    store->qScr.open();
    EXPECT_FALSE(store->qScr.keyed());
    EXPECT_EQ(store->qScr.recordCount(), 2);
    EXPECT_EQ(lookUp("lib_a"), std::make_pair(QStringLiteral("text A"), true));
    EXPECT_EQ(lookUp("nope"), std::make_pair(QString(), true));
    EXPECT_FALSE(store->libraryIndex().ready());
}

// A read transaction holds the file in one state, so a read-only connection may answer from the
// keys too: with the row and its id, as the lookup statement and the id statement would, and
// with what a writer commits meanwhile unseen by both.
TEST_F(LibraryIndexTest, AReadTransactionLetsAReadOnlyConnectionUseTheKeys) {
    makeStore();
    ExecSql(dbPath, MixedRows);
    store->FDConn.setReadOnly(true);
    EXPECT_FALSE(store->findIndexed("dup"));
    {
        const tv::store::ScriptStore::Reading reading(*store);
        EXPECT_EQ(statement("one"), "its_lib 1"); // connects: the keys are read on an open file
        for (const QString key : {"Dup", "42", "blob", "one", "MIXED", "БИБЛ", "nullscript",
                                  "blank", "trim", "O'Brien", "missing", "two"}) {
            const auto hit = store->findIndexed(key);
            ASSERT_TRUE(hit) << key.toStdString();
            EXPECT_EQ(hit->text, statement(key)) << key.toStdString();
            const std::optional<qint64> id = idStatement(key);
            EXPECT_EQ(hit->id, id.value_or(0)) << key.toStdString();
            EXPECT_EQ(hit->found, id.has_value()) << key.toStdString();
        }
        EXPECT_FALSE(store->findIndexed("  ")); // blank: nothing to look up at all
        // The shared lock keeps writers out of a rollback-journal store until the end.
        EXPECT_NE(
            RunShell(dbPath, "UPDATE fs_scripts SET fs_script = 'new' WHERE id = 16").exitCode, 0);
    }
    EXPECT_FALSE(store->libraryIndex().ready());
    EXPECT_EQ(RunShell(dbPath, "UPDATE fs_scripts SET fs_script = 'new' WHERE id = 16").exitCode,
              0);
    EXPECT_EQ(store->loadLibrary("one"), "new");
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(LibraryIndexTest, AReadTransactionOnAWalStoreKeepsItsOwnState) {
    makeStore({{1, "Lib_A", 1, "text A"}});
    CommitInWal(dbPath, "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, "
                        "mnemocode_lc) VALUES (2, 'Lib_B', 1, 'text B', 'lib_b')");
    store->FDConn.setReadOnly(true);
    {
        const tv::store::ScriptStore::Reading reading(*store);
        EXPECT_EQ(statement("lib_b"), "text B");
        ASSERT_TRUE(store->findIndexed("lib_b"));
        EXPECT_EQ(store->findIndexed("lib_b")->text, "text B");
        // A writer commits meanwhile; both ways of looking up still see the state read first.
        ASSERT_EQ(RunShell(dbPath, "UPDATE fs_scripts SET fs_script = 'changed'; INSERT INTO "
                                   "fs_scripts (npp, mnemocode, its_lib, fs_script, mnemocode_lc) "
                                   "VALUES (3, 'Lib_C', 1, 'text C', 'lib_c')")
                      .exitCode,
                  0);
        for (const char* key : {"lib_a", "lib_b", "lib_c"}) {
            EXPECT_EQ(store->findIndexed(key)->text, statement(key)) << key;
        }
        EXPECT_EQ(statement("lib_a"), "text A");
        EXPECT_EQ(statement("lib_c"), "");
    }
    const tv::store::ScriptStore::Reading again(*store);
    ASSERT_TRUE(store->findIndexed("lib_c"));
    EXPECT_EQ(store->findIndexed("lib_c")->text, "text C");
    EXPECT_EQ(store->findIndexed("lib_a")->text, "changed");
}
