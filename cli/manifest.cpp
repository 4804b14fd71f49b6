/*
 * Turns script rows into the manifest's JSON text and back, keeping the class of a stored value as
 * well as its content. Writing goes out in pieces that the caller joins: the head, one line for a
 * row, the tail. Reading parses the whole text into a tree whose values know their line, then
 * checks the format and the rows and turns JSON values into stored ones, so an error can name the
 * line it concerns. Both directions share one table of column keys, and what plain JSON cannot
 * express, such as a blob, is written as a small object.
 */
#include "cli/manifest.h"

#include "core/error.h"
#include "core/mnemo.h"
#include "core/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace tv::cli {
namespace {

using store::ScriptColumn;
using store::StoredValue;

// The order here is the order of the columns in a written row. Reading accepts them in another
// order and refuses a key that is not listed.
constexpr std::pair<ScriptColumn, const char*> RowKeys[] = {
    {ScriptColumn::Id, "id"},
    {ScriptColumn::Npp, "npp"},
    {ScriptColumn::Mnemocode, "mnemocode"},
    {ScriptColumn::MnemocodeLc, "mnemocode_lc"},
    {ScriptColumn::ItsLib, "its_lib"},
    {ScriptColumn::FsScript, "fs_script"},
};

// ---- writing

} // namespace

// utf8 is not checked here, so the caller must pass valid UTF-8: bytes from 0x20 up go out as they
// are, except the quote and the backslash. A control byte without a short form is spelled with its
// two hex digits, so 0x1B ends in "001b".
void AppendJsonString(QByteArray& out, QByteArrayView utf8) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

namespace {

// The shortest text that reads back as exactly this double, marked as a real.
QByteArray realText(double real) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, real);
    QByteArray text(buffer, result.ptr - buffer);
    // The shortest form of 5.0 is "5", which would be read back as an integer, so ".0" is added;
    // "1e+30" already counts as a real because of its e.
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

// The form written lets valueOf restore the class. Text that is not valid UTF-8, such as the
// single byte FF, becomes {"text_hex": "ff"}, and an infinity, for which JSON has no number,
// becomes {"real": "inf"} or {"real": "-inf"}.
void appendValue(QByteArray& out, const StoredValue& v) {
    switch (v.cls) {
    case StoredValue::Class::Null:
        out += "null";
        return;
    case StoredValue::Class::Integer:
        out += QByteArray::number(v.integer);
        return;
    case StoredValue::Class::Real:
        if (std::isinf(v.real))
            out += v.real > 0 ? R"({"real": "inf"})" : R"({"real": "-inf"})";
        else
            out += realText(v.real);
        return;
    case StoredValue::Class::Text:
        if (IsValidUtf8(v.bytes)) {
            AppendJsonString(out, v.bytes);
        } else {
            out += R"({"text_hex": ")" + v.bytes.toHex() + "\"}";
        }
        return;
    case StoredValue::Class::Blob:
        out += R"({"blob": ")" + v.bytes.toHex() + "\"}";
        return;
    }
}

// ---- reading: JSON with the line of every value, numbers kept as written

struct JsonMember;

// type tells which of the other fields count: text for Number and String, boolean for Bool, items
// for Array, members for Object. line is where the value begins and is set for all of them.
// Numbers stay as text so that valueOf can choose between integer and real.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    qsizetype line = 0;
    QByteArray text; // a number as written, or a string's UTF-8
    bool boolean = false;
    std::vector<Json> items;
    std::vector<JsonMember> members; // in the order written
};

struct JsonMember {
    QByteArray key;
    Json value;
};

// A recursive-descent parser over bytes it does not own: s_ is a reference, so the array must
// outlive the reader. Newlines are counted in skipBlanks alone, which is enough because a raw
// newline inside a string is refused.
class Reader {
public:
    Reader(const QByteArray& bytes, const QString& path) : s_(bytes), path_(path) {}

    Json document() {
        Json value = parse(0);
        skipBlanks();
        if (at_ != s_.size())
            fail(QStringLiteral("text after the end of the manifest"));
        return value;
    }

