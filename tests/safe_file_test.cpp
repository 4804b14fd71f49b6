// The one writer of every file the program writes, against hostile and unlucky library folders.

#include "core/error.h"
#include "core/line_list.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace tv;
using tvtest::Entries;
using tvtest::ErrorOf;
using tvtest::ReadBytes;
using tvtest::WriteBytes;

namespace {

// A library folder beside a folder of files that must never change.
struct HostileFolder {
    tvtest::TempFolder root;
    QString lib() const { return root.path() + "lib/"; }
    QString outside() const { return root.path() + "outside/"; }
    QString target() const { return lib() + "X.pas"; }
    QByteArray path(const QString& p) const { return p.toUtf8(); }

    HostileFolder() {
        QDir().mkpath(lib());
        QDir().mkpath(outside());
        WriteBytes(outside() + "secret", "outside file");
    }
};

const SaveEncoding& cp1251() {
    static const SaveEncoding encoding = SaveEncoding::singleByte("CP1251");
    return encoding;
}

} // namespace

TEST(SafeWrite, HostileLibraryFolders) {
    const struct {
        const char* what;
        std::function<void(const HostileFolder&)> prepare;
        QString error; // empty: the write succeeds; else the start of the message
    } cases[] = {
        {"symbolic link to an outside file",
         [](const HostileFolder& f) {
             ASSERT_TRUE(tvtest::MakeSymlink(f.path(f.outside() + "secret"), f.path(f.target())));
         },
         ""},
        {"dangling symbolic link",
         [](const HostileFolder& f) {
             ASSERT_TRUE(tvtest::MakeSymlink(f.path(f.outside() + "created"), f.path(f.target())));
         },
         ""},
        {"hard link to an outside file",
         [](const HostileFolder& f) {
             ASSERT_TRUE(tvtest::MakeHardLink(f.path(f.outside() + "secret"), f.path(f.target())));
         },
         ""},
        {"FIFO", [](const HostileFolder& f) { ASSERT_TRUE(tvtest::MakeFifo(f.path(f.target()))); },
         ""},
        {"existing longer file",
         [](const HostileFolder& f) { WriteBytes(f.target(), QByteArray(1000, 'z')); }, ""},
        {"folder named like the file",
         [](const HostileFolder& f) {
             QDir().mkdir(f.target());
             WriteBytes(f.target() + "/inner", "kept");
         },
         "Cannot create file \"%1\". Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostileFolder f;
        c.prepare(f);
        const QString message = ErrorOf([&] {
            LineList(QStringList{"unit X;", "end."}).saveToFile(f.target(), cp1251());
        });

        EXPECT_EQ(ReadBytes(f.outside() + "secret"), QByteArray("outside file"));
        EXPECT_EQ(Entries(f.outside()), QStringList{"secret"});
        EXPECT_EQ(Entries(f.lib()), QStringList{"X.pas"}); // no temporary left behind
        if (c.error.isEmpty()) {
            EXPECT_EQ(message, QString());
            const QFileInfo written(f.target());
            EXPECT_TRUE(written.isFile() && !written.isSymLink());
            EXPECT_EQ(ReadBytes(f.target()), QByteArray("unit X;\r\nend.\r\n"));
        } else {
            EXPECT_EQ(message, c.error.arg(f.target()));
            EXPECT_EQ(ReadBytes(f.target() + "/inner"), QByteArray("kept"));
        }
    }
}

// A write that fails part way (here: the file size limit of a child process) keeps the old file
// whole, or leaves none where there was none, and leaves no temporary behind; in a flush batch,
// the files written before it stay in place with their new bytes.
TEST(SafeWrite, AWriteFailingPartWayKeepsTheOldFile) {
    for (const bool existed : {true, false}) {
        for (const int earlier : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "existed " << existed << ", earlier " << earlier);
            tvtest::TempFolder dir;
            const QString target = dir.file("lib.pas");
            if (existed)
                WriteBytes(target, "the previous good library");
            WriteBytes(dir.file("a.pas"), "old a");
            QStringList args{target, QStringLiteral("--file-size-limit=4096")};
            for (int i = 0; i < earlier; ++i)
                args << dir.file(i == 0 ? "a.pas" : "b.pas");
            QProcess child;
            child.start(QStringLiteral(SAVE_CHILD_PATH), args);
            ASSERT_TRUE(child.waitForFinished(60000));
            EXPECT_EQ(child.exitCode(), 3) << child.readAllStandardError().toStdString();
            EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()),
                      QStringLiteral("Stream write error"));
            QStringList entries{"a.pas"};
            if (earlier)
                entries << "b.pas";
            if (existed) {
                entries << "lib.pas";
                EXPECT_EQ(ReadBytes(target), QByteArray("the previous good library"));
            }
            EXPECT_EQ(Entries(dir.path()), entries); // no temporary left behind
            EXPECT_EQ(ReadBytes(dir.file("a.pas")), earlier ? "earlier\r\n" : "old a");
            if (earlier) {
                EXPECT_EQ(ReadBytes(dir.file("b.pas")), "earlier\r\n");
            }
        }
    }
}

TEST(SafeWrite, KeepsTheReplacedFilesPermissions) {
    tvtest::TempFolder dir;
    const QString target = dir.file("lib.pas");
    WriteBytes(target, "old");
    ASSERT_TRUE(tvtest::SetPermissions(target.toUtf8(), 0640));
    LineList(QStringList{"new"}).saveToFile(target, cp1251());
    EXPECT_EQ(tvtest::PermissionsOf(target.toUtf8()), 0640u);
    EXPECT_EQ(ReadBytes(target), QByteArray("new\r\n"));
}

// A library folder that is itself a symbolic link is still the folder: the file lands in the
// folder it points to.
TEST(SafeWrite, ALinkedLibraryFolderStillCountsAsTheFolder) {
    tvtest::TempFolder root;
    QDir().mkdir(root.file("real"));
    ASSERT_TRUE(tvtest::MakeSymlink(root.file("real").toUtf8(), root.file("lib").toUtf8()));
    LineList(QStringList{"unit X;"}).saveToFile(root.file("lib/X.pas"), cp1251());
    EXPECT_EQ(Entries(root.file("real")), QStringList{"X.pas"});
    EXPECT_EQ(ReadBytes(root.file("real/X.pas")), QByteArray("unit X;\r\n"));
}
