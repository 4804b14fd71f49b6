#include "store/store_check.h"

#include "core/error.h"
#include "core/error_text.h"
#include "core/mnemo.h"
#include "core/strings.h"
#include "core/strong_components.h"
#include "core/uses_scanner.h"
#include "core/utf8.h"
#include "store/script_rows.h"
#include "store/single_value.h"

#include <QHash>
#include <algorithm>
#include <charconv>

namespace tv::store {
namespace {

// A row as check reads it, by name.
struct CheckedRow {
    static constexpr ScriptColumn Columns[] = {ScriptColumn::Id, ScriptColumn::Mnemocode,
                                               ScriptColumn::MnemocodeLc, ScriptColumn::ItsLib,
                                               ScriptColumn::FsScript};
    explicit CheckedRow(const StoredRow& row)
        : id(row.values[0]), mnemocode(row.values[1]), mnemocodeLc(row.values[2]),
          itsLib(row.values[3]), fsScript(row.values[4]), library(row.library) {}

    const StoredValue& id;
    const StoredValue& mnemocode;
    const StoredValue& mnemocodeLc;
    const StoredValue& itsLib;
    const StoredValue& fsScript;
    bool library; // the library lookup takes it for one
};

// A value as the findings quote it: text in double quotes, numbers as numbers, null, x'..'.
QString valueText(const StoredValue& v) {
    switch (v.cls) {
    case StoredValue::Class::Null:
        return QStringLiteral("null");
    case StoredValue::Class::Integer:
        return QString::number(v.integer);
    case StoredValue::Class::Real: {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v.real).ptr;
        return QString::fromLatin1(buffer, end - buffer);
    }
    case StoredValue::Class::Text:
        return u'"' + EscapeNonUtf8(v.bytes) + u'"';
    case StoredValue::Class::Blob:
        break;
    }
    return QStringLiteral("x'") + QString::fromLatin1(v.bytes.toHex()) + u'\'';
}

QString textOf(const StoredValue& v) {
    return v.cls == StoredValue::Class::Text ? QString::fromUtf8(v.bytes) : QString();
}

// The rows the library lookup finds under one key, the first of them (in the table's order, the
// row the lookup takes) with what it needs.
struct Library {
    QByteArray key;
    std::vector<StoredValue> ids;
    StoredValue mnemocode;
    bool blank = false;
    std::vector<UsesReference> references; // of its own first uses section
};

// The references between library rows, by the libraries' places in the table's order.
struct LibraryGraph {
    Digraph links;
    std::vector<const UsesReference*> refs; // the reference behind each of links.targets
};

class Checker {
public:
    void storeProblem(const std::exception_ptr& error) {
        if (storeFailed_)
            return;
        storeFailed_ = true;
        findings_.push_back({-1,
                             {FindingKind::Store,
                              true,
                              std::nullopt,
                              {},
                              0,
                              QString(),
                              ErrorBoxText(error).value_or(QString())}});
    }

    // Every row in the table's order, in one read: its own fields now; its references once the
    // keys of every library row are known, so they are held (never the scripts) until then.
    void readRows(Connection& connection, const std::function<void()>& rowRead) {
        ScanScriptTable(
            connection,
            {{std::begin(CheckedRow::Columns), std::end(CheckedRow::Columns)}, false, false},
            [&](const StoredRow& row) {
                checkRow(CheckedRow(row));
                if (rowRead)
                    rowRead();
            });
        for (const Pending& p : pending_) {
            seq_ = p.seq;
            for (const UsesReference& ref : p.references)
                checkReference(p.id, p.mnemocode, ref);
        }
        seq_ = rows_;
        pending_.clear();
    }

    void checkLibraries() {
        for (const Library& lib : libraries_) {
            if (lib.ids.size() < 2)
                continue;
            QStringList ids;
            for (const StoredValue& id : lib.ids)
                ids << valueText(id);
            add({FindingKind::DuplicateKey, false, lib.ids.front(), lib.mnemocode, 0, QString(),
                 QStringLiteral("library rows %1 share the key %2; lookups take %3")
                     .arg(ids.join(QStringLiteral(", ")),
                          valueText({StoredValue::Class::Text, 0, 0, lib.key}), ids.front())});
        }
        checkCycles();
    }

