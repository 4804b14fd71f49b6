/*
 * Checks the lookups that read one value from a table: FS_LoadFromDB by script key, and
 * DB_Table_Field_AsString, which builds a select from a table, column, filter and order. The
 * caller lends them the query qTMP, and after a result or a failure it has to be closed again with
 * an empty statement, ready for the next lookup. A lookup that finds nothing gives a default or an
 * empty text, while an engine failure goes to the notifier as the statement's text and then out as
 * tv::Error.
 */
#include "store/single_value.h"
#include "tests/store_fixture.h"

using namespace tvtest;
using tv::store::DB_Table_Field_AsString;
using tv::store::FS_LoadFromDB;

namespace {

// The blank space around some texts is there for the trimming, and its_lib varies because a
// library lookup compares it with the number 1.
const QList<ScriptRow> Rows = {
    {1, "Lib_A", 1, "\r\n  text A \t\r\n\r\n"},
    {2, "Библиотека_Б", 1, "text Б"},
    {3, "O'Brien", 1, "quote"},
    {4, "Two", 2, "two"},
    {5, "Truth", "true", "truth"},
    {6, "NullScript", 1, QVariant()},
    {7, "NotLib", 0, "not lib"},
    {8, "Blank", 1, " \r\n\t "},
};

class StoreLookup : public StoreTest {
protected:
    // Filling the file must leave the store's own connection closed, since the test of blank keys
    // expects FDConn to be unconnected after its calls.
    void SetUp() override {
        makeStore(Rows);
        // A key that holds an upper-case letter is never found.
        ExecSql(dbPath, "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, "
                        "mnemocode_lc) VALUES (9, 'Upper', 1, 'upper', 'Upper')");
    }
    void expectQueryClean() {
        EXPECT_FALSE(store->qTMP.active());
        EXPECT_EQ(store->qTMP.sql().count(), 0);
    }
};

} // namespace

