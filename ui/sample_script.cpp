/*
 * Builds a fixed PascalScript sample whose Uses section holds a commented-out absolute path and a
 * live one composed of three $(...) variables, followed by a short body.
 */
#include "ui/sample_script.h"

namespace tv {

// Each element is one line without its line break; the two adjacent literals in the long line are
// joined into a single element. The list is built anew on each call, so a caller may change its
// own.
QStringList SampleScript() {
    return {
        QStringLiteral("#language PascalScript"),
        QString(),
        QStringLiteral("Uses"),
        QStringLiteral(" //'D:\\spTARV\\FS\\lib\\FS_Библиотека_01.pas';"),
        QStringLiteral(" '$(App_Dir)$(Scr_Dir)$(Lib_Dir)FS_Библиотека_01.pas';"),
        QString(),
        QStringLiteral("Var"),
        QStringLiteral("  Текст: TStrings;"),
        QString(),
        QStringLiteral("BEGIN"),
        QStringLiteral("  Текст:= TStringList.Create;"),
        QStringLiteral("  TRY"),
        QStringLiteral("    Текст.Add('Парсинг раздела \"Uses\" FS-скрипта.');"),
        QStringLiteral("    Текст.Add('Цель:');"),
        QStringLiteral("    Текст.Add('  \"Отвязаться\" от \"абсолютного пути\" в именах "
                       "библиотечных файлов;');"),
        QString(),
        QStringLiteral("    ShowMessage(IntToStr(Текст_Колво_Слов_Подсчитать(Текст)));"),
        QString(),
        QStringLiteral("  FINALLY"),
        QStringLiteral("    FreeAndNil(Текст);"),
        QStringLiteral("  END;"),
        QStringLiteral("END."),
        QString(),
    };
}

} // namespace tv
