/*
 * Checks the list query qScr of a script store, from its statement and field definitions to its
 * rows and events. Most tests fill a database file through the fixture, open the query and compare
 * texts, counts or errors with fixed expectations. Opening has to match the table's columns with
 * the six defined fields first; the rows then arrive in batches, and one of them is current. An
 * event log is attached before the opening so that it hears that too.
 */
#include "tests/store_fixture.h"

#include <QDir>

using namespace tvtest;
using tv::store::Query;

namespace {

// Records the dataset events and what the grid's model hears, in order.
struct EventLog : tv::store::QueryObserver {
    // The query's callbacks and the observer's overrides append to this one list, so their order
    // relative to each other can be checked.
    QStringList seen;
    explicit EventLog(Query& q) {
        q.setObserver(this);
        q.setAfterOpen(
            [this](Query& d) { seen << QStringLiteral("afterOpen %1").arg(d.currentRow()); });
        // The id is read through the current row, so an entry such as "afterScroll 2 id=3" proves
        // that the row had already moved when the callback ran.
        q.setAfterScroll([this](Query& d) {
            seen << QStringLiteral("afterScroll %1 id=%2")
                        .arg(d.currentRow())
                        .arg(d.fieldByName(u"id").asInteger());
        });
        // The row counts here and in queryClosed tell when the rows are dropped: 3 are still there
        // before closing, 0 after.
        q.setBeforeClose([this](Query& d) {
            seen << QStringLiteral("beforeClose %1 rows").arg(d.recordCount());
        });
    }
    void queryOpened(Query&) override { seen << "opened"; }
    void queryClosed(Query& d) override {
        seen << QStringLiteral("closed %1 rows").arg(d.recordCount());
    }
    void currentRowChanged(Query&) override { seen << "rowChanged"; }
};

} // namespace

using StoreList = StoreTest;

// The grid's columns and their widths are the grid's: see the database tab's grid tests.
TEST_F(StoreList, StatementAndFieldsOfTheList) {
    const Query& q = store->qScr;
    EXPECT_EQ(q.sql().lines(),
              QStringList({"select", "  *", "from", "  fs_scripts", "order ", "  by npp", ""}));
    struct Expected {
        const char* name;
        const char* label;
        const char* kind;
    };
    // The position in this table is the field index that other tests pass to displayText and
    // isNull: 0 is npp, 3 is id, 4 is fs_script.
    const Expected fields[] = {
        {"qScrnpp", "Nп/п", "Integer"},
        {"qScrmnemocode", "Мнемокод", "String"},
        {"qScrits_lib", "Библиотека", "Boolean"},
        {"qScrid", "id", "AutoInc"},
        {"qScrfs_script", "fs_script", "WideMemo"},
        {"qScrmnemocode_lc", "mnemocode_lc", "String"},
    };
    ASSERT_EQ(q.fieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(q.fieldDef(i).name, fields[i].name);
        EXPECT_EQ(q.fieldDef(i).label(), QString::fromUtf8(fields[i].label));
        EXPECT_EQ(tv::store::KindName(q.fieldDef(i).kind), fields[i].kind) << fields[i].name;
    }
    EXPECT_EQ(q.fieldDef(0).label().at(0).unicode(), u'N'); // the Latin letter
}

