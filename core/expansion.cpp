#include "core/expansion.h"

#include "core/error.h"
#include "core/strings.h"
#include "core/text_builder.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace tv {
namespace {

// One path macro to replace: "$(" name ")" and its trimmed value, in list order.
struct Macro {
    QString search;
    QString value;
};

std::vector<Macro> macrosOf(const LineList& list) {
    // The value of each upper-cased name as written: the first line of that name decides.
    QHash<QString, QString> firstValue;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const QString& line = list.get(i);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = UpperCase(line.left(eq));
        if (!firstValue.contains(name))
            firstValue.insert(name, line.mid(eq + 1));
    }
    std::vector<Macro> macros;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const QString vn = Trim(list.nameOf(i));
        if (vn.isEmpty())
            continue;
        // Looked up by the trimmed name.
        const QString vv = Trim(firstValue.value(UpperCase(vn)));
        if (!vv.isEmpty())
            macros.push_back({QStringLiteral("$(") + vn + u')', vv});
    }
    return macros;
}

[[noreturn]] void tooLong(qsizetype limit) {
    throw Error(ExpansionTooLongText(limit));
}

// The macros applied one after the other, each to the text as the earlier ones left it. A step
// that lengthens the text is measured before it is made.
QString expandOneByOne(QString text, const std::vector<Macro>& macros, qsizetype limit) {
    for (const Macro& m : macros) {
        const qsizetype grows = m.value.size() - m.search.size();
        if (grows > 0) {
            const qsizetype count = Count_In_String(text, m.search, true);
            if (count > 0 && count > (limit - text.size()) / grows)
                tooLong(limit);
        }
        text = Replace_In_String(text, m.search, m.value, true);
    }
    return text;
}

// Applying the macros one after the other equals replacing all of them in one scan when no
// value brings a "$" (so no value starts a macro) and no name holds "$" or ")" (so two
// occurrences never overlap and at most one macro matches at a "$").
bool onePassIsExact(const std::vector<Macro>& macros) {
    return std::none_of(macros.begin(), macros.end(), [](const Macro& m) {
        const QStringView name = QStringView(m.search).sliced(2, m.search.size() - 3);
        return m.value.contains(u'$') || name.contains(u'$') || name.contains(u')');
    });
}

// The macros of one scan: their searches upper-cased, a macro equal to an earlier one but for
// letter case dropped (the earlier one has left nothing for it, and its value is the same), and
// found by name.
class ScanMacros {
public:
    explicit ScanMacros(const std::vector<Macro>& macros) {
        for (const Macro& m : macros) {
            const QString search = UpperCase(m.search);
            const QString name = search.sliced(2, search.size() - 3);
            if (byName_.contains(name))
                continue;
            byName_.insert(name, macros_.size());
            macros_.push_back({search, m.value});
            names_.push_back(name);
            longest_ = std::max(longest_, search.size());
        }
        std::sort(names_.begin(), names_.end());
    }

    const std::vector<Macro>& macros() const { return macros_; }

    // The macro whose "$(" name ")" stands at `at` (the "$" is there), or null. No name holds
    // "$" or ")", so the name ends at the first of them and the scan never passes the next "$".
    const Macro* at(QStringView text, qsizetype at, const char16_t* upper) const {
        if (at + 1 >= text.size() || text[at + 1] != u'(')
            return nullptr;
        qsizetype close = at + 2;
        while (close < text.size() && text[close] != u')' && text[close] != u'$')
            ++close;
        if (close == text.size() || text[close] != u')')
            return nullptr;
        const auto it = byName_.constFind(upperOf(text.sliced(at + 2, close - at - 2), upper));
        return it == byName_.constEnd() ? nullptr : &macros_[*it];
    }

