#include "cli/manifest.h"

#include "cli/json_reader.h"
#include "cli/report.h"
#include "core/error.h"
#include "core/mnemo.h"
#include "core/regular_file.h"
#include "core/strings.h"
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
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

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

// ---- reading

// A text from the manifest as a message quotes it: control characters escaped, so that none
// reaches the terminal.
QString quoted(QByteArrayView utf8) {
    return u'"' + TerminalText(QString::fromUtf8(utf8)) + u'"';
}

// A member of a value written as an object: {"blob": "..."}, {"file": "...", "class": "blob"}.
struct Member {
    QByteArray key;
    QByteArray text;
    qsizetype line = 0;
};

QByteArray hexBytes(const JsonReader& json, const Member& m) {
    const bool even = m.text.size() % 2 == 0;
    const QByteArray bytes = QByteArray::fromHex(m.text);
    if (!even || bytes.toHex() != m.text.toLower())
        json.fail(QString::fromLatin1(m.key) + QStringLiteral(" takes hex digits in a string"),
                  m.line);
    return bytes;
}

[[noreturn]] void noValue(const JsonReader& json, const QString& column, qsizetype line) {
    json.fail(column + QStringLiteral(": no value a column holds (null, a number, a string, "
                                      "{\"blob\": ...}, {\"real\": ...} or {\"text_hex\": ...})"),
              line);
}

StoredValue numberValue(JsonReader& json, const QString& column, qsizetype line) {
    const QByteArray text = json.number(column);
    const char* begin = text.constData();
    const char* end = begin + text.size();
    StoredValue out;
    std::from_chars_result result;
    if (!text.contains('.') && !text.contains('e') && !text.contains('E')) {
        out.cls = StoredValue::Class::Integer;
        result = std::from_chars(begin, end, out.integer);
    } else {
        out.cls = StoredValue::Class::Real;
        result = std::from_chars(begin, end, out.real);
    }
    if (result.ec == std::errc::result_out_of_range)
        json.fail(column + QStringLiteral(": the number ") + QString::fromLatin1(text) +
                      QStringLiteral(" is out of range"),
                  line);
    if (result.ec != std::errc() || result.ptr != end)
        json.fail(column + QStringLiteral(": \"") + QString::fromLatin1(text) +
                      QStringLiteral("\" is not a number"),
                  line);
    return out;
}

// The members of a value written as an object, each of which must be a string; at most two.
std::vector<Member> objectMembers(JsonReader& json, const QString& column, bool fsScript) {
    std::vector<Member> members;
    const qsizetype line = json.line();
    json.expect('{');
    if (json.take('}'))
        noValue(json, column, line);
    do {
        if (json.peek() != '"')
            json.fail(QStringLiteral("expected a key in double quotes"));
        Member m;
        m.key = json.string();
        for (const Member& other : members)
            if (other.key == m.key)
                json.fail(QStringLiteral("key ") + quoted(m.key) + QStringLiteral(" given twice"));
        json.expect(':');
        json.peek();
        m.line = json.line();
        if (json.peek() != '"') {
            if (m.key == "blob" || m.key == "text_hex")
                json.fail(QString::fromLatin1(m.key) + QStringLiteral(" takes hex digits in a "
                                                                      "string"),
                          m.line);
            if (fsScript && m.key == "file")
                json.fail(QStringLiteral("fs_script: \"file\" takes the plain name of a file in "
                                         "the folder"),
                          m.line);
            if (fsScript && m.key == "class")
                json.fail(QStringLiteral("fs_script: \"class\" is \"text\" or \"blob\""), m.line);
            noValue(json, column, line);
        }
        m.text = json.string();
        members.push_back(std::move(m));
        if (members.size() > 2)
            break;
    } while (json.take(','));
    if (members.size() <= 2)
        json.expect('}');
    const bool file = std::any_of(members.begin(), members.end(),
                                  [](const Member& m) { return m.key == "file"; });
    if (fsScript && file &&
        (members.size() > 2 ||
         (members.size() == 2 && members[0].key != "class" && members[1].key != "class")))
        json.fail(QStringLiteral("fs_script: a file takes only \"file\" and \"class\""), line);
    if (members.size() > 2)
        noValue(json, column, line);
    return members;
}