    CheckResult result() {
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        CheckResult out;
        out.rows = rows_;
        for (auto& [seq, finding] : findings_)
            out.findings.push_back(std::move(finding));
        return out;
    }

private:
    void add(Finding f) { findings_.push_back({seq_, std::move(f)}); }

    // A library row: the first of its key (in the table's order, the one lookups take) keeps
    // what the references to it and the cycles need.
    void noteLibrary(const CheckedRow& row, const std::vector<UsesReference>& references) {
        const StoredValue& key = row.mnemocodeLc;
        const StoredValue& mnemocode = row.mnemocode;
        // A library that its own key hides, so a missing reference can point at it.
        if (mnemocode.cls == StoredValue::Class::Text) {
            const QByteArray right = LibraryKey(QString::fromUtf8(mnemocode.bytes)).toUtf8();
            if (!(key.cls == StoredValue::Class::Text && key.bytes == right) &&
                !misKeyed_.contains(right))
                misKeyed_.insert(right, row.id);
        }
        if (key.cls != StoredValue::Class::Text)
            return; // a lookup binds text, which never equals another class
        if (const auto it = byKey_.constFind(key.bytes); it != byKey_.cend()) {
            libraries_[std::size_t(*it)].ids.push_back(row.id);
            return;
        }
        byKey_.insert(key.bytes, qsizetype(libraries_.size()));
        Library lib;
        lib.key = key.bytes;
        lib.ids.push_back(row.id);
        lib.mnemocode = mnemocode;
        const StoredValue& script = row.fsScript;
        lib.blank =
            script.cls == StoredValue::Class::Null ||
            ((script.cls == StoredValue::Class::Text || script.cls == StoredValue::Class::Blob) &&
             Trim(QString::fromUtf8(script.bytes)).isEmpty());
        lib.references = references;
        libraries_.push_back(std::move(lib));
    }

    void checkRow(const CheckedRow& row) {
        seq_ = rows_++;
        const StoredValue& id = row.id;
        const StoredValue& mnemocode = row.mnemocode;
        const StoredValue& its_lib = row.itsLib;
        const bool hidden = AsInt64(id.asField()) <= 0;
        if (hidden)
            add({FindingKind::HiddenRow, false, id, mnemocode, 0, QString(),
                 QStringLiteral("id %1 is not above 0: the row is listed, never shown or parsed")
                     .arg(valueText(id))});
        checkLowerCase(id, mnemocode, row.mnemocodeLc);
        if (!row.library && its_lib.cls != StoredValue::Class::Null && AsBoolean(its_lib.asField()))
            add({FindingKind::NotALibrary, false, id, mnemocode, 0, QString(),
                 QStringLiteral("its_lib holds %1 %2: the list shows it as a library, the lookup "
                                "never finds it as one (a library holds 1)")
                     .arg(StorageClassName(its_lib.cls), valueText(its_lib))});
        // A hidden row is parsed only when the lookup takes it for a library.
        std::vector<UsesReference> references;
        if (!hidden || row.library)
            references = ScanUsesSection(QByteArrayView(row.fsScript.bytes)).references;
        if (row.library)
            noteLibrary(row, references);
        if (!references.empty())
            pending_.push_back({seq_, id, mnemocode, std::move(references)});
    }

