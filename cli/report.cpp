/*
 * Turns the outcome of export, list and check into lines for a terminal and into JSON. Warnings,
 * list rows and findings pass their stored strings through TerminalText, while the JSON side takes
 * strings unescaped and leaves quoting to Qt. RecordJson and its siblings build one object each,
 * and JsonArrayWriter joins such objects into an array as they arrive. The writer needs finish()
 * once after the last add(): its destructor writes nothing, so the last block would be lost.
 */
#include "cli/report.h"

#include "cli/console.h"

#include "core/utf8.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tv::cli {
namespace {

// A default-built QJsonValue is null, so an absent number stays apart from a 0.
QJsonValue orNull(const std::optional<qint64>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}

// Pads with zeros on the left: unit 7 at width 2 gives 07, unit 0x9B at width 4 gives 009B.
QString hexDigits(char16_t u, int width) {
    return QString::number(uint(u), 16).rightJustified(width, u'0').toUpper();
}

} // namespace

// Works on single code units; both halves of a surrogate pair take the default branch and come
// through unchanged. The backslash is doubled to keep the result unambiguous: a stored backslash
// followed by n comes out as \\n, a real line break as \n.
QString TerminalText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            // DEL and the range 0x80 to 0x9F are control characters too; some terminals obey 0x9B
            // as they do ESC [.
            if (u < 0x20 || u == 0x7F)
                out += QStringLiteral("\\x") + hexDigits(u, 2);
            else if (u >= 0x80 && u <= 0x9F)
                out += QStringLiteral("\\u") + hexDigits(u, 4);
            else
                out += c;
        }
    }
    return out;
}

QString WarningText(const QString& script, qsizetype line, const QString& mnemocode,
                    const QString& text) {
    QString where = TerminalText(script);
    if (line > 0)
        where += QStringLiteral(":%1").arg(line);
    const QString ref =
        mnemocode.isEmpty() ? QString() : QStringLiteral("${%1}: ").arg(TerminalText(mnemocode));
    return where + QStringLiteral(": warning: ") + ref + TerminalText(text);
}

QString ErrorText(const QString& script, const QString& text) {
    return TerminalText(script) + QStringLiteral(": error: ") + text;
}

// Prints two groups, unresolved references before warnings, each in its stored order; the result
// is the sum of both.
qsizetype PrintWarnings(const WalkResult& walk) {
    for (const UnresolvedReference& u : walk.unresolved)
        PrintMessage(WarningText(u.script, u.line, u.mnemocode, UnresolvedText(u.why)));
    for (const WalkWarning& w : walk.warnings)
        PrintMessage(WarningText(w.script, w.line, w.mnemocode, w.text));
    return qsizetype(walk.unresolved.size() + walk.warnings.size());
}

QByteArray DryRunLines(const ExportRecord& record) {
    QByteArray out;
    for (const WrittenFile& f : record.walk.files)
        if (!f.earlier) // listed where it was first written
            out += f.path.toUtf8() + '\t' + QByteArray::number(f.bytes) + '\n';
    // The script's own file comes last, and only when both its path and its size are known.
    if (record.output && record.outputBytes)
        out += record.output->toUtf8() + '\t' + QByteArray::number(*record.outputBytes) + '\n';
    return out;
}

QJsonObject RecordJson(const ExportRecord& record) {
    QJsonArray files;
    for (const WrittenFile& f : record.walk.files)
        files.append(QJsonObject{{"path", f.path},
                                 {"bytes", f.bytes},
                                 {"library_id", f.libraryId},
                                 {"mnemocode", f.mnemocode},
                                 {"already_written", f.earlier}});
    QJsonArray unresolved;
    for (const UnresolvedReference& u : record.walk.unresolved)
        unresolved.append(QJsonObject{{"script", u.script},
                                      {"line", u.line},
                                      {"mnemocode", u.mnemocode},
                                      {"why", UnresolvedText(u.why)}});
    QJsonArray warnings;
    for (const WalkWarning& w : record.walk.warnings)
        warnings.append(QJsonObject{
            {"script", w.script}, {"line", w.line}, {"mnemocode", w.mnemocode}, {"text", w.text}});
    // An absent output, size or error is written as null, so these keys are present in every
    // record.
    QJsonObject object{{"id", record.id},
                       {"mnemocode", record.mnemocode},
                       {"output", record.output ? QJsonValue(*record.output) : QJsonValue()},
                       {"output_bytes", orNull(record.outputBytes)},
                       {"files", files},
                       {"unresolved", unresolved},
                       {"warnings", warnings},
                       {"error", record.error ? QJsonValue(*record.error) : QJsonValue()}};
    // Without an output file the record carries the script itself; otherwise the key is left out,
    // not null.
    if (!record.output)
        object.insert("text", record.text);
    return object;
}

