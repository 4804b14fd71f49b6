// The names dump gives its files, held by Linux and Windows alike.

#include "cli/portable_name.h"

#include <gtest/gtest.h>

using tv::cli::IsPortableFileName;
using tv::cli::PortableNameKey;

// A device name counts whatever its case, and only the part before the first dot is compared:
// "aux.txt.pas" is refused for "aux", and "CON .pas" even with a space before the dot. The match
// must be whole, so "CONSOLE", "COM10" and "LPT0" pass, while a superscript one after "COM" counts
// as a digit.
TEST(PortableName, RefusesWhatWindowsCannotHold) {
    const struct {
        const char16_t* name;
        bool portable;
    } cases[] = {
        {u"Main.pas", true},  {u"Отчёт.pas", true},      {u"CONSOLE.pas", true},
        {u"COM10.pas", true}, {u"LPT0.pas", true},       {u"a.b.c.pas", true},
        {u"CON.pas", false},  {u"con.pas", false},       {u"Nul.pas", false},
        {u"PRN", false},      {u"aux.txt.pas", false},   {u"COM1.pas", false},
        {u"lpt9.pas", false}, {u"COM\u00B9.pas", false}, {u"CON .pas", false},
        {u"a<b.pas", false},  {u"a>b.pas", false},       {u"a:b.pas", false},
        {u"a\"b.pas", false}, {u"a|b.pas", false},       {u"a?b.pas", false},
        {u"a*b.pas", false},  {u"a\\b.pas", false},      {u"a/b.pas", false},
        {u"a\tb.pas", false}, {u"name.", false},         {u"name ", false},
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPortableFileName(QString::fromUtf16(c.name)), c.portable)
            << QString::fromUtf16(c.name).toStdString();
}

// The last pair guards against a key that compares too little: "Mainx.pas" must not collide with
// "Main.pas".
TEST(PortableName, KeyIgnoresCaseAndNormalisation) {
    const struct {
        const char16_t* a;
        const char16_t* b;
        bool same;
    } cases[] = {
        {u"Main.pas", u"main.PAS", true},
        {u"Отчёт.pas", u"ОТЧЁТ.pas", true},
        {u"Caf\u00E9.pas", u"Cafe\u0301.pas", true}, // composed and decomposed
        {u"Main.pas", u"Mainx.pas", false},
    };
    // Only equality of the two keys is checked, so the form of the key itself may change freely.
    for (const auto& c : cases)
        EXPECT_EQ(PortableNameKey(QString::fromUtf16(c.a)) ==
                      PortableNameKey(QString::fromUtf16(c.b)),
                  c.same)
            << QString::fromUtf16(c.a).toStdString();
}