// A value written as an object: a blob, text in hex, an infinite real, or fs_script's file.
void objectValue(JsonReader& json, const QString& column, bool fsScript, StoredValue& out,
                 ManifestRow& row) {
    const qsizetype line = json.line();
    const std::vector<Member> members = objectMembers(json, column, fsScript);
    const auto named = [&](const char* key) -> const Member* {
        for (const Member& m : members)
            if (m.key == key)
                return &m;
        return nullptr;
    };
    if (const Member* file = fsScript ? named("file") : nullptr) {
        const QString name = QString::fromUtf8(file->text);
        if (name.trimmed().isEmpty() || !IsPlainFileName(name))
            json.fail(QStringLiteral("fs_script: \"file\" takes the plain name of a file in the "
                                     "folder"),
                      file->line);
        // The folder's own files are never a script's: a dump would write over them.
        if (LowerCase(name) == LowerCase(ManifestName) ||
            LowerCase(name) == LowerCase(UnfinishedName))
            json.fail(QStringLiteral("fs_script: \"file\" names the manifest itself"), file->line);
        const Member* cls = named("class");
        if (cls && cls->text != "text" && cls->text != "blob")
            json.fail(QStringLiteral("fs_script: \"class\" is \"text\" or \"blob\""), cls->line);
        row.file = name;
        row.blob = cls && cls->text == "blob";
        return;
    }
    if (members.size() == 1) {
        const Member& m = members.front();
        if (m.key == "blob") {
            out.cls = StoredValue::Class::Blob;
            out.bytes = hexBytes(json, m);
            return;
        }
        if (m.key == "text_hex") {
            out.cls = StoredValue::Class::Text;
            out.bytes = hexBytes(json, m);
            return;
        }
        if (m.key == "real" && (m.text == "inf" || m.text == "-inf")) {
            out.cls = StoredValue::Class::Real;
            out.real = m.text == "inf" ? HUGE_VAL : -HUGE_VAL;
            return;
        }
    }
    noValue(json, column, line);
}

} // namespace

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

