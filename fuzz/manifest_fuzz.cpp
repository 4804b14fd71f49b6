// The manifest reader: any bytes are read or refused with a message, never a crash, and the same
// whether they come at once or in small pieces; a manifest it reads, written again by the writer,
// reads back to the same rows; rows made from the bytes survive a write and a read.

#include "cli/json_reader.h"
#include "cli/manifest.h"
#include "core/error.h"
#include "fuzz/fuzz_input.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using tv::cli::JsonReader;
using tv::cli::ManifestReader;
using tv::cli::ManifestRow;
using tv::store::ScriptColumn;
using tv::store::StoredValue;

// The rows of a manifest's text, or nothing when the reader refuses it.
std::optional<std::vector<ManifestRow>> readAll(JsonReader& json) {
    std::vector<ManifestRow> rows;
    try {
        ManifestReader reader(json);
        ManifestRow row;
        while (reader.next(row))
            rows.push_back(row);
    } catch (const tv::Error&) {
        return std::nullopt;
    }
    return rows;
}

std::optional<std::vector<ManifestRow>> readText(QByteArrayView text) {
    JsonReader json(text, QStringLiteral("m"));
    return readAll(json);
}

// The same text handed over in pieces of 1 to 7 bytes, so that every token meets a block's end.
std::optional<std::vector<ManifestRow>> readInPieces(QByteArrayView text) {
    qsizetype at = 0;
    int turn = 0;
    JsonReader json(
        [&](char* buffer, qsizetype size) {
            const qsizetype n = std::min({size, text.size() - at, qsizetype(1 + turn++ % 7)});
            std::memcpy(buffer, text.data() + at, size_t(n));
            at += n;
            return n;
        },
        QStringLiteral("m"));
    return readAll(json);
}

bool sameRows(const std::vector<ManifestRow>& a, const std::vector<ManifestRow>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].file != b[i].file || a[i].blob != b[i].blob ||
            a[i].values.size() != b[i].values.size())
            return false;
        for (const auto& [column, value] : a[i].values) {
            const StoredValue* other = b[i].value(column);
            if (!other || !(*other == value))
                return false;
        }
    }
    return true;
}

QByteArray written(const std::vector<ManifestRow>& rows) {
    QByteArray text = tv::cli::ManifestHead();
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += tv::cli::ManifestRowLine(rows[i], i + 1 == rows.size());
    return text + tv::cli::ManifestTail();
}

// Rows made from bytes: each value's class and contents taken from the input.
class RowMaker {
public:
    RowMaker(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool more() const { return at_ < size_; }

    ManifestRow row() {
        ManifestRow row;
        for (ScriptColumn column :
             {ScriptColumn::Id, ScriptColumn::Npp, ScriptColumn::Mnemocode,
              ScriptColumn::MnemocodeLc, ScriptColumn::ItsLib, ScriptColumn::FsScript}) {
            const uint8_t how = byte();
            const bool required = column == ScriptColumn::Mnemocode ||
                                  column == ScriptColumn::ItsLib ||
                                  column == ScriptColumn::FsScript;
            if (column == ScriptColumn::FsScript && how % 3 == 0) {
                row.file = QStringLiteral("s") + QString::number(how) + QStringLiteral(".pas");
                row.blob = how % 2 == 0;
                continue;
            }
            if (!required && how % 7 == 0)
                continue; // left out
            row.values.emplace_back(column, value(how));
        }
        return row;
    }

private:
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    QByteArray bytes() {
        const size_t n = std::min<size_t>(byte() % 16, size_ - std::min(at_, size_));
        QByteArray out(reinterpret_cast<const char*>(data_ + at_), qsizetype(n));
        at_ += n;
        return out;
    }

    StoredValue value(uint8_t how) {
        StoredValue v;
        switch (how % 5) {
        case 0:
            break;
        case 1: {
            v.cls = StoredValue::Class::Integer;
            const QByteArray b = bytes().leftJustified(8, '\0', true);
            std::memcpy(&v.integer, b.constData(), 8);
            break;
        }
        case 2: {
            v.cls = StoredValue::Class::Real;
            const QByteArray b = bytes().leftJustified(8, '\0', true);
            std::memcpy(&v.real, b.constData(), 8);
            if (std::isnan(v.real)) // the store holds no NaN: it reads as null
                v.real = 0.5;
            break;
        }
        case 3:
            v.cls = StoredValue::Class::Text;
            v.bytes = bytes();
            break;
        case 4:
            v.cls = StoredValue::Class::Blob;
            v.bytes = bytes();
            break;
        }
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        const QByteArrayView text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        const auto rows = readText(text);
        const auto pieces = readInPieces(text);
        FUZZ_CHECK(rows.has_value() == pieces.has_value());
        if (!rows)
            return 0;
        FUZZ_CHECK(sameRows(*rows, *pieces));
        const auto again = readText(written(*rows));
        FUZZ_CHECK(again && sameRows(*rows, *again));
        return 0;
    }
    RowMaker maker(data + 1, size - 1);
    std::vector<ManifestRow> rows;
    while (maker.more() && rows.size() < 64)
        rows.push_back(maker.row());
    const auto back = readText(written(rows));
    FUZZ_CHECK(back && sameRows(rows, *back));
    return 0;
}