// The six fields are checked in order against the table; the first problem is reported.
TEST_F(StoreList, TableShapes) {
    struct Case {
        const char* table;
        const char* error; // empty: the list opens
    };
    // Messages name a field by its label, so a missing mnemocode is reported as 'Мнемокод'. Some
    // tables are wrong twice to show which problem wins: the second lacks both mnemocode and
    // mnemocode_lc, and the earlier field is named.
    const Case cases[] = {
        {"npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, id INTEGER PRIMARY KEY "
         "AUTOINCREMENT, fs_script TEXT",
         "qScr: Field 'mnemocode_lc' not found"},
        {"npp INTEGER, its_lib BOOLEAN, id INTEGER PRIMARY KEY AUTOINCREMENT, fs_script TEXT",
         "qScr: Field 'Мнемокод' not found"},
        {"npp BIGINT, mnemocode VARCHAR(100), its_lib BOOLEAN, id INTEGER PRIMARY KEY "
         "AUTOINCREMENT, fs_script TEXT, mnemocode_lc VARCHAR(100)",
         "qScr: Type mismatch for field 'Nп/п', expecting: Integer actual: LargeInt"},
        {"npp INT64, mnemocode TEXT, its_lib BOOLEAN, id INTEGER PRIMARY KEY, fs_script TEXT, "
         "mnemocode_lc VARCHAR(100)",
         "qScr: Type mismatch for field 'Nп/п', expecting: Integer actual: LargeInt"},
        {"npp INTEGER, mnemocode NVARCHAR(100), its_lib BOOLEAN, id INTEGER PRIMARY KEY, "
         "fs_script TEXT, mnemocode_lc VARCHAR(100)",
         "qScr: Type mismatch for field 'Мнемокод', expecting: String actual: WideString"},
        {"npp INTEGER, mnemocode VARCHAR(100), its_lib INTEGER, id INTEGER PRIMARY KEY, "
         "fs_script TEXT, mnemocode_lc VARCHAR(100)",
         "qScr: Type mismatch for field 'Библиотека', expecting: Boolean actual: Integer"},
        {"npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, id BIGINT PRIMARY KEY, "
         "fs_script TEXT, mnemocode_lc VARCHAR(100)",
         "qScr: Type mismatch for field 'id', expecting: AutoInc actual: LargeInt"},
        {"npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, id INTEGER PRIMARY KEY, "
         "fs_script VARCHAR(100), mnemocode_lc TEXT",
         "qScr: Type mismatch for field 'fs_script', expecting: WideMemo actual: String"},
        {"npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, id INTEGER PRIMARY KEY, "
         "fs_script TEXT, mnemocode_lc NVARCHAR(100)",
         "qScr: Type mismatch for field 'mnemocode_lc', expecting: String actual: WideString"},
        // Extra columns, another order, a plain key and other letter cases change nothing.
        {"extra1 TEXT, MNEMOCODE_LC varchar(100), fs_script text, ID integer primary key, "
         "extra2 BLOB, Its_Lib bool, Mnemocode varchar(100), NPP int",
         ""},
        {"npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, id INTEGER PRIMARY KEY "
         "AUTOINCREMENT, fs_script TEXT, mnemocode_lc VARCHAR(100)",
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own per case, as CREATE TABLE would fail where fs_scripts already exists;
        // newStore follows so that the store works on the new path.
        dbPath = dir.file(QStringLiteral("store%1.db").arg(n++));
        newStore();
        ExecSql(dbPath,
                QStringLiteral("CREATE TABLE fs_scripts (%1)").arg(QString::fromUtf8(c.table)));
        // An empty error text marks a table that must open. Refused tables stay empty, so the
        // refusal comes from the declared columns and not from stored values.
        if (!*c.error)
            InsertRows(dbPath, {{1, "One", 1, "text"}});
        EXPECT_EQ(ErrorOf([&] { store->qScr.open(); }), QString::fromUtf8(c.error)) << c.table;
        EXPECT_EQ(store->qScr.active(), !*c.error);
        if (store->qScr.active()) {
            EXPECT_EQ(store->qScr.fieldByName(u"MNEMOCODE").displayText(), "One");
            EXPECT_EQ(store->qScr.fieldByName(u"fs_script").asString(), "text");
        }
    }
}

TEST_F(StoreList, DisplayTextsOfTheRows) {
    makeStore({
        {5, "Мнемо'код", 1, "a"},
        {6, "Two", 2, "b"},
        {7, "Truth", "true", "c"},
        {8, "On", "ON", "d"},
        {9, "Zero", 0, "e"},
        {10, "No", "no", "f"},
        {-3, "Minus", QVariant(), QVariant()},
        {QVariant(), "NoNpp", 1, "g"},
    });
    ExecSql(dbPath, "UPDATE fs_scripts SET id = 3000000000 WHERE npp = 5");
    store->qScr.open();
    // Cells stand in field order. SQLite sorts NULL before numbers, so NoNpp leads and -3 follows.
    // For its_lib, 2, "true" and "ON" show as True, 0 and "no" as False, and null as an empty
    // cell.
    const QStringList expected = {
        "|NoNpp|True|8|g|nonpp",
        "-3|Minus||7||minus",
        "5|Мнемо'код|True|3000000000|a|мнемо'код",
        "6|Two|True|2|b|two",
        "7|Truth|True|3|c|truth",
        "8|On|True|4|d|on",
        "9|Zero|False|5|e|zero",
        "10|No|False|6|f|no",
    };
    ASSERT_EQ(store->qScr.recordCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QStringList cells;
        for (int f = 0; f < store->qScr.fieldCount(); ++f)
            cells << store->qScr.displayText(row, f);
        EXPECT_EQ(cells.join('|'), expected[row]);
    }
    // The id above 2^31 stays positive.
    store->qScr.setCurrentRow(2);
    // Read as a signed 32-bit number, 3000000000 would come out as -1294967296.
    EXPECT_EQ(store->qScr.fieldByName(u"id").asInteger(), 3000000000);
    // Row 1 is Minus, with a null script and npp -3. A null and an empty text look alike in
    // displayText; isNull tells them apart.
    EXPECT_TRUE(store->qScr.isNull(1, 4));
    EXPECT_FALSE(store->qScr.isNull(1, 0));
}

TEST_F(StoreList, RowsAreFetchedInBatchesOf50) {
    QList<ScriptRow> rows;
    // Inserted from 120 down to 1, so finding "1" in row 0 and "120" in row 119 shows that the
    // order by npp holds across the batches.
    for (int i = 120; i > 0; --i)
        rows.append({i, QStringLiteral("S%1").arg(i), 0, "x"});
    makeStore(rows);
    Query& q = store->qScr;
    EXPECT_FALSE(q.canFetchMore());
    q.open();
    EXPECT_EQ(q.recordCount(), 50);
    EXPECT_TRUE(q.canFetchMore());
    // fetchMore returns how many rows it added: 120 rows come as 50 on opening, then 50, then 20,
    // and 0 once the end is reached.
    EXPECT_EQ(q.fetchMore(), 50);
    EXPECT_EQ(q.recordCount(), 100);
    EXPECT_EQ(q.fetchMore(), 20);
    EXPECT_FALSE(q.canFetchMore());
    EXPECT_EQ(q.fetchMore(), 0);
    EXPECT_EQ(q.displayText(0, 0), "1");
    EXPECT_EQ(q.displayText(119, 0), "120");
    q.close();
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_FALSE(q.canFetchMore());
}

TEST_F(StoreList, EventsAndTheCurrentRow) {
    makeStore({{1, "A", 1, "a"}, {2, "B", 1, "b"}, {3, "C", 1, "c"}});
    Query& q = store->qScr;
    EventLog log(q);
    EXPECT_EQ(q.fieldByName(u"id").asInteger(), 0); // closed
    q.open();
    q.open(); // already open: nothing
    // The observer hears of the opening before afterOpen runs, and row 0 is already current by
    // then. Opening sends afterScroll but no rowChanged.
    EXPECT_EQ(log.seen, QStringList({"opened", "afterOpen 0", "afterScroll 0 id=1"}));
    log.seen.clear();
    q.setCurrentRow(2);
    q.setCurrentRow(2); // no change
    q.setCurrentRow(3); // not a fetched row
    q.setCurrentRow(-1);
    EXPECT_EQ(log.seen, QStringList({"rowChanged", "afterScroll 2 id=3"}));
    EXPECT_EQ(q.fieldByName(u"fs_script").asString(), "c");
    log.seen.clear();
    q.close();
    q.close();
    EXPECT_EQ(log.seen, QStringList({"beforeClose 3 rows", "closed 0 rows"}));
    EXPECT_EQ(q.currentRow(), -1);
    EXPECT_EQ(q.fieldByName(u"id").asInteger(), 0);
    EXPECT_EQ(ErrorOf([&] { q.fieldByName(u"nope"); }), "qScr: Field 'nope' not found");
}

TEST_F(StoreList, AnEmptyTableOpensWithoutARow) {
    makeStore();
    Query& q = store->qScr;
    EventLog log(q);
    q.open();
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(q.currentRow(), -1);
    // Without a row there is nothing to scroll to, so afterScroll is missing and afterOpen sees
    // -1.
    EXPECT_EQ(log.seen, QStringList({"opened", "afterOpen -1"}));
    EXPECT_TRUE(q.fieldByName(u"fs_script").isNull());
}