QByteArray JsonBytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

JsonArrayWriter::JsonArrayWriter(Output& out) : out_(out) {}

void JsonArrayWriter::add(const QJsonObject& element) {
    constexpr qsizetype BlockBytes = 64 * 1024;
    // Tests the count, not block_, which is empty again after each write. The comma comes before
    // an element because the previous one was left without its line break.
    if (count_++ > 0)
        block_ += ",\n";
    const QByteArray object = JsonBytes(element);
    // Splitting meets only layout, since JSON writes a line break inside a string as an escape.
    for (const QByteArray& line : object.trimmed().split('\n'))
        block_ += "    " + line + '\n';
    // The closing brace must end the block, so that the next comma or the array's end can follow
    // it directly.
    block_.chop(1);
    // Checked after a whole element, so no element is split between writes, but a block can
    // outgrow BlockBytes by a large element.
    if (block_.size() >= BlockBytes) {
        out_.write(block_);
        block_.clear();
    }
}

void JsonArrayWriter::finish() {
    // With no elements block_ still holds its opening "[\n", and the result is the valid empty
    // array "[\n]\n".
    block_ += count_ > 0 ? "\n]\n" : "]\n";
    out_.write(block_);
    block_.clear();
}

void WriteJson(Output& out, const std::vector<ExportRecord>& records) {
    JsonArrayWriter array(out);
    for (const ExportRecord& r : records)
        array.add(RecordJson(r));
    array.finish();
}

QByteArray ListTextLine(const store::ScriptListRow& r) {
    // Three states: absent gives an empty field, otherwise True or False. Empty fields keep their
    // tabs, so the columns stay in place.
    const QString its_lib =
        r.its_lib ? (*r.its_lib ? QStringLiteral("True") : QStringLiteral("False")) : QString();
    return (r.npp ? QString::number(*r.npp) : QString()).toUtf8() + '\t' +
           TerminalText(r.mnemocode).toUtf8() + '\t' + its_lib.toUtf8() + '\t' +
           QByteArray::number(r.id) + '\n';
}

QJsonObject ListJsonObject(const store::ScriptListRow& r) {
    return QJsonObject{{"npp", orNull(r.npp)},
                       {"mnemocode", r.mnemocode},
                       {"its_lib", r.its_lib ? QJsonValue(*r.its_lib) : QJsonValue()},
                       {"id", r.id}};
}

namespace {

// A value of another class gives an empty string, and bytes that are not UTF-8 become U+FFFD.
QString textOf(const store::StoredValue& v) {
    return v.cls == store::StoredValue::Class::Text ? QString::fromUtf8(v.bytes) : QString();
}

// A stored value in JSON: null, an integer, UTF-8 text as such, anything else as it is quoted.
QJsonValue jsonValue(const store::StoredValue& v) {
    using Class = store::StoredValue::Class;
    if (v.cls == Class::Null)
        return QJsonValue();
    if (v.cls == Class::Integer)
        return QJsonValue(v.integer);
    // Text that is not valid UTF-8 falls through to the quoted form, because fromUtf8 would
    // replace its bad bytes and hide what is stored.
    if (v.cls == Class::Text && IsValidUtf8(v.bytes))
        return QString::fromUtf8(v.bytes);
    return store::QuotedValue(v);
}

} // namespace

QByteArray FindingLine(const store::Finding& f, const QString& storePath) {
    QString where = storePath;
    // A row is named by its id even when its mnemocode is not text; the part before "#" is then
    // empty.
    if (f.id) {
        where = textOf(f.mnemocode) + u'#' + store::QuotedValue(*f.id);
        if (f.line > 0)
            where += u':' + QString::number(f.line);
    }
    // Escapes the joined line once, path and detail included. Escaping a part beforehand would
    // double its backslashes twice.
    return TerminalText(where +
                        (f.error ? QStringLiteral(": error: ") : QStringLiteral(": warning: ")) +
                        f.detail + QStringLiteral(" [") +
                        QLatin1StringView(store::FindingKindName(f.kind)) + u']')
        .toUtf8();
}

QJsonObject FindingJson(const store::Finding& f) {
    QJsonObject object{{"kind", store::FindingKindName(f.kind)},
                       {"level", f.error ? "error" : "warning"},
                       {"id", jsonValue(f.id.value_or(store::StoredValue{}))},
                       {"mnemocode", jsonValue(f.mnemocode)},
                       {"detail", f.detail}};
    // line and reference are present only when the finding has them, unlike id and mnemocode,
    // which are always written.
    if (f.line > 0)
        object.insert("line", f.line);
    if (!f.reference.isEmpty())
        object.insert("reference", f.reference);
    return object;
}

} // namespace tv::cli