    // The key the lookups compute from the mnemocode, as the row should hold it.
    void checkLowerCase(const StoredValue& id, const StoredValue& mnemocode,
                        const StoredValue& lc) {
        std::optional<QByteArray> expected;
        if (mnemocode.cls == StoredValue::Class::Text)
            expected = LibraryKey(QString::fromUtf8(mnemocode.bytes)).toUtf8();
        else if (mnemocode.cls == StoredValue::Class::Integer ||
                 mnemocode.cls == StoredValue::Class::Real)
            expected = valueText(mnemocode).toUtf8();
        else if (mnemocode.cls == StoredValue::Class::Blob)
            return;
        const bool lcEmpty = lc.cls == StoredValue::Class::Null ||
                             (lc.cls == StoredValue::Class::Text && lc.bytes.isEmpty());
        if (!expected ? lcEmpty
                      : (lc.cls == StoredValue::Class::Text && lc.bytes == *expected) ||
                            (expected->isEmpty() && lcEmpty))
            return;
        const StoredValue should =
            expected ? StoredValue{StoredValue::Class::Text, 0, 0, *expected} : StoredValue{};
        add({FindingKind::Lowercase, true, id, mnemocode, 0, QString(),
             QStringLiteral("mnemocode %1 has mnemocode_lc %2; it should hold %3")
                 .arg(valueText(mnemocode), valueText(lc), valueText(should))});
    }

    void checkReference(const StoredValue& id, const StoredValue& mnemocode,
                        const UsesReference& ref) {
        // Most references find their library: the words of a finding are made only for one.
        const auto quoted = [&] { return QStringLiteral("${%1}").arg(ref.mnemocode); };
        const QByteArray key = LibraryKey(ref.mnemocode).toUtf8();
        const auto it = byKey_.constFind(key);
        if (it == byKey_.cend()) {
            QString detail = QStringLiteral("%1: no library row has the key %2")
                                 .arg(quoted(), valueText({StoredValue::Class::Text, 0, 0, key}));
            if (const auto hidden = misKeyed_.constFind(key); hidden != misKeyed_.cend())
                detail += QStringLiteral(" (library row %1 would, were its mnemocode_lc right)")
                              .arg(valueText(*hidden));
            add({FindingKind::MissingLibrary, true, id, mnemocode, ref.line, ref.mnemocode,
                 detail});
        } else if (libraries_[std::size_t(*it)].blank)
            add({FindingKind::BlankLibrary, false, id, mnemocode, ref.line, ref.mnemocode,
                 QStringLiteral("%1: the library row %2 holds a blank script")
                     .arg(quoted(), valueText(libraries_[std::size_t(*it)].ids.front()))});
        if (!IsPlainFileName(ref.mnemocode))
            add({FindingKind::RefusedName, true, id, mnemocode, ref.line, ref.mnemocode,
                 QStringLiteral("%1: the mnemocode cannot be a file name (it holds a slash, a "
                                "backslash, a colon or a control character, or is \".\" or "
                                "\"..\")")
                     .arg(quoted())});
    }

    // One cycle for every set of libraries that reach each other (a strongly connected
    // component), from the one first in the table, along the shortest way back to it. Every
    // step below visits each library and each reference a bounded number of times, so a store
    // of many libraries, or one long chain of them, costs no more than its size.
    void checkCycles() {
        const LibraryGraph graph = libraryGraph();
        const std::vector<qsizetype> component = StrongComponents(graph.links);
        const qsizetype n = graph.links.size();
        std::vector<bool> seen(std::size_t(n), false); // components met, by number
        std::vector<qsizetype> from(std::size_t(n), -1);
        std::vector<const UsesReference*> via(std::size_t(n), nullptr);
        std::vector<qsizetype> queue;
        const std::vector<qsizetype>& edgeStart = graph.links.start;
        for (qsizetype start = 0; start < n; ++start) {
            const qsizetype group = component[std::size_t(start)];
            if (seen[std::size_t(group)])
                continue;
            seen[std::size_t(group)] = true;
            // Breadth first inside the component alone: each library is queued by one search.
            queue.assign(1, start);
            qsizetype last = -1;
            const UsesReference* closing = nullptr;
            for (std::size_t q = 0; q < queue.size() && last < 0; ++q) {
                const qsizetype at = queue[q];
                for (qsizetype e = edgeStart[std::size_t(at)]; e < edgeStart[std::size_t(at) + 1];
                     ++e) {
                    const qsizetype to = graph.links.targets[std::size_t(e)];
                    const UsesReference* ref = graph.refs[std::size_t(e)];
                    if (to == start) {
                        last = at;
                        closing = ref;
                        break;
                    }
                    if (component[std::size_t(to)] != group || from[std::size_t(to)] >= 0)
                        continue;
                    from[std::size_t(to)] = at;
                    via[std::size_t(to)] = ref;
                    queue.push_back(to);
                }
            }
            if (last >= 0)
                reportCycle(start, last, closing, from, via);
        }
    }