    // A value put in at `at` could complete a macro whose start stands shortly before it (the
    // "$(" of "$($(A))", say): replacing one by one would then expand it, one scan would not.
    // Only the last "$" before `at` can start one: a farther one has a "$" inside its name.
    bool mayCompleteAMacro(QStringView text, qsizetype at, const char16_t* upper) const {
        qsizetype d = at - 1;
        while (d >= 0 && at - d < longest_ && text[d] != u'$') {
            if (text[d] == u')')
                return false; // no name holds ")": nothing before it can still be a macro's start
            --d;
        }
        if (d < 0 || at - d >= longest_)
            return false;
        if (d == at - 1)
            return true; // a lone "$" starts every macro
        if (text[d + 1] != u'(')
            return false;
        const QString part = upperOf(text.sliced(d + 2, at - d - 2), upper);
        const auto next = std::lower_bound(names_.begin(), names_.end(), part);
        return next != names_.end() && next->startsWith(part);
    }

private:
    static QString upperOf(QStringView text, const char16_t* upper) {
        QString out(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = QChar(upper[text[i].unicode()]);
        return out;
    }

    std::vector<Macro> macros_;
    std::vector<QString> names_; // sorted
    QHash<QString, size_t> byName_;
    qsizetype longest_ = 0;
};

// Raises what the macros applied one by one would raise: count[k] occurrences replaced by
// macro k, in list order, and a step that lengthens the text past limit.
void checkSteps(qsizetype size, const std::vector<Macro>& macros,
                const std::vector<qsizetype>& count, qsizetype limit) {
    for (size_t k = 0; k < macros.size(); ++k) {
        const qsizetype grows = macros[k].value.size() - macros[k].search.size();
        if (count[k] > 0 && grows > 0 && count[k] > (limit - size) / grows)
            tooLong(limit);
        size += count[k] * grows;
    }
}

// All macros in one scan; nothing when a replacement could complete another macro.
std::optional<QString> expandInOnePass(const QString& sScript, const ScanMacros& scan,
                                       qsizetype limit) {
    const QStringView text(sScript);
    const std::vector<Macro>& macros = scan.macros();
    std::vector<qsizetype> count(macros.size(), 0);
    const char16_t* upper = UpperTable();
    std::optional<TextBuilder> out;
    qsizetype done = 0;
    for (qsizetype at = IndexOfUnit(text, u'$', 0); at >= 0; at = IndexOfUnit(text, u'$', at)) {
        const Macro* m = scan.at(text, at, upper);
        if (!m) {
            ++at;
            continue;
        }
        if (scan.mayCompleteAMacro(text, at, upper))
            return std::nullopt;
        if (!out)
            out.emplace(sScript.size() + sScript.size() / 4);
        out->append(text.sliced(done, at - done));
        out->append(m->value);
        ++count[size_t(m - macros.data())];
        // What is built never shrinks again: past the limit here (and past the text itself, which
        // only a lengthening step goes beyond), a step has gone past it.
        if (out->size() > std::max(limit, sScript.size()))
            tooLong(limit);
        done = at = at + m->search.size();
    }
    if (!out)
        return sScript;
    out->append(text.sliced(done));
    checkSteps(sScript.size(), macros, count, limit);
    return out->take();
}

} // namespace

QString ExpansionTooLongText(qsizetype limit) {
    return QStringLiteral("The path macros expand past %1 characters: path variables name each "
                          "other too often")
        .arg(limit);
}

struct PathMacros::Prepared {
    std::vector<Macro> macros;
    std::optional<ScanMacros> scan; // where one scan gives what the steps give
    bool keepsLineBreaks = true;
    bool noVariables = true; // the list had no lines
};

PathMacros::PathMacros(const LineList& list) {
    auto prepared = std::make_unique<Prepared>();
    prepared->macros = macrosOf(list);
    prepared->noVariables = list.count() == 0;
    if (onePassIsExact(prepared->macros))
        prepared->scan.emplace(prepared->macros);
    const auto breaks = [](const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); };
    prepared->keepsLineBreaks =
        std::none_of(prepared->macros.begin(), prepared->macros.end(),
                     [&](const Macro& m) { return breaks(m.search) || breaks(m.value); });
    prepared_ = std::move(prepared);
}

PathMacros::~PathMacros() = default;

QString PathMacros::expand(const QString& sScript, qsizetype limit) const {
    if (prepared_->macros.empty())
        return sScript;
    if (prepared_->scan) {
        if (auto result = expandInOnePass(sScript, *prepared_->scan, limit))
            return *result;
    }
    return expandOneByOne(sScript, prepared_->macros, limit);
}

void PathMacros::expand(LineList& lines, qsizetype limit) const {
    if (lines.count() > 0 && !prepared_->noVariables)
        lines.setText(expand(lines.text(), limit));
}

bool PathMacros::keepsLineBreaks() const {
    return prepared_->keepsLineBreaks;
}

QString tarvBase_Main_Script_EnvVars_Prepare(const QString& sScript, const LineList* List_EnvVars,
                                             qsizetype limit) {
    if (!List_EnvVars || List_EnvVars->count() == 0)
        return QString();
    return PathMacros(*List_EnvVars).expand(sScript, limit);
}

bool tarvBase_Main_Script_EnvVars_Prepare(LineList* scrText, const LineList* List_EnvVars,
                                          qsizetype limit) {
    if (!scrText || scrText->count() == 0)
        return false;
    if (List_EnvVars)
        PathMacros(*List_EnvVars).expand(*scrText, limit);
    return true;
}

} // namespace tv
