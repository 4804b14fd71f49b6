// Saves a library file in a process of its own, so that the save tests can choose its locale
// (read once per process) or limit the size of the files it may write.
//
//   save_child PATH                          saves the line "Яx" in the locale's charset
//   save_child PATH --file-size-limit=BYTES  saves a longer text under that limit; prints the
//                                            error's message and exits 3 when the save fails
//   save_child PATH --file-size-limit=BYTES EARLIER...
//                                            the same after saving a short line into each
//                                            EARLIER, all in one flush batch

#include "core/error.h"
#include "core/line_list.h"
#include "core/safe_file.h"
#include "tests/test_platform.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

int main(int argc, char** argv) {
    if (argc == 2) {
        tv::LineList(QStringList{QString::fromUtf8("Яx")})
            .saveToFile(QString::fromLocal8Bit(argv[1]));
        return 0;
    }
    const char* option = "--file-size-limit=";
    if (argc < 3 || std::strncmp(argv[2], option, std::strlen(option)) != 0)
        return 2;
    const qint64 limit = qint64(std::atoll(argv[2] + std::strlen(option)));
    if (!tvtest::LimitOwnFileSize(qint64(limit)))
        return 2;
    const QStringList lines(int(limit / 8) * 4, QStringLiteral("line of text"));
    try {
        const auto cp1251 = tv::SaveEncoding::singleByte("CP1251");
        std::optional<tv::FlushBatch> batch;
        if (argc > 3)
            batch.emplace();
        for (int i = 3; i < argc; ++i)
            tv::LineList(QStringList{QStringLiteral("earlier")})
                .saveToFile(QString::fromLocal8Bit(argv[i]), cp1251);
        tv::LineList(lines).saveToFile(QString::fromLocal8Bit(argv[1]), cp1251);
        if (batch)
            batch->flush();
    } catch (const tv::Error& e) {
        std::fputs(e.what(), stdout);
        return 3;
    }
    return 0;
}