TEST_F(StoreLookup, LibraryScriptsByMnemocode) {
    struct Case {
        const char* mnemo;
        bool libOnly;
        const char* text;
    };
    // Keys are trimmed and lower-cased before the comparison, Cyrillic letters included, which
    // SQLite's built-in lower() leaves alone by default. The key travels as a parameter, so a
    // quote in it is plain data: o'brien finds its row and x' or '1'='1 matches nothing.
    const Case cases[] = {
        {"Lib_A", true, "text A"},     {"LIB_a", true, "text A"},
        {"  lib_a  ", true, "text A"}, {"БИБЛИОТЕКА_б", true, "text Б"},
        {"o'brien", true, "quote"},    {"O\"Brien", true, ""},
        {"x' or '1'='1", true, ""},    {"Two", true, ""},   // its_lib 2 is no library
        {"Two", false, "two"},         {"Truth", true, ""}, // nor is the text true
        {"NotLib", true, ""},          {"NotLib", false, "not lib"},
        {"NullScript", true, ""},      {"Blank", true, ""},
        {"Upper", true, ""},           {"Missing", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FS_LoadFromDB(&store->qTMP, QString::fromUtf8(c.mnemo), c.libOnly, &notifier),
                  QString::fromUtf8(c.text))
            << c.mnemo;
        expectQueryClean();
    }
    EXPECT_EQ(store->loadLibrary("lib_a"), "text A");
    EXPECT_EQ(store->loadLibrary("two"), "");
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(StoreLookup, ABlankMnemocodeOrAMissingPartRunsNothing) {
    // A lookup that started on its statement would replace this text, so finding it unchanged
    // below shows that the calls returned before touching the query.
    store->qTMP.sql().setText(u"left alone");
    EXPECT_EQ(FS_LoadFromDB(&store->qTMP, " \t ", true, &notifier), "");
    // The default goes through the same trimming as a value would: " d " becomes "d" with trim set
    // and stays as it is without.
    EXPECT_EQ(DB_Table_Field_AsString(&store->qTMP, " ", "c", "", " d ", "", true, {}, &notifier),
              "d");
    EXPECT_EQ(DB_Table_Field_AsString(&store->qTMP, "t", "", "", " d ", "", false, {}, &notifier),
              " d ");
    EXPECT_EQ(DB_Table_Field_AsString(nullptr, "t", "c", "", " d ", "", true, {}, &notifier), "d");
    EXPECT_EQ(store->qTMP.sql().text(), "left alone\r\n");
    EXPECT_FALSE(store->FDConn.connected());
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(StoreLookup, FirstValueDefaultAndTrimming) {
    auto read = [&](const char* column, const char* filter, const char* orderBy, bool trim) {
        const QString value = DB_Table_Field_AsString(&store->qTMP, "fs_scripts", column, filter,
                                                      "def", orderBy, trim, {}, &notifier);
        expectQueryClean();
        return value;
    };
    EXPECT_EQ(read("fs_script", "npp = 1", "", false), "\r\n  text A \t\r\n\r\n");
    EXPECT_EQ(read("fs_script", "npp = 1", "", true), "text A");
    // The first row is null: the default, although later rows hold values.
    EXPECT_EQ(read("fs_script", "npp >= 6", "npp", true), "def");
    EXPECT_EQ(read("fs_script", "npp > 100", "", true), "def");
    EXPECT_EQ(read("npp", "", "npp desc", true), "9");
    // The stored 1 comes back in the display form of a BOOLEAN column, not as "1".
    EXPECT_EQ(read("its_lib", "npp = 2", "", true), "True");
    EXPECT_EQ(read("mnemocode", "mnemocode_lc = :m", "", true), "def"); // unbound: null
    // The parameter m fills the marker :M, so the names match whatever their letter case.
    EXPECT_EQ(DB_Table_Field_AsString(&store->qTMP, "fs_scripts", "fs_script", "mnemocode_lc = :M",
                                      "", "", true, {{"m", "two"}}, &notifier),
              "two");
    expectQueryClean();
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// The statement is one item per line; a failure shows it (markers, not values) before the
// error passes, with the query already closed, and empties it afterwards.
TEST_F(StoreLookup, AFailedStatementShowsItsTextThenTheErrorPasses) {
    struct Case {
        const char* table;
        const char* column;
        const char* filter;
        const char* orderBy;
        const char* shown;
        const char* error;
    };
    // Names are trimmed before they go into the statement, and a blank filter or order leaves out
    // its where or order by lines, as the first case shows.
    const Case cases[] = {
        {" nope ", " c ", " ", "", "select\r\nc\r\nfrom\r\nnope\r\n", "no such table: nope"},
        {"fs_scripts", "c", "npp = :v", "",
         "select\r\nc\r\nfrom\r\nfs_scripts\r\nwhere\r\nnpp = :v\r\n", "no such column: c"},
        {"fs_scripts", "npp", "", " x ", "select\r\nnpp\r\nfrom\r\nfs_scripts\r\norder by\r\nx\r\n",
         "no such column: x"},
        {"fs_scripts", "npp", "1 = 1", "zz",
         "select\r\nnpp\r\nfrom\r\nfs_scripts\r\nwhere\r\n1 = 1\r\norder by\r\nzz\r\n",
         "no such column: zz"},
    };
    for (const Case& c : cases) {
        notifier.messages.clear();
        // Captured inside the notifier, because after the call the query is clean again and its
        // state at the moment of showing is gone.
        QString stateWhenShown;
        notifier.onMessage = [&] {
            stateWhenShown = QStringLiteral("active=%1 lines=%2")
                                 .arg(store->qTMP.active())
                                 .arg(store->qTMP.sql().count());
        };
        QString error = "no error";
        try {
            DB_Table_Field_AsString(&store->qTMP, c.table, c.column, c.filter, "def", c.orderBy,
                                    true, {{"v", "secret value"}}, &notifier);
        } catch (const tv::Error& e) {
            error = e.message();
        }
        EXPECT_EQ(notifier.messages, QStringList({c.shown}));
        EXPECT_EQ(stateWhenShown.left(9), "active=0 ");
        EXPECT_NE(stateWhenShown, "active=0 lines=0");
        EXPECT_EQ(error, EnginePrefix + c.error);
        expectQueryClean();
    }
}

TEST_F(StoreLookup, ALockedStoreFailsTheLookupTheSameWay) {
    // Taken before the first lookup and held to the end of the test, so the lookup itself meets
    // the lock.
    LockHolder other(dbPath);
    QString error;
    try {
        FS_LoadFromDB(&store->qTMP, "Lib_A", true, &notifier);
    } catch (const tv::Error& e) {
        error = e.message();
    }
    EXPECT_EQ(error, EnginePrefix + "database is locked");
    EXPECT_EQ(notifier.messages,
              QStringList({"select\r\nfs_script\r\nfrom\r\nfs_scripts\r\nwhere\r\n"
                           "mnemocode_lc = :mnemocode_lc and its_lib = 1\r\n"}));
    expectQueryClean();
}
