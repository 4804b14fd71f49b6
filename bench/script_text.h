#pragma once

// Generated script text for the benchmarks of the expansion.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <iterator>
#include <random>

namespace bench {

// The path variables the generated text's macros are expanded with.
inline const QStringList ScriptVars{"App_Dir=/home/user/programs/trelvane/", "Scr_Dir=FS/",
                                    "Lib_Dir=library-of-scripts/"};

// Script text of about `bytes` UTF-8 bytes: CR LF lines of 40 to 120 characters of Latin and
// Cyrillic words, a default path macro in random letter case about every 80 characters, and
// look-alikes that must stay.
inline QByteArray GenerateScript(qsizetype bytes, unsigned seed) {
    static const char* words[] = {
        "begin",  "end",     "var",    "uses",       "Result", "procedure", "Текст", "Библиотека",
        "скрипт", "Парсинг", "строка", "$(Tmp_Dir)", "$FFFF",  "Count",     "while", "данные"};
    static const char* macros[] = {"$(App_Dir)", "$(Scr_Dir)", "$(Lib_Dir)"};
    std::mt19937 rng(seed);
    QByteArray out;
    out.reserve(bytes + 256);
    int sinceMacro = 0;
    while (out.size() < bytes) {
        const int target = 40 + int(rng() % 81);
        QString line;
        while (line.size() < target) {
            if (sinceMacro >= 80) {
                QString m = QString::fromLatin1(macros[rng() % 3]);
                for (QChar& c : m)
                    if (rng() & 1)
                        c = (c.isUpper() ? c.toLower() : c.toUpper());
                line += m;
                sinceMacro = 0;
            } else {
                const QString w = QString::fromUtf8(words[rng() % std::size(words)]);
                line += w;
                sinceMacro += int(w.size()) + 1;
            }
            line += u' ';
        }
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace bench
