// The list read through its sorted row ids against the list statement itself, on the same
// store: the same npp sequence, the same rows in each run of equal npp, those in id order.

#include "store/script_rows.h"
#include "tests/store_fixture.h"

#include <QRandomGenerator>
#include <algorithm>
#include <sqlite3.h>

using namespace tvtest;
using tv::store::Query;

namespace {

using Rows = QList<QStringList>;

class KeyedList : public StoreTest {
protected:
    // Every row of the open list, one cell per field, null told apart from the empty text.
    static Rows allRows(Query& q) {
        while (q.canFetchMore())
            q.fetchMore();
        Rows rows;
        for (qsizetype row = 0; row < q.recordCount(); ++row) {
            QStringList cells;
            for (int f = 0; f < q.fieldCount(); ++f)
                cells << (q.isNull(row, f) ? QStringLiteral("<null>") : q.displayText(row, f));
            rows << cells;
        }
        return rows;
    }

    // The list's own statement, run as it is: a change of the text forgets the keyed order.
    Rows plainRows() {
        Query plain(QStringLiteral("qScr"), &store->FDConn);
        tv::store::SetUpScriptList(plain);
        plain.sql().assign(plain.sql().lines());
        plain.open();
        EXPECT_FALSE(plain.keyed());
        return allRows(plain);
    }

    // The ids in the order of the walk that reads every row once (the command line's).
    QList<qint64> walkedIds() {
        QList<qint64> ids;
        for (const tv::store::ScriptListRow& row : tv::store::ReadScriptRows(store->FDConn))
            ids << row.id;
        return ids;
    }

    // Both lists hold the same npp sequence and the same rows in each run of equal npp; where
    // idOrder, the keyed runs are in ascending id order.
    static void expectSameRuns(const Rows& keyed, const Rows& plain, bool idOrder,
                               const char* what) {
        ASSERT_EQ(keyed.size(), plain.size()) << what;
        for (qsizetype start = 0, end = 0; start < keyed.size(); start = end) {
            end = start;
            while (end < keyed.size() && keyed[end][0] == keyed[start][0])
                ++end;
            Rows a = keyed.mid(start, end - start), b = plain.mid(start, end - start);
            for (const QStringList& row : b)
                EXPECT_EQ(row[0], keyed[start][0]) << what << " npp sequences differ at " << start;
            if (idOrder) {
                EXPECT_TRUE(std::is_sorted(a.begin(), a.end(),
                                           [](const auto& x, const auto& y) {
                                               return x[3].toLongLong() < y[3].toLongLong();
                                           }))
                    << what << " run at " << start;
            }
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << what << " run at " << start;
        }
    }

    // The keyed list's rows, after checking them against the statement's.
    Rows expectListAsStatement(bool keyed, bool idOrder, const char* what) {
        store->qScr.open();
        EXPECT_EQ(store->qScr.keyed(), keyed) << what;
        const Rows rows = allRows(store->qScr);
        store->qScr.close();
        expectSameRuns(rows, plainRows(), idOrder, what);
        return rows;
    }
};

} // namespace

// Generated stores with ties and nulls in npp, ids out of insertion order and gaps.
TEST_F(KeyedList, GeneratedStoresListAsTheStatement) {
    for (quint32 seed = 1; seed <= 4; ++seed) {
        useFile(QStringLiteral("gen%1.db").arg(seed));
        makeStore();
        QRandomGenerator random(seed);
        QStringList values;
        const int count = 60 + int(random.bounded(200));
        for (int i = 1; i <= count; ++i) {
            const QString npp = random.bounded(10) == 0
                                    ? QStringLiteral("NULL")
                                    : QString::number(int(random.bounded(25)) - 5);
            values << QStringLiteral("(%1, %2, 'M%1', %3, 'script %1', 'm%1')")
                          .arg(i * 13 % 401)
                          .arg(npp)
                          .arg(random.bounded(2));
        }
        ExecSql(dbPath, "INSERT INTO fs_scripts (id, npp, mnemocode, its_lib, fs_script, "
                        "mnemocode_lc) VALUES " +
                            values.join(',') + "; DELETE FROM fs_scripts WHERE id % 7 = 0");
        store->qScr.open();
        EXPECT_TRUE(store->qScr.sortedInProgram());
        EXPECT_EQ(store->qScr.recordCount(), 50);
        store->qScr.close();
        expectListAsStatement(true, true, "generated");
    }
}