    // Without a line the reader's current one is reported. Checks on the finished tree pass the
    // value's own line, since by then the reader stands at the end of the text.
    [[noreturn]] void fail(const QString& what, qsizetype line = 0) const {
        throw Error(QStringLiteral("%1:%2: %3").arg(path_).arg(line ? line : line_).arg(what));
    }

private:
    void skipBlanks() {
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == '\n')
                ++line_;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++at_;
        }
    }

    bool take(char c) {
        skipBlanks();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void expect(char c) {
        if (!take(c))
            fail(QStringLiteral("expected \"%1\"").arg(QLatin1Char(c)));
    }

    // Unlike take, this skips no blanks: string() uses it for the second half of a surrogate pair,
    // which must follow at once.
    bool word(const char* w) {
        const qsizetype n = qsizetype(std::strlen(w));
        // A view: a copy of the rest of the manifest at every value made its reading quadratic.
        if (QByteArrayView(s_).sliced(at_).startsWith(w)) {
            at_ += n;
            return true;
        }
        return false;
    }

    Json parse(int depth) {
        // The bound keeps the recursion shallow. The document is depth 0, and a valid manifest
        // goes down to 4: the rows, a row, a column's value and the value inside {"blob": ...}.
        if (depth > 16)
            fail(QStringLiteral("values nested too deeply"));
        skipBlanks();
        Json v;
        v.line = line_;
        if (at_ >= s_.size())
            fail(QStringLiteral("the manifest ends where a value should stand"));
        const char c = s_[at_];
        if (c == '{') {
            ++at_;
            v.type = Json::Type::Object;
            // An empty object returns here because the loop below demands a key, which also
            // refuses a comma before the closing brace.
            if (take('}'))
                return v;
            do {
                skipBlanks();
                if (at_ >= s_.size() || s_[at_] != '"')
                    fail(QStringLiteral("expected a key in double quotes"));
                QByteArray key = string();
                // Repeats are refused, so member() and ManifestRow::value need not choose between
                // two entries of one name.
                for (const auto& member : v.members)
                    if (member.key == key)
                        fail(QStringLiteral("key \"%1\" given twice").arg(QString::fromUtf8(key)));
                expect(':');
                v.members.push_back({std::move(key), parse(depth + 1)});
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++at_;
            v.type = Json::Type::Array;
            if (take(']'))
                return v;
            do
                v.items.push_back(parse(depth + 1));
            while (take(','));
            expect(']');
        } else if (c == '"') {
            v.type = Json::Type::String;
            v.text = string();
        } else if (word("null")) {
            v.type = Json::Type::Null;
        } else if (word("true") || word("false")) {
            v.type = Json::Type::Bool;
            // Both words end in e; the letter before it is u in true and s in false.
            v.boolean = s_[at_ - 1] == 'e' && s_[at_ - 2] == 'u';
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            v.type = Json::Type::Number;
            const qsizetype start = at_;
            while (at_ < s_.size() && std::strchr("0123456789+-.eE", s_[at_]))
                ++at_;
            v.text = s_.sliced(start, at_ - start);
        } else {
            fail(QStringLiteral("not a JSON value"));
        }
        return v;
    }

    // A string from its opening quote on, as UTF-8.
    QByteArray string() {
        ++at_;
        QByteArray out;
        const qsizetype start = at_;
        for (;;) {
            if (at_ >= s_.size())
                fail(QStringLiteral("a string without its closing quote"));
            const char c = s_[at_++];
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20)
                fail(QStringLiteral("a control character inside a string (write it as an escape)"));
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size())
                fail(QStringLiteral("a string without its closing quote"));
            const char e = s_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t unit = hex4();
                // A first half, D800 to DBFF, needs a second, DC00 to DFFF, right after it: D83D
                // and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone half is refused.
                if (unit >= 0xD800 && unit < 0xDC00 && word("\\u")) {
                    const char32_t low = hex4();
                    if (low < 0xDC00 || low >= 0xE000)
                        fail(QStringLiteral("an unpaired surrogate in a string"));
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                } else if (unit >= 0xD800 && unit < 0xE000) {
                    fail(QStringLiteral("an unpaired surrogate in a string"));
                }
                out += QString::fromUcs4(&unit, 1).toUtf8();
                break;
            }
            default:
                fail(QStringLiteral("an unknown escape in a string"));
            }
        }
        // at_ is past the closing quote, hence the minus 1. The raw text can be checked in place
        // of out, because an escape is itself ASCII and yields a whole character, so the two are
        // valid together.
        if (!IsValidUtf8(QByteArrayView(s_).sliced(start, at_ - start - 1)))
            fail(QStringLiteral("a string that is not UTF-8"));
        return out;
    }

    char32_t hex4() {
        if (at_ + 4 > s_.size())
            fail(QStringLiteral("an escape \\u without four hex digits"));
        bool ok = false;
        const uint unit = s_.sliced(at_, 4).toUInt(&ok, 16);
        if (!ok)
            fail(QStringLiteral("an escape \\u without four hex digits"));
        at_ += 4;
        return char32_t(unit);
    }

    const QByteArray& s_;
    QString path_;
    qsizetype at_ = 0;
    qsizetype line_ = 1;
};

