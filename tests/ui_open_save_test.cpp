// Opening a script from disk into the source pane and saving a result pane, on the real window:
// in a child window under a chosen locale for the character sets, in this process for the rest.

#include "core/line_list.h"
#include "core/save_encoding.h"
#include "core/script_file.h"
#include "tests/test_support.h"
#include "tests/window_fixture.h"
#include "ui/editor_pane.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <Qsci/qsciscintilla.h>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

using tvtest::ReadBytes;
using tvtest::U16;
using tvtest::WriteBytes;

// What a child window printed: its boxes and the source pane's text.
struct ChildRun {
    int exitCode = -1;
    QStringList boxes;
    QString text;
};

ChildRun runChild(const char* locale, const QStringList& arguments) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(WINDOW_CHILD_PATH), arguments);
    ChildRun run;
    if (!child.waitForFinished(120000))
        return run;
    run.exitCode = child.exitCode();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("text:"))
            run.text = QString::fromUtf8(QByteArray::fromHex(line.mid(5)));
        else if (!line.isEmpty())
            run.boxes << QString::fromUtf8(line);
    }
    return run;
}

// What trelvane-cli expand makes of the file under the locale.
QByteArray expandUnder(const char* locale, const QString& path) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(CLI_PATH), {"expand", path});
    EXPECT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return cli.readAllStandardOutput();
}

QString sampleText() {
    // The source pane's first text, as the window starts with it.
    return tv::LineList::join({"#language PascalScript", "", "Uses"});
}

} // namespace

// The window's Ctrl+O and the command line's expand read a file alike.
TEST(OpenScript, CharacterSetsAndUnreadableFiles) {
    tvtest::TempFolder dir;
    QDir().mkdir(dir.file("folder.pas"));
    const struct {
        const char* what;
        const char* locale;
        QByteArray bytes; // written to script.pas; none: the path is the folder
        QString text;     // the source pane's text afterwards
        QString message;
    } cases[] = {
        {"UTF-8", "ru_RU.CP1251", "uses\r\n  '\xD0\xAF.pas';\n", U16(u"uses\r\n  'Я.pas';\r\n"),
         ""},
        {"UTF-8 with a byte-order mark", "C.UTF-8", "\xEF\xBB\xBF\xD0\xAF\rx", U16(u"Я\r\nx\r\n"),
         ""},
        {"CP1251 under a CP1251 locale", "ru_RU.CP1251", "\xDF\xE0 \xB8\r\n", U16(u"Яа ё\r\n"), ""},
        {"invalid UTF-8 under a UTF-8 locale", "C.UTF-8", "\xDF\xE0 x", U16(u"\uFFFD\uFFFD x\r\n"),
         ""},
        {"empty", "C.UTF-8", "", U16(u"\r\n"), ""},
        {"unreadable", "C.UTF-8", QByteArray(), "",
         U16(u"message:Не удалось прочитать файл \"%1\". Is a directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool unreadable = c.bytes.isNull();
        const QString path = dir.file(unreadable ? "folder.pas" : "script.pas");
        if (!unreadable)
            WriteBytes(path, c.bytes);
        const ChildRun run = runChild(c.locale, {"open", path});
        ASSERT_EQ(run.exitCode, 0);
        if (unreadable) {
            EXPECT_EQ(run.boxes, QStringList{c.message.arg(path)});
            EXPECT_TRUE(run.text.startsWith(sampleText())) << run.text.toStdString(); // kept
        } else {
            EXPECT_EQ(run.boxes, QStringList());
            EXPECT_EQ(run.text, c.text);
            // The pane always holds a line; an empty file gives expand none to write.
            const QString lines = c.bytes.isEmpty() ? QString() : QString(c.text).remove(u'\r');
            EXPECT_EQ(expandUnder(c.locale, path), lines.toUtf8());
        }
    }
}

// The result is saved as a library file is: the user's single-byte set, else UTF-8 with a
// byte-order mark; CR LF after every line; trailing blanks gone as whenever a pane's lines are
// taken. A save that fails part way keeps the old file whole.
TEST(SaveResult, BytesOfTheLibraryFileRuleAndAFailedSave) {
    tvtest::TempFolder dir;
    const QString target = dir.file("result.pas");
    const struct {
        const char* what;
        const char* locale;
        QString limit;
        QByteArray bytes; // the file afterwards
        QStringList boxes;
    } cases[] = {
        {"CP1251", "ru_RU.CP1251", "", "\xDFx\r\n\x88\r\n", {}},
        {"UTF-8", "C.UTF-8", "", "\xEF\xBB\xBF\xD0\xAFx\r\n\xE2\x82\xAC\r\n", {}},
        {"fails part way",
         "C.UTF-8",
         "--file-size-limit=4096",
         "the previous good result",
         {"error:Stream write error."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(target, "the previous good result");
        QStringList arguments = {"save", target};
        if (!c.limit.isEmpty())
            arguments << c.limit;
        const ChildRun run = runChild(c.locale, arguments);
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.boxes, c.boxes);
        EXPECT_EQ(ReadBytes(target).toHex(' '), c.bytes.toHex(' '));
        EXPECT_EQ(tvtest::Entries(dir.path()), QStringList{"result.pas"}); // no temporary left
    }
}

class OpenSaveTest : public tvtest::WindowTest {
protected:
    tv::EditorPane* pane(const char* name) { return child<tv::EditorPane>(name); }
    // A drop of urls on the source pane, as a file manager sends it.
    void dropOnSource(const QList<QUrl>& urls) {
        QWidget* viewport = pane("fsSyntaxMemo1")->editor()->viewport();
        QMimeData data;
        data.setUrls(urls);
        data.setText(urls.isEmpty() ? QString() : urls.first().toString());
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        dropAccepted = enter.isAccepted();
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        settle();
    }
    bool dropAccepted = false;
};

TEST_F(OpenSaveTest, ADroppedFileOpensLikeCtrlO) {
    WriteBytes(folder.file("dropped.pas"), "unit Dropped;\nend.");
    dropOnSource({QUrl::fromLocalFile(folder.file("dropped.pas"))});
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), (QStringList{"unit Dropped;", "end."}));
    EXPECT_FALSE(pane("fsSyntaxMemo1")->editor()->isUndoAvailable());
    EXPECT_EQ(dialogs.opens, 0);

    // A file that cannot be read: the message, and the pane keeps its text.
    dropOnSource({QUrl::fromLocalFile(folder.file("missing.pas"))});
    EXPECT_EQ(notifier.messages,
              QStringList{U16(u"Не удалось прочитать файл \"%1\". No such file or directory")
                              .arg(folder.file("missing.pas"))});
    EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), (QStringList{"unit Dropped;", "end."}));
}

