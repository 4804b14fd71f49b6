// Saves the line "Яx" to the file named by its argument, in the user's locale's charset: the
// save test runs it under a locale of its choosing.

#include "core/line_list.h"

#include <QString>
#include <QStringList>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    tv::LineList(QStringList{QString::fromUtf8("Яx")}).saveToFile(QString::fromLocal8Bit(argv[1]));
    return 0;
}