const Json* member(const Json& object, const char* key) {
    for (const auto& [name, value] : object.members)
        if (name == key)
            return &value;
    return nullptr;
}

// fromHex skips characters that are not hex digits, so the bytes are turned back into hex and
// compared: "zz" gives no bytes and fails. toLower lets capital digits pass. The type is tested
// too, because the number 12 also has the text "12".
QByteArray hexBytes(const Reader& reader, const Json& v, const char* what) {
    const bool even = v.text.size() % 2 == 0;
    const QByteArray bytes = QByteArray::fromHex(v.text);
    if (v.type != Json::Type::String || !even || bytes.toHex() != v.text.toLower())
        reader.fail(QStringLiteral("%1 takes hex digits in a string").arg(QLatin1StringView(what)),
                    v.line);
    return bytes;
}

StoredValue valueOf(const Reader& reader, const Json& v, const QString& column) {
    StoredValue out;
    switch (v.type) {
    case Json::Type::Null:
        return out;
    case Json::Type::String:
        out.cls = StoredValue::Class::Text;
        out.bytes = v.text;
        return out;
    case Json::Type::Number: {
        const char* begin = v.text.constData();
        const char* end = begin + v.text.size();
        // The spelling alone decides the class: 5 is an integer, while 5.0 and 5e0 are reals.
        // realText writes its numbers to match.
        const bool integer =
            !v.text.contains('.') && !v.text.contains('e') && !v.text.contains('E');
        std::from_chars_result result;
        if (integer) {
            out.cls = StoredValue::Class::Integer;
            result = std::from_chars(begin, end, out.integer);
        } else {
            out.cls = StoredValue::Class::Real;
            result = std::from_chars(begin, end, out.real);
        }
        // An integer that does not fit is refused instead of being turned into a real, which could
        // lose digits.
        if (result.ec == std::errc::result_out_of_range)
            reader.fail(QStringLiteral("%1: the number %2 is out of range")
                            .arg(column, QString::fromUtf8(v.text)),
                        v.line);
        if (result.ec != std::errc() || result.ptr != end || v.text.startsWith('+'))
            reader.fail(
                QStringLiteral("%1: \"%2\" is not a number").arg(column, QString::fromUtf8(v.text)),
                v.line);
        return out;
    }
    case Json::Type::Object:
        // An object with another key or with more than one member leaves the switch and ends in
        // the failure below, as booleans and arrays do.
        if (v.members.size() == 1) {
            const auto& [key, inner] = v.members.front();
            if (key == "blob") {
                out.cls = StoredValue::Class::Blob;
                out.bytes = hexBytes(reader, inner, "blob");
                return out;
            }
            if (key == "text_hex") {
                out.cls = StoredValue::Class::Text;
                out.bytes = hexBytes(reader, inner, "text_hex");
                return out;
            }
            if (key == "real" && inner.type == Json::Type::String &&
                (inner.text == "inf" || inner.text == "-inf")) {
                out.cls = StoredValue::Class::Real;
                out.real = inner.text == "inf" ? HUGE_VAL : -HUGE_VAL;
                return out;
            }
        }
        break;
    case Json::Type::Bool:
    case Json::Type::Array:
        break;
    }
    reader.fail(QStringLiteral("%1: no value a column holds (null, a number, a string, "
                               "{\"blob\": ...}, {\"real\": ...} or {\"text_hex\": ...})")
                    .arg(column),
                v.line);
}

// fs_script naming its file: {"file": NAME} or {"file": NAME, "class": "blob"}.
bool fileOf(const Reader& reader, const Json& v, ManifestRow& row) {
    // False means that the value names no file and is left to valueOf, so {"blob": ...} is still
    // possible for this column. Once "file" is there, a mistake in the object raises.
    const Json* file = v.type == Json::Type::Object ? member(v, "file") : nullptr;
    if (!file)
        return false;
    const Json* cls = member(v, "class");
    if (v.members.size() != (cls ? 2u : 1u))
        reader.fail(QStringLiteral("fs_script: a file takes only \"file\" and \"class\""), v.line);
    const QString name = QString::fromUtf8(file->text);
    if (file->type != Json::Type::String || name.trimmed().isEmpty() || !IsPlainFileName(name))
        reader.fail(QStringLiteral("fs_script: \"file\" takes the plain name of a file in the "
                                   "folder"),
                    file->line);
    if (cls && (cls->type != Json::Type::String || (cls->text != "text" && cls->text != "blob")))
        reader.fail(QStringLiteral("fs_script: \"class\" is \"text\" or \"blob\""), cls->line);
    row.file = name;
    row.blob = cls && cls->text == "blob";
    return true;
}

} // namespace