// Files the source pane refuses, by Ctrl+O or by a drop: a message that names the file and says
// why, and the pane keeps its text.
TEST_F(OpenSaveTest, FilesThatAreRefusedSayWhy) {
    const QString big = folder.file("big.pas");
    {
        QFile file(big); // sparse: its size costs no disk
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(tv::MaxScriptFileBytes + 1));
    }
    const QByteArray badName = folder.path().toUtf8() + "in\xff.pas";
    // The file a decoding with substitutes would name instead: it must never be read.
    WriteBytes(QString::fromUtf8(badName), "never read");
    ASSERT_EQ(::close(::open(badName.constData(), O_WRONLY | O_CREAT, 0644)), 0);
    struct Case {
        const char* name;
        std::function<void()> open;
        QString message;
    };
    const std::vector<Case> cases = {
        {"Ctrl+O of a file too large",
         [&] {
             dialogs.openPath = big;
             pane("fsSyntaxMemo1")->editor()->setFocus();
             press(QKeySequence(Qt::CTRL | Qt::Key_O));
         },
         U16(u"Не удалось прочитать файл \"%1\". File too large (67108865 bytes; a script file "
             u"may hold at most 67108864)")
             .arg(big)},
        {"a drop of a file too large", [&] { dropOnSource({QUrl::fromLocalFile(big)}); },
         U16(u"Не удалось прочитать файл \"%1\". File too large (67108865 bytes; a script file "
             u"may hold at most 67108864)")
             .arg(big)},
        {"a drop of a file whose name is not UTF-8",
         [&] { dropOnSource({QUrl::fromEncoded("file://" + badName.toPercentEncoding("/"))}); },
         U16(u"Не удалось прочитать файл \"%1in\\xFF.pas\". The file's name is not UTF-8")
             .arg(folder.path())},
    };
    const QStringList sample = pane("fsSyntaxMemo1")->lines().lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.messages.clear();
        c.open();
        EXPECT_EQ(notifier.messages, QStringList{c.message});
        EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), sample);
    }
    ::unlink(badName.constData()); // a name the temporary folder's own clean-up cannot reach
}

TEST_F(OpenSaveTest, OnlyTheFileSystemTabsSourcePaneOpensScripts) {
    WriteBytes(folder.file("s.pas"), "x");
    dialogs.openPath = folder.file("s.pas");
    const QStringList sample = pane("fsSyntaxMemo1")->lines().lines();

    dialogs.openPath.clear(); // the user cancels
    pane("fsSyntaxMemo1")->editor()->setFocus();
    press(QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(dialogs.opens, 1);
    EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), sample);

    // The result pane is no target for a drop of a file.
    QWidget* viewport = pane("fsSyntaxMemo2")->editor()->viewport();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.file("s.pas"))});
    QDragEnterEvent enter(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), sample);

    clickTab(1); // no store: the error box for the missing table
    notifier.errors.clear();
    dialogs.openPath = folder.file("s.pas");
    press(QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(dialogs.opens, 1); // no dialog on the database tab
    EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), sample);
}

TEST_F(OpenSaveTest, CtrlSSavesTheCurrentTabsResultPane) {
    pane("fsSyntaxMemo2")->setText(U16(u"Привет  \r\nend."));
    dialogs.savePath = folder.file("out.pas");
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(dialogs.saves, 1);
    EXPECT_EQ(ReadBytes(folder.file("out.pas")),
              tv::SaveEncoding::system().encode(U16(u"Привет\r\nend.\r\n")));

    dialogs.savePath.clear(); // cancelled: nothing written
    pane("fsSyntaxMemo2")->setText("other");
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(ReadBytes(folder.file("out.pas")),
              tv::SaveEncoding::system().encode(U16(u"Привет\r\nend.\r\n")));
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(OpenSaveTest, ASaveThatCannotCreateTheFileShowsTheWritersError) {
    QDir().mkdir(folder.file("taken.pas"));
    WriteBytes(folder.file("taken.pas/inner"), "kept");
    const QString paths[] = {folder.file("taken.pas"), folder.file("missing/out.pas")};
    const QString reasons[] = {"Is a directory", "No such file or directory"};
    for (int i = 0; i < 2; ++i) {
        notifier.errors.clear();
        dialogs.savePath = paths[i];
        press(QKeySequence(Qt::CTRL | Qt::Key_S));
        EXPECT_EQ(notifier.errors,
                  QStringList{
                      QStringLiteral("Cannot create file \"%1\". %2.").arg(paths[i], reasons[i])});
    }
    EXPECT_EQ(ReadBytes(folder.file("taken.pas/inner")), QByteArray("kept"));
    EXPECT_EQ(tvtest::Entries(folder.path()), (QStringList{"FS", "taken.pas"}));
}