// npp of every storage class, in the order the engine sorts them, with ties in each.
TEST_F(KeyedList, NppOfEveryKindSortsAsInTheStatement) {
    makeStore();
    ExecSql(dbPath, "INSERT INTO fs_scripts (id, npp, mnemocode, fs_script, mnemocode_lc) VALUES "
                    "(9, 'abc', 'T1', 'a', 't1'), (2, 2.5, 'R1', 'b', 'r1'), (7, NULL, 'N1', "
                    "'c', 'n1'), (3, X'00', 'B1', 'd', 'b1'), (8, 2.5, 'R2', 'e', 'r2'), "
                    "(1, 'abc', 'T2', 'f', 't2'), (4, -1, 'I1', 'g', 'i1'), (6, NULL, 'N2', "
                    "'h', 'n2'), (5, '10', 'S1', 'i', 's1')");
    expectListAsStatement(true, false, "every kind");
}

// The program's order, and the command line's walk, against the engine's "order by npp, rowid",
// row for row, on generated stores holding every storage class in npp: NULL, integers at both
// ends of their range, reals equal to integers, beside them and beyond the integers' range, text
// (prefixes, letter case, bytes above ASCII), blobs, each value many times. The values go in
// through a column without affinity, as another program could have stored them.
TEST_F(KeyedList, ProgramOrderIsTheEnginesOnEveryKindOfNpp) {
    const QStringList pool = {"NULL",
                              "0",
                              "-1",
                              "2",
                              "2.0",
                              "2.5",
                              "0.0",
                              "-0.0",
                              "1.9999999999999998",
                              "9223372036854775807",
                              "9223372036854775806",
                              "-9223372036854775808",
                              "9223372036854775807.0",
                              "-9223372036854775808.0",
                              "9223372036854774784.0",
                              "9007199254740993",
                              "9007199254740992",
                              "9007199254740992.0",
                              "-9007199254740993",
                              "-9007199254740992.0",
                              "1e300",
                              "-1e300",
                              "'abc'",
                              "'ab'",
                              "''",
                              "'ABC'",
                              "'abc '",
                              "'\xc3\xa9'",
                              "'10'",
                              "'2'",
                              "X''",
                              "X'00'",
                              "X'0001'",
                              "X'FF'",
                              "X'616263'"};
    for (quint32 seed = 1; seed <= 3; ++seed) {
        useFile(QStringLiteral("kinds%1.db").arg(seed));
        ExecSql(dbPath, "CREATE TABLE fs_scripts (npp BLOB, mnemocode VARCHAR(100), its_lib "
                        "BOOLEAN, id INTEGER PRIMARY KEY, fs_script TEXT, mnemocode_lc "
                        "VARCHAR(100))");
        QRandomGenerator random(seed);
        QStringList values;
        for (int i = 0; i < 400; ++i) {
            const QString& npp = pool[int(random.bounded(pool.size()))];
            values << QStringLiteral("(%1, %2, 'M', 0, 's', 'm')")
                          .arg(qint64(random.bounded(1000000)) * 7919 % 1000003 - 500000)
                          .arg(npp);
        }
        ExecSql(dbPath, "INSERT OR IGNORE INTO fs_scripts (id, npp, mnemocode, its_lib, "
                        "fs_script, mnemocode_lc) VALUES " +
                            values.join(','));
        ExecSql(dbPath, "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = "
                        "replace(sql, 'npp BLOB', 'npp INTEGER') WHERE name = 'fs_scripts'");
        newStore();

        const auto ids = [](Query& q) {
            const int id = q.fieldIndex(u"id");
            while (q.canFetchMore())
                q.fetchMore();
            QList<qint64> order;
            for (qsizetype row = 0; row < q.recordCount(); ++row)
                order << tv::store::AsInt64(q.value(row, id));
            q.close();
            return order;
        };
        Query engine(QStringLiteral("qScr"), &store->FDConn);
        tv::store::SetUpScriptList(engine);
        engine.sql().assign({"select * from fs_scripts order by npp, rowid"});
        engine.open();
        ASSERT_FALSE(engine.keyed());
        const QList<qint64> expected = ids(engine);
        store->qScr.open();
        ASSERT_TRUE(store->qScr.sortedInProgram());
        EXPECT_EQ(ids(store->qScr), expected) << "seed " << seed;
        EXPECT_EQ(walkedIds(), expected) << "seed " << seed;
        EXPECT_GT(expected.size(), 300);
    }
}