QByteArray ManifestRowLine(const ManifestRow& row, bool last) {
    QByteArray out = "{";
    bool first = true;
    for (const auto& [column, key] : RowKeys) {
        const StoredValue* v = row.value(column);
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

ManifestReader::ManifestReader(JsonReader& json) : json_(json) {}

void ManifestReader::readKeys() {
    // Between two keys of the document, or before the first.
    for (;;) {
        if (started_ && json_.take('}'))
            break;
        if (started_)
            json_.expect(',');
        started_ = true;
        if (json_.peek() != '"')
            json_.fail(QStringLiteral("expected a key in double quotes"));
        const QByteArray key = json_.string();
        json_.expect(':');
        json_.peek();
        const qsizetype line = json_.line();
        if ((key == "format" && formatSeen_) || (key == "rows" && rowsSeen_))
            json_.fail(QStringLiteral("key ") + quoted(key) + QStringLiteral(" given twice"));
        if (key == "format") {
            formatSeen_ = true;
            if (json_.peek() != '"' || json_.string() != ManifestFormat)
                json_.fail(QStringLiteral("\"format\" must be \"") +
                               QString::fromUtf8(ManifestFormat) + u'"',
                           line);
        } else if (key == "rows") {
            rowsSeen_ = true;
            if (!json_.take('['))
                json_.fail(QStringLiteral("\"rows\" must be an array of rows"), line);
            inRows_ = !json_.take(']');
            if (inRows_)
                return;
        } else {
            json_.fail(QStringLiteral("unknown key ") + quoted(key), line);
        }
    }
    json_.end();
    done_ = true;
    if (!formatSeen_)
        json_.fail(QStringLiteral("\"format\" must be \"") + QString::fromUtf8(ManifestFormat) +
                       u'"',
                   docLine_);
    if (!rowsSeen_)
        json_.fail(QStringLiteral("\"rows\" must be an array of rows"), docLine_);
}

bool ManifestReader::next(ManifestRow& row) {
    if (done_)
        return false;
    if (!started_) {
        json_.peek();
        docLine_ = json_.line();
        if (json_.peek() == '\0')
            json_.fail(QStringLiteral("the manifest ends where a value should stand"));
        if (!json_.take('{'))
            json_.fail(QStringLiteral("the manifest is no JSON object"), docLine_);
        if (json_.take('}'))
            json_.fail(QStringLiteral("\"format\" must be \"") + QString::fromUtf8(ManifestFormat) +
                           u'"',
                       docLine_);
        readKeys();
    } else if (inRows_) {
        if (json_.take(']')) {
            inRows_ = false;
            readKeys();
        } else {
            json_.expect(',');
        }
    }
    if (!inRows_)
        return false;
    readRow(row);
    return true;
}

void ManifestReader::readRow(ManifestRow& row) {
    row.values.clear();
    row.file.reset();
    row.blob = false;
    json_.peek();
    row.line = json_.line();
    if (!json_.take('{'))
        json_.fail(QStringLiteral("a row must be a JSON object"), row.line);
    bool seen[std::size(RowKeys)] = {};
    if (!json_.take('}')) {
        do {
            if (json_.peek() != '"')
                json_.fail(QStringLiteral("expected a key in double quotes"));
            const qsizetype keyLine = json_.line();
            const QByteArray key = json_.string();
            const auto known = std::find_if(std::begin(RowKeys), std::end(RowKeys),
                                            [&](const auto& k) { return key == k.second; });
            if (known == std::end(RowKeys))
                json_.fail(QStringLiteral("unknown column ") + quoted(key), keyLine);
            bool& given = seen[known - std::begin(RowKeys)];
            if (given)
                json_.fail(QStringLiteral("key ") + quoted(key) + QStringLiteral(" given twice"));
            given = true;
            json_.expect(':');
            const QString column = QString::fromLatin1(known->second);
            const bool fsScript = known->first == ScriptColumn::FsScript;
            const char c = json_.peek();
            const qsizetype line = json_.line();
            StoredValue value;
            if (c == '"') {
                value.cls = StoredValue::Class::Text;
                value.bytes = json_.string();
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                value = numberValue(json_, column, line);
            } else if (c == '{') {
                objectValue(json_, column, fsScript, value, row);
                if (fsScript && row.file)
                    continue;
            } else if (json_.word("null")) {
            } else if (c == '[' || json_.word("true") || json_.word("false")) {
                noValue(json_, column, line);
            } else {
                json_.fail(c ? QStringLiteral("not a JSON value")
                             : QStringLiteral("the manifest ends where a value should stand"));
            }
            row.values.emplace_back(known->first, std::move(value));
        } while (json_.take(','));
        json_.expect('}');
    }
    for (const auto column :
         {ScriptColumn::Mnemocode, ScriptColumn::ItsLib, ScriptColumn::FsScript})
        if (!row.value(column) && !(column == ScriptColumn::FsScript && row.file))
            json_.fail(QStringLiteral("the row gives no ") + store::ScriptColumnName(column),
                       row.line);
}

QString FolderFileRefusal(const RegularFile& file, const QString& shown) {
    switch (file.status()) {
    case RegularFile::Status::Opened:
        return QString();
    case RegularFile::Status::Link:
        return u'"' + shown +
               QStringLiteral("\" is a link; only regular files of the folder are "
                              "read");
    case RegularFile::Status::Special:
        return u'"' + shown +
               QStringLiteral("\" is no regular file (a FIFO, a device or a "
                              "socket); only regular files of the folder are read");
    case RegularFile::Status::Folder:
    case RegularFile::Status::Failed:
        break;
    }
    return QStringLiteral("Cannot open file \"") + shown + QStringLiteral("\". ") + file.reason();
}

ManifestFile::ManifestFile(const QString& path, const QString& shown)
    : file_(std::make_unique<RegularFile>(path)) {
    if (const QString refusal = FolderFileRefusal(*file_, shown); !refusal.isEmpty())
        throw Error(refusal);
    json_ = std::make_unique<JsonReader>(
        [file = file_.get()](char* buffer, qsizetype size) { return file->read(buffer, size); },
        shown);
    reader_ = std::make_unique<ManifestReader>(*json_);
}

ManifestFile::~ManifestFile() = default;

bool ManifestFile::next(ManifestRow& row) {
    return reader_->next(row);
}

} // namespace tv::cli