    // The references between library rows, by their place in libraries_.
    LibraryGraph libraryGraph() const {
        LibraryGraph graph;
        for (const Library& lib : libraries_) {
            for (const UsesReference& ref : lib.references) {
                const auto it = byKey_.constFind(LibraryKey(ref.mnemocode).toUtf8());
                if (it == byKey_.cend())
                    continue;
                graph.links.addEdge(*it);
                graph.refs.push_back(&ref);
            }
            graph.links.endNode();
        }
        return graph;
    }

    void reportCycle(qsizetype start, qsizetype last, const UsesReference* closing,
                     const std::vector<qsizetype>& from,
                     const std::vector<const UsesReference*>& via) {
        std::vector<qsizetype> path;
        for (qsizetype at = last; at != start; at = from[std::size_t(at)])
            path.push_back(at);
        path.push_back(start);
        std::reverse(path.begin(), path.end());
        QStringList names;
        for (qsizetype at : path)
            names << textOf(libraries_[std::size_t(at)].mnemocode);
        names << textOf(libraries_[std::size_t(start)].mnemocode);
        const UsesReference* first = path.size() > 1 ? via[std::size_t(path[1])] : closing;
        const Library& lib = libraries_[std::size_t(start)];
        add({FindingKind::Cycle, false, lib.ids.front(), lib.mnemocode, first->line,
             first->mnemocode,
             QStringLiteral("${%1}: libraries reach each other: %2")
                 .arg(first->mnemocode, names.join(QStringLiteral(" -> ")))});
    }

    bool storeFailed_ = false;
    qsizetype rows_ = 0;
    std::vector<Library> libraries_;
    QHash<QByteArray, qsizetype> byKey_;
    QHash<QByteArray, StoredValue> misKeyed_; // the key it should have -> the library's id
    // The references of a row met in the read, checked once every library row is known.
    struct Pending {
        qsizetype seq;
        StoredValue id;
        StoredValue mnemocode;
        std::vector<UsesReference> references;
    };
    std::vector<Pending> pending_;
    qsizetype seq_ = 0;
    std::vector<std::pair<qsizetype, Finding>> findings_; // by the row each concerns: -1 the
                                                          // store, then the rows, then the keys
};

} // namespace

const char* FindingKindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::Store:
        return "store";
    case FindingKind::HiddenRow:
        return "hidden_row";
    case FindingKind::Lowercase:
        return "lowercase";
    case FindingKind::NotALibrary:
        return "not_a_library";
    case FindingKind::MissingLibrary:
        return "missing_library";
    case FindingKind::BlankLibrary:
        return "blank_library";
    case FindingKind::RefusedName:
        return "refused_name";
    case FindingKind::DuplicateKey:
        return "duplicate_key";
    case FindingKind::Cycle:
        break;
    }
    return "cycle";
}

QString QuotedValue(const StoredValue& v) {
    return valueText(v);
}

CheckResult CheckStore(ScriptStore& store, const std::function<void()>& rowRead) {
    Checker checker;
    try {
        // One state of the store for every read below.
        const ScriptStore::Reading reading(store);
        try {
            // The list's own statement, fields and messages, with no row to read.
            ReadScriptRows(store.FDConn, QStringLiteral("0"));
        } catch (const Error&) {
            checker.storeProblem(std::current_exception());
        }
        checker.readRows(store.FDConn, rowRead);
        checker.checkLibraries();
    } catch (const Error&) {
        // A table that the window refuses may still be read; one that cannot be read ends here.
        checker.storeProblem(std::current_exception());
    }
    return checker.result();
}

} // namespace tv::store