// Null means that the row does not give the column; a column given as JSON null still has an
// entry. The pointer leads into values and holds until that vector changes.
const StoredValue* ManifestRow::value(ScriptColumn column) const {
    for (const auto& [c, v] : values)
        if (c == column)
            return &v;
    return nullptr;
}

QByteArray ManifestHead() {
    return "{\"format\": \"" + ManifestFormat + "\",\n\"rows\": [\n";
}

QByteArray ManifestTail() {
    return "]}\n";
}

// Columns the row does not have are left out. A row holding just the id 7 gives {"id": 7},
// followed by a comma unless last is set, since JSON allows none before the closing bracket.
QByteArray ManifestRowLine(const ManifestRow& row, bool last) {
    QByteArray out = "{";
    bool first = true;
    for (const auto& [column, key] : RowKeys) {
        const StoredValue* v = row.value(column);
        // For fs_script a file name takes precedence over a stored value, and v may then be null.
        const bool hasFile = column == ScriptColumn::FsScript && row.file;
        if (!v && !hasFile)
            continue;
        out += first ? "\"" : ", \"";
        out += key;
        out += "\": ";
        first = false;
        if (hasFile) {
            out += "{\"file\": ";
            AppendJsonString(out, row.file->toUtf8());
            out += row.blob ? ", \"class\": \"blob\"}" : "}";
        } else {
            appendValue(out, *v);
        }
    }
    out += last ? "}\n" : "},\n";
    return out;
}

// Stops at the first error and returns no partial list. Rows come out in the order written, and an
// empty array gives an empty vector. format and rows point into doc, which must stay alive while
// they are used.
std::vector<ManifestRow> ParseManifest(const QByteArray& bytes, const QString& path) {
    Reader reader(bytes, path);
    const Json doc = reader.document();
    if (doc.type != Json::Type::Object)
        reader.fail(QStringLiteral("the manifest is no JSON object"), doc.line);
    const Json* format = member(doc, "format");
    if (!format || format->type != Json::Type::String || format->text != ManifestFormat)
        reader.fail(
            QStringLiteral("\"format\" must be \"%1\"").arg(QString::fromUtf8(ManifestFormat)),
            format ? format->line : doc.line);
    const Json* rows = member(doc, "rows");
    if (!rows || rows->type != Json::Type::Array)
        reader.fail(QStringLiteral("\"rows\" must be an array of rows"),
                    rows ? rows->line : doc.line);
    for (const auto& [key, value] : doc.members)
        if (key != "format" && key != "rows")
            reader.fail(QStringLiteral("unknown key \"%1\"").arg(QString::fromUtf8(key)),
                        value.line);

    std::vector<ManifestRow> out;
    out.reserve(rows->items.size());
    for (const Json& item : rows->items) {
        if (item.type != Json::Type::Object)
            reader.fail(QStringLiteral("a row must be a JSON object"), item.line);
        ManifestRow row;
        row.line = item.line;
        for (const JsonMember& member : item.members) {
            const QByteArray& key = member.key;
            const Json& value = member.value;
            const auto known = std::find_if(std::begin(RowKeys), std::end(RowKeys),
                                            [&](const auto& k) { return key == k.second; });
            if (known == std::end(RowKeys))
                reader.fail(QStringLiteral("unknown column \"%1\"").arg(QString::fromUtf8(key)),
                            value.line);
            // A file name goes into row.file and row.blob and not into values, so the check for
            // required columns below has to look at both.
            if (known->first == ScriptColumn::FsScript && fileOf(reader, value, row))
                continue;
            row.values.emplace_back(known->first,
                                    valueOf(reader, value, QString::fromLatin1(known->second)));
        }
        // id, npp and mnemocode_lc may be missing. A null counts as given, because value() then
        // finds an entry.
        for (const auto column :
             {ScriptColumn::Mnemocode, ScriptColumn::ItsLib, ScriptColumn::FsScript})
            if (!row.value(column) && !(column == ScriptColumn::FsScript && row.file))
                reader.fail(
                    QStringLiteral("the row gives no %1").arg(store::ScriptColumnName(column)),
                    item.line);
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace tv::cli