// The order column keeps its collation, an index changes nothing, and where rows cannot be
// read by id the statement lists them; the command line's walk lists the keyed rows in the
// window's order. (Text in npp shows as 0, so the mnemocodes tell the order of the NOCASE case.)
TEST_F(KeyedList, OtherTablesListAsTheStatement) {
    const QString columns = "mnemocode VARCHAR(100), its_lib BOOLEAN, id INTEGER PRIMARY KEY, "
                            "fs_script TEXT, mnemocode_lc VARCHAR(100)";
    const QString rows = " (npp, mnemocode, its_lib, id, fs_script, mnemocode_lc) VALUES "
                         "(3, 'C', 1, 5, 'c', 'c'), (1, 'A', 0, 9, 'a', 'a'), (3, 'D', 1, 2, "
                         "'d', 'd'), (NULL, 'N', 1, 7, 'n', 'n'), (2, 'B', 1, 1, 'b', 'b')";
    struct Case {
        const char* name;
        QString schema;
        QString insert;
        bool keyed;
        bool program;                     // the keys sorted by the program, else by the engine
        const char* mnemocodes = nullptr; // the keyed order, where npp does not show it
    };
    const Case cases[] = {
        {"NOCASE npp", "CREATE TABLE fs_scripts (npp INTEGER COLLATE NOCASE, " + columns + ")",
         "INSERT INTO fs_scripts (npp, mnemocode, id) VALUES ('b', 'x', 1), ('A', 'y', 2), "
         "('a', 'z', 3), ('B', 'w', 4), (1, 'v', 5)",
         true, false, "v y z x w"},
        {"index on npp",
         "CREATE TABLE fs_scripts (npp INTEGER, " + columns +
             "); CREATE INDEX by_npp ON fs_scripts (npp DESC)",
         "INSERT INTO fs_scripts" + rows, true, true},
        {"a column named rowid",
         "CREATE TABLE fs_scripts (npp INTEGER, " + columns + ", rowid TEXT)",
         "INSERT INTO fs_scripts" + rows, true, true},
        {"UTF-16",
         "PRAGMA encoding = 'UTF-16le'; CREATE TABLE fs_scripts (npp INTEGER, " + columns + ")",
         "INSERT INTO fs_scripts" + rows, true, false},
        {"WITHOUT ROWID", "CREATE TABLE fs_scripts (npp INTEGER, " + columns + ") WITHOUT ROWID",
         "INSERT INTO fs_scripts" + rows, false, false},
        {"a view",
         "CREATE TABLE scripts (npp INTEGER, " + columns +
             "); CREATE VIEW fs_scripts AS SELECT * FROM scripts",
         "INSERT INTO scripts" + rows, false, false},
        {"all row id names taken",
         "CREATE TABLE fs_scripts (npp INTEGER, " + columns + ", rowid, _rowid_, oid)",
         "INSERT INTO fs_scripts" + rows, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        useFile(QStringLiteral("shape%1.db").arg(n++));
        ExecSql(dbPath, c.schema);
        ExecSql(dbPath, c.insert);
        store->qScr.open();
        EXPECT_EQ(store->qScr.sortedInProgram(), c.program) << c.name;
        store->qScr.close();
        const Rows rows = expectListAsStatement(c.keyed, c.keyed && !c.mnemocodes, c.name);
        if (c.keyed) {
            QList<qint64> shown;
            for (const QStringList& row : rows)
                shown << row[3].toLongLong();
            EXPECT_EQ(walkedIds(), shown) << c.name;
        }
        if (c.mnemocodes) {
            QStringList order;
            for (const QStringList& row : rows)
                order << row[1];
            EXPECT_EQ(order.join(' '), QString::fromUtf8(c.mnemocodes)) << c.name;
        }
    }
}

// The batches read the short fields only: a script, and the key stored after it, are read for
// the row that asks for them. Here reading either fails for every row but the first, as the
// list statement's first batch does; the keyed list opens and fails only where asked.
TEST_F(KeyedList, LongFieldsAreReadOnlyForTheRowAskedFor) {
    ExecSql(dbPath, "CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100), its_lib "
                    "BOOLEAN, id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT, fs_script TEXT "
                    "GENERATED ALWAYS AS (coalesce(body, 'unread')) VIRTUAL, mnemocode_lc "
                    "VARCHAR(100) GENERATED ALWAYS AS (coalesce(lower(body), 'unread')) VIRTUAL)");
    QStringList values{"(1, 'First', 1, 'Script')"};
    for (int npp = 2; npp <= 60; ++npp)
        values << QStringLiteral("(%1, 'M%1', 0, NULL)").arg(npp);
    ExecSql(dbPath,
            "INSERT INTO fs_scripts (npp, mnemocode, its_lib, body) VALUES " + values.join(','));
    // Only now does reading a row without a body fail: the rows went in while it did not.
    ExecSql(dbPath, "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                    "'''unread''', 'abs(-9223372036854775807 - 1)') WHERE name = 'fs_scripts'");
    const QString overflow = "[FireDAC][Phys][SQLite] ERROR: integer overflow";

    Query plain(QStringLiteral("qScr"), &store->FDConn);
    tv::store::SetUpScriptList(plain);
    plain.sql().assign(plain.sql().lines());
    EXPECT_EQ(ErrorOf([&] { plain.open(); }), overflow);

    Query& q = store->qScr;
    q.open();
    ASSERT_TRUE(q.keyed());
    EXPECT_EQ(q.recordCount(), 50);
    EXPECT_EQ(q.displayText(49, 1), "M50"); // the grid's fields of every row
    EXPECT_EQ(q.fieldByName(u"fs_script").asString(), "Script");
    EXPECT_EQ(q.fieldByName(u"mnemocode_lc").asString(), "script");
    // The row's script is kept: asked again, it is the same text, not read anew.
    const QString first = q.fieldByName(u"fs_script").asString();
    EXPECT_EQ(first.constData(), q.fieldByName(u"fs_script").asString().constData());
    q.setCurrentRow(1);
    EXPECT_EQ(ErrorOf([&] { q.fieldByName(u"fs_script").asString(); }), overflow);
    EXPECT_EQ(ErrorOf([&] { q.fieldByName(u"mnemocode_lc").isNull(); }), overflow);
    EXPECT_EQ(q.fieldByName(u"npp").asInteger(), 2);
    q.setCurrentRow(0);
    EXPECT_EQ(q.fieldByName(u"fs_script").asString(), "Script");
}

// Closing the list frees its sorted keys and rows where it is: the list opens again at once with
// the same rows, and once the connection closes, nothing holds the file's lock.
TEST_F(KeyedList, ClosingTheListLeavesNothingHoldingTheStore) {
    QList<ScriptRow> rows;
    for (int i = 0; i < 3000; ++i)
        rows << ScriptRow{(i * 7919) % 1000, QStringLiteral("M%1").arg(i), int(i % 5 == 0),
                          QStringLiteral("script %1").arg(i)};
    makeStore(rows);
    Query& q = store->qScr;
    q.open();
    ASSERT_TRUE(q.keyed());
    const Rows first = allRows(q);
    for (int visit = 0; visit < 20; ++visit) {
        q.close();
        q.open();
    }
    EXPECT_EQ(allRows(q), first);
    q.close();
    store->FDConn.close();
    EXPECT_EQ(RunShell(dbPath, "UPDATE fs_scripts SET npp = npp + 1").exitCode, 0);
    q.open();
    EXPECT_EQ(q.recordCount(), 50);
    q.close();
    store.reset();
    EXPECT_EQ(RunShell(dbPath, "UPDATE fs_scripts SET npp = npp + 1").exitCode, 0);
}

// The scripts a walk reads are the texts the engine itself decodes from the stored bytes, where
// the program decodes them: well-formed or not, U+FFFE, a byte-order mark, no text at all.
TEST_F(KeyedList, ScriptsDecodeAsTheEngineDecodesThem) {
    makeStore();
    ExecSql(dbPath,
            "INSERT INTO fs_scripts (id, npp, mnemocode, fs_script, mnemocode_lc) VALUES "
            "(1, 1, 'Plain', 'unit A;', 'plain'), (2, 2, 'Cyr', 'Проверка', 'cyr'), "
            "(3, 3, 'Empty', '', 'empty'), (4, 4, 'Int', 42, 'int'), "
            "(5, 5, 'Blob', X'41420D0A', 'blob'), (6, 6, 'Nul', CAST(X'410042' AS TEXT), 'nul'), "
            "(7, 7, 'Bad', CAST(X'41C328' AS TEXT), 'bad'), "
            "(8, 8, 'Fffe', CAST(X'41EFBFBE' AS TEXT), 'fffe'), "
            "(9, 9, 'Bom', CAST(X'EFBBBF41' AS TEXT), 'bom'), (10, 10, 'Null', NULL, 'null')");
    // Longer texts: a four-byte sequence across 16-byte blocks, one cut short at the end, a stray
    // continuation byte after a run of Cyrillic.
    const QByteArray ascii(31, 'A');
    const struct {
        const char* name;
        QByteArray bytes;
    } longer[] = {
        {"Long", ascii + "Ж" + ascii + QByteArray("Проверка").repeated(3) + ascii},
        {"Emoji", ascii.first(15) + "\U0001F600" + ascii},
        {"Cut", ascii + "\xC3"},
        {"Stray", ascii.first(16) + QByteArray("Ж").repeated(10) + ascii + '\x80' + 'A'},
    };
    int id = 10;
    for (const auto& row : longer) {
        ++id;
        ExecSql(dbPath, QStringLiteral("INSERT INTO fs_scripts (id, npp, mnemocode, fs_script, "
                                       "mnemocode_lc) VALUES (%1, %1, '%2', CAST(X'%3' AS TEXT), "
                                       "'%2')")
                            .arg(id)
                            .arg(row.name, QString::fromLatin1(row.bytes.toHex())));
    }
    std::vector<tv::store::ScriptListRow> rows;
    tv::store::ScriptRowReader reader(store->FDConn, tv::store::ScriptRead::Text);
    for (tv::store::ScriptListRow row; reader.next(row);)
        rows.push_back(row);
    // The engine's own decoding, in the same order.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT fs_script FROM fs_scripts ORDER BY npp", -1, &stmt, nullptr),
        SQLITE_OK);
    std::size_t i = 0;
    for (; sqlite3_step(stmt) == SQLITE_ROW; ++i) {
        ASSERT_LT(i, rows.size());
        SCOPED_TRACE(rows[i].mnemocode.toStdString());
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0));
        EXPECT_EQ(rows[i].fs_script,
                  text ? QString::fromUtf16(text, sqlite3_column_bytes16(stmt, 0) / 2) : QString());
    }
    EXPECT_EQ(i, rows.size());
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
