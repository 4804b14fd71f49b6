#pragma once

// Stores shaped like real ones: scripts of 20 to 200 lines (about 4,000 characters), one row in
// twenty a library spread through the table, npp shuffled, the table's standard column order
// (mnemocode_lc after the script).

#include "bench/bench_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <random>
#include <vector>

namespace bench {

struct RealisticStore {
    QString path;
    int rows = 0;
    QStringList libraries; // mnemocodes of the library rows, in table order
};

// The lines scripts are made of; every tenth carries Cyrillic, as real comments do.
inline const QStringList& ScriptLines() {
    static const QStringList lines = [] {
        QStringList all;
        for (int i = 0; i < 60; ++i) {
            if (i % 10 == 3)
                all << QStringLiteral("  // Проверка остатков по складу, шаг %1").arg(i);
            else if (i % 3 == 0)
                all << QStringLiteral("  if Query.FieldByName('F%1').AsInteger > %1 then").arg(i);
            else if (i % 3 == 1)
                all << QStringLiteral("    Result := Result + IntToStr(Value%1);").arg(i);
            else
                all << QStringLiteral("  ShowMessage('step %1 of the run');").arg(i);
        }
        return all;
    }();
    return lines;
}

// A script of the given number of lines whose uses section names two libraries.
inline QByteArray ScriptText(std::mt19937& rng, int lines, const QString& name) {
    const QStringList& pool = ScriptLines();
    QString text = QStringLiteral("unit %1;\r\nuses\r\n  '$(App_Dir)base.pas',\r\n"
                                  "  '$(App_Dir)util.pas';\r\nbegin\r\n")
                       .arg(name);
    for (int i = 0; i < lines; ++i)
        text += pool[int(rng() % unsigned(pool.size()))] + QStringLiteral("\r\n");
    return (text + QStringLiteral("end.\r\n")).toUtf8();
}

inline QString RowName(int i, bool library) {
    return QStringLiteral("%1_%2").arg(library ? "Lib" : "Scr").arg(i, 7, 10, QChar(u'0'));
}

// A new store of `rows` realistic rows. The rows that list first (npp 1 .. bigRows) hold
// scripts of bigBytes bytes instead, when bigRows > 0.
inline RealisticStore BuildRealisticStore(const QString& path, int rows, int bigRows = 0,
                                          qsizetype bigBytes = 0) {
    std::mt19937 rng(20240611u + unsigned(rows));
    std::vector<int> npp(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        npp[std::size_t(i)] = i + 1;
    std::shuffle(npp.begin(), npp.end(), rng);
    QByteArray big;
    if (bigRows > 0) {
        std::mt19937 bigRng(7);
        while (big.size() < bigBytes)
            big += ScriptText(bigRng, 200, QStringLiteral("Big"));
        big.truncate(bigBytes);
    }
    RealisticStore store{path, rows, {}};
    std::vector<bool> library(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        library[std::size_t(i)] = rng() % 20 == 0;
        if (library[std::size_t(i)])
            store.libraries << RowName(i, true);
    }
    BuildStore(path, rows, [&](int i) {
        const bool lib = library[std::size_t(i)];
        const QString name = RowName(i, lib);
        const int n = npp[std::size_t(i)];
        const QByteArray text = n <= bigRows ? big : ScriptText(rng, 20 + int(rng() % 181), name);
        return tvtest::ScriptRow{n, name, lib ? 1 : 0, QString::fromUtf8(text)};
    });
    return store;
}

} // namespace bench
