#include "platform/db/recordset.h"

#include "platform/db/connection.h"
#include "platform/db/connection_state.h"
#include "platform/db/error.h"
#include "platform/db/find_criterion.h"
#include "platform/db/jet_functions.h"
#include "platform/db/jet_sql.h"
#include "platform/db/value.h"

#include <QHash>
#include <cstring>
#include <deque>
#include <optional>

namespace db {

namespace {

using detail::fail;

constexpr std::size_t firstBatch = 32;
constexpr const char* rowidColumn = "pelvora_rowid";

// The rows read so far, each copied from SQLite as it was stored, one record per row: its rowid,
// then each cell as a storage class byte and its value. Values become QVariants only when asked
// for, so reading on (a Find over many rows) costs little more than stepping. Records live in
// fixed blocks that never move, so growing never copies what was read.
class RowStore {
public:
    struct Cell {
        int storageClass = SQLITE_NULL;
        qint64 integer = 0;
        double real = 0;
        std::string_view bytes;
        double number() const { return storageClass == SQLITE_INTEGER ? double(integer) : real; }
    };

    // `columns` result columns from `firstColumn` on; with `withRowid` the rowid is column 0.
    RowStore(int columns = 0, int firstColumn = 0, bool withRowid = false)
        : m_columns(columns)
        , m_firstColumn(firstColumn)
        , m_withRowid(withRowid)
        , m_cells(std::size_t(columns))
    {
    }

    // A cell of the row SQLite holds now; its bytes point into that row until the next step.
    static Cell live(sqlite3_stmt* statement, int column)
    {
        sqlite3_value* value = sqlite3_column_value(statement, column);
        Cell cell;
        cell.storageClass = sqlite3_value_type(value);
        switch (cell.storageClass) {
        case SQLITE_INTEGER: cell.integer = sqlite3_value_int64(value); break;
        case SQLITE_FLOAT: cell.real = sqlite3_value_double(value); break;
        case SQLITE_TEXT:
            cell.bytes = {reinterpret_cast<const char*>(sqlite3_value_text(value)), std::size_t(sqlite3_value_bytes(value))};
            break;
        case SQLITE_BLOB:
            cell.bytes = {static_cast<const char*>(sqlite3_value_blob(value)), std::size_t(sqlite3_value_bytes(value))};
            break;
        default: break;
        }
        return cell;
    }

    std::size_t size() const { return m_rows.size(); }

    void clear()
    {
        m_rows.clear();
        m_blocks.clear();
        m_next = nullptr;
        m_free = 0;
    }

    void append(sqlite3_stmt* statement) { m_rows.push_back(encode(statement)); }
    void replace(std::size_t row, sqlite3_stmt* statement) { m_rows[row] = encode(statement); }
    void erase(std::size_t row) { m_rows.erase(m_rows.begin() + std::ptrdiff_t(row)); }

    sqlite3_int64 rowid(std::size_t row) const
    {
        sqlite3_int64 rowid = 0;
        std::memcpy(&rowid, m_rows[row], sizeof rowid);
        return rowid;
    }

    Cell cell(std::size_t row, int column) const
    {
        const char* at = m_rows[row] + sizeof(sqlite3_int64);
        Cell cell;
        for (int i = 0;; ++i) {
            cell.storageClass = static_cast<unsigned char>(*at++);
            std::uint32_t length = 0;
            switch (cell.storageClass) {
            case SQLITE_INTEGER:
                if (i == column)
                    std::memcpy(&cell.integer, at, sizeof cell.integer);
                at += sizeof cell.integer;
                break;
            case SQLITE_FLOAT:
                if (i == column)
                    std::memcpy(&cell.real, at, sizeof cell.real);
                at += sizeof cell.real;
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                std::memcpy(&length, at, sizeof length);
                at += sizeof length;
                if (i == column)
                    cell.bytes = {at, length};
                at += length;
                break;
            default: break;
            }
            if (i == column)
                return cell;
        }
    }

private:
    // Below malloc's mmap threshold, so that freed blocks are reused instead of mapped afresh.
    static constexpr std::size_t blockSize = 64 * 1024;

    const char* encode(sqlite3_stmt* statement)
    {
        // Values point into SQLite's row until the next step: look at each once, then copy.
        std::size_t size = sizeof(sqlite3_int64);
        for (int column = 0; column < m_columns; ++column) {
            Cell& cell = m_cells[std::size_t(column)];
            cell = live(statement, m_firstColumn + column);
            switch (cell.storageClass) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: size += 1 + 8; break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: size += 1 + sizeof(std::uint32_t) + cell.bytes.size(); break;
            default: size += 1; break;
            }
        }
        char* const record = allocate(size);
        char* at = record;
        const sqlite3_int64 id = m_withRowid ? sqlite3_column_int64(statement, 0) : 0;
        std::memcpy(at, &id, sizeof id);
        at += sizeof id;
        for (const Cell& cell : m_cells) {
            *at++ = char(cell.storageClass);
            switch (cell.storageClass) {
            case SQLITE_INTEGER:
                std::memcpy(at, &cell.integer, sizeof cell.integer);
                at += sizeof cell.integer;
                break;
            case SQLITE_FLOAT:
                std::memcpy(at, &cell.real, sizeof cell.real);
                at += sizeof cell.real;
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const auto length = std::uint32_t(cell.bytes.size());
                std::memcpy(at, &length, sizeof length);
                at += sizeof length;
                if (length > 0)
                    std::memcpy(at, cell.bytes.data(), length);
                at += length;
                break;
            }
            default: break;
            }
        }
        return record;
    }

    char* allocate(std::size_t size)
    {
        if (m_free < size) {
            const std::size_t capacity = std::max(size, blockSize);
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(capacity));
            m_next = m_blocks.back().get();
            m_free = capacity;
        }
        char* at = m_next;
        m_next += size;
        m_free -= size;
        return at;
    }

    int m_columns;
    int m_firstColumn;
    bool m_withRowid;
    std::vector<Cell> m_cells;  // the row being copied
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_free = 0;
    std::deque<const char*> m_rows;
};

FieldType typeOfStored(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER: return FieldType::Long;
    case SQLITE_FLOAT: return FieldType::Double;
    case SQLITE_BLOB: return FieldType::Binary;
    default: return FieldType::Text;
    }
}

// What a value assigned to a field becomes, as Jet converts it on assignment; a text that is no
// date is refused for a Date field.
QVariant normalized(const FieldInfo& field, const QVariant& value, const std::string& operation)
{
    if (value.isNull())
        return {};
    if (field.type == FieldType::Boolean)
        return QVariant(value.toBool());
    if (field.type == FieldType::Date && value.typeId() == QMetaType::QString) {
        const auto dateTime = detail::parseDateTimeValue(value.toString());
        if (!dateTime)
            fail(errc::General, operation,
                 "il testo '" + value.toString().toStdString() + "' non è una data valida per il campo '" +
                     field.name.toStdString() + "'");
        return QVariant(*dateTime);
    }
    return value;
}

// A computed column has no declared type: each value reads as what it holds, a date in the
// layer's form as a date.
QVariant computedValue(const RowStore::Cell& cell)
{
    switch (cell.storageClass) {
    case SQLITE_INTEGER:
        return cell.integer == qint64(int(cell.integer)) ? QVariant(int(cell.integer)) : QVariant(cell.integer);
    case SQLITE_TEXT:
        if (detail::isCanonicalDateTime(cell.bytes))
            return detail::toVariant(FieldType::Date, cell.storageClass, 0, 0, cell.bytes);
        return detail::toVariant(FieldType::Text, cell.storageClass, 0, 0, cell.bytes);
    default:
        return detail::toVariant(FieldType::Memo, cell.storageClass, cell.integer, cell.real, cell.bytes);
    }
}

FieldType typeOfComputed(const RowStore::Cell& cell)
{
    if (cell.storageClass == SQLITE_TEXT && detail::isCanonicalDateTime(cell.bytes))
        return FieldType::Date;
    return typeOfStored(cell.storageClass);
}

} // namespace

struct Recordset::Impl {
    enum class Mode { None, Edit, Add };

    std::shared_ptr<detail::ConnectionState> state;
    std::unique_ptr<detail::Statement> statement;
    std::string source;           // the Jet text, for messages
    std::string table;            // the table written through; empty when read-only
    std::string rowSelect;        // translated SELECT of one row by rowid, to read back a write
    QVariantList parameters;      // bound once, kept across every run of the statement
    std::size_t rowSelectParameters = 0;  // how many of them the SELECT list holds
    std::vector<FieldInfo> fields;
    std::vector<std::string> origins;  // each field's column in `table`
    std::vector<bool> computed;        // no declared type: typed by the values
    std::size_t untyped = 0;           // computed fields whose type no value has shown yet
    QHash<QString, int> byName;
    int firstColumn = 0;  // 1 when the rowid comes first
    // The rows held: a window of the query from position `base` on. Rows before it were stepped
    // over without being copied (a Find, a jump ahead), and are read again when asked for.
    RowStore rows;
    std::size_t base = 0;
    bool complete = false;  // the statement has been stepped to its end
    long current = 0;  // -1 before the first row; end() after the last
    bool deletedHere = false;

    Mode mode = Mode::None;
    std::vector<std::optional<QVariant>> pending;
    long currentBeforeAdd = 0;
    qint64 newId = 0;

    std::string operation(const char* what) const { return std::string(what) + " su '" + source + "'"; }

    sqlite3* live(const char* what) const
    {
        if (!state)
            fail(errc::General, operation(what), "il recordset è chiuso");
        return state->live(operation(what));
    }

    // Where the rows held end: the rows stepped over so far.
    std::size_t end() const { return base + rows.size(); }

    // Drops the rows held; the next read steps over the rows before `position` and holds on from there.
    void restartAt(std::size_t position)
    {
        rows.clear();
        base = position;
        complete = false;
    }

    void append(sqlite3_stmt* row)
    {
        rows.append(row);
        if (untyped > 0)
            inferTypes(rows.size() - 1);
    }

    // Steps on past the window without holding the row: the window becomes empty and moves on.
    void pass()
    {
        if (rows.size() > 0) {
            base = end();
            rows.clear();
        }
        ++base;
    }

    // Hands each row after the window to `visit` (the statement, on that row) until it returns
    // false or the rows end. The statement is run again from the start and the rows up to the
    // window's end are stepped over, so that nothing stays running between calls.
    template <typename Visit>
    void readOn(Visit visit)
    {
        if (complete)
            return;
        live("lettura");
        try {
            statement->rewind();
            for (std::size_t skipped = 0; skipped < end(); ++skipped)
                if (!statement->step()) {
                    if (skipped < base) // rows removed by another writer meanwhile
                        restartAt(skipped);
                    complete = true;
                    break;
                }
            while (!complete) {
                if (!statement->step()) {
                    complete = true;
                    break;
                }
                if (!visit(statement->get()))
                    break;
            }
        } catch (const Error& error) {
            statement->rewind();
            throw error.during(operation("lettura"));
        }
        statement->rewind();
    }

    // A computed field takes the type of its first value that is not Null.
    void inferTypes(std::size_t row)
    {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!computed[i] || fields[i].type != FieldType::Memo || fields[i].definedSize != -1)
                continue;
            const auto cell = rows.cell(row, int(i));
            if (cell.storageClass == SQLITE_NULL)
                continue;
            fields[i].type = typeOfComputed(cell);
            fields[i].definedSize = fields[i].type == FieldType::Text ? 255 : fixedSize(fields[i].type);
            --untyped;
        }
    }

    // Holds the row at `index` when the query has one. Reading on from the window doubles it; a
    // row before the window, or far after it, starts a new window there, the rows between being
    // stepped over without being copied.
    bool ensureRow(long index)
    {
        if (index < 0)
            return false;
        const auto position = std::size_t(index);
        if (position >= base && position < end())
            return true;
        // Reading on or back next to the window doubles it, so that a walk in either direction
        // starts a new window only a few times.
        const std::size_t length = std::max(2 * rows.size(), firstBatch);
        std::size_t last = std::max(position, base + length - 1);
        if (position < base && position + length >= base) {
            last = base - 1;
            restartAt(base - std::min(base, length));
        } else if (position < base || position >= end() + length) {
            restartAt(position - std::min(position, firstBatch / 2));
            last = base + firstBatch - 1;
        }
        readOn([&](sqlite3_stmt* row) {
            append(row);
            return end() <= last;
        });
        return position >= base && position < end();
    }

    void fetchAll()
    {
        readOn([&](sqlite3_stmt* row) {
            append(row);
            return true;
        });
    }

    bool hasCurrent() const
    {
        return !deletedHere && current >= 0 && std::size_t(current) >= base && std::size_t(current) < end();
    }

    std::size_t held() const { return std::size_t(current) - base; }

    void requireCurrent(const char* what) const
    {
        if (mode != Mode::Add && !hasCurrent())
            fail(errc::NoCurrentRecord, operation(what), "nessun record corrente (BOF o EOF, o record eliminato)");
    }

    void requireWritable(const char* what) const
    {
        if (table.empty())
            fail(errc::ReadOnly, operation(what), "il recordset è di sola lettura");
    }

    int indexOf(const QString& name, const char* what) const
    {
        const auto found = byName.find(name.toLower());
        if (found == byName.end())
            fail(errc::ItemNotFound, operation(what), "campo '" + name.toStdString() + "' non trovato");
        return *found;
    }

    QVariant cellValue(std::size_t row, int column) const
    {
        const auto cell = rows.cell(row, column);
        if (computed[std::size_t(column)])
            return computedValue(cell);
        return detail::toVariant(fields[std::size_t(column)].type, cell.storageClass, cell.integer, cell.real,
                                 cell.bytes);
    }

    // Reads back the row `rowid` into `row` (rows.size() appends it).
    void readBack(sqlite3_int64 rowid, std::size_t row)
    {
        detail::Statement reread(live("Update"), rowSelect);
        for (std::size_t i = 0; i < rowSelectParameters; ++i)
            reread.bind(int(i) + 1, parameters[qsizetype(i)]);
        reread.bind(int(rowSelectParameters) + 1, QVariant(qlonglong(rowid)));
        if (!reread.step())
            return;
        if (row == rows.size())
            rows.append(reread.get());
        else
            rows.replace(row, reread.get());
    }

    void claimAutoNumber()
    {
        const auto autoField = std::find_if(fields.begin(), fields.end(), [](const FieldInfo& f) { return f.autoIncrement; });
        if (autoField == fields.end())
            return;
        sqlite3* db = live("AddNew");
        const bool ownTransaction = sqlite3_get_autocommit(db) != 0;
        if (ownTransaction)
            state->run("BEGIN IMMEDIATE", operation("AddNew"));
        try {
            const QVariant name = QString::fromStdString(table);
            state->forEachRow("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?), 0),"
                              " coalesce((SELECT max(rowid) FROM " + detail::quoteName(table) + "), 0)) + 1",
                              {name}, [&](detail::Statement& row) { newId = row.int64(0); }, operation("AddNew"));
            int changed = 0;
            state->forEachRow("UPDATE sqlite_sequence SET seq = ? WHERE name = ?", {qlonglong(newId), name},
                              [](detail::Statement&) {}, operation("AddNew"));
            changed = sqlite3_changes(db);
            if (changed == 0)
                state->forEachRow("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", {name, qlonglong(newId)},
                                  [](detail::Statement&) {}, operation("AddNew"));
            if (ownTransaction)
                state->run("COMMIT", operation("AddNew"));
        } catch (...) {
            if (ownTransaction)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        pending[std::size_t(autoField - fields.begin())] = QVariant(int(newId));
    }

    void writePending()
    {
        std::string columns;
        std::string places;
        QVariantList values;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!pending[i])
                continue;
            if (mode == Mode::Edit) {
                columns += (columns.empty() ? "" : ", ") + detail::quoteName(origins[i]) + " = ?";
            } else {
                columns += (columns.empty() ? "" : ", ") + detail::quoteName(origins[i]);
                places += places.empty() ? "?" : ", ?";
            }
            values << *pending[i];
        }
        const std::string quotedTable = detail::quoteName(table);
        if (mode == Mode::Edit) {
            if (values.isEmpty())
                return;
            const sqlite3_int64 rowid = rows.rowid(held());
            values << qlonglong(rowid);
            state->forEachRow("UPDATE " + quotedTable + " SET " + columns + " WHERE rowid = ?", values,
                              [](detail::Statement&) {}, operation("Update"));
            readBack(rowid, held());
        } else {
            const std::string sql = values.isEmpty() ? "INSERT INTO " + quotedTable + " DEFAULT VALUES"
                                                     : "INSERT INTO " + quotedTable + " (" + columns + ") VALUES (" +
                                                           places + ")";
            state->forEachRow(sql, values, [](detail::Statement&) {}, operation("Update"));
            readBack(sqlite3_last_insert_rowid(live("Update")), rows.size());
            current = long(end()) - 1;
        }
    }

    void update()
    {
        if (mode == Mode::None)
            return;
        requireCurrent("Update");
        writePending();  // throws with the row still pending
        mode = Mode::None;
        pending.assign(fields.size(), std::nullopt);
    }

    // ADO saves a pending row when the recordset moves away from it.
    void beforeMove()
    {
        update();
        deletedHere = false;
    }
};

Recordset::Recordset(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

Recordset::Impl& Recordset::impl() const
{
    if (!m_impl)
        fail(errc::General, "recordset", "il recordset è chiuso");
    return *m_impl;
}

Recordset Recordset::open(Connection& connection, const QString& source, const QVariantList& parameters)
{
    auto impl = std::make_unique<Impl>();
    impl->state = connection.state();
    impl->parameters = parameters;
    impl->source = source.trimmed().toStdString();
    sqlite3* db = impl->live("apertura");

    auto tokens = detail::tokenize(impl->source);
    const auto words = detail::significant(tokens);
    if (words.size() == 1 && (words[0].kind == detail::TokenKind::Word || words[0].kind == detail::TokenKind::Bracketed))
        tokens = detail::tokenize("SELECT * FROM [" + detail::nameOf(words[0]) + "]");

    std::string table = detail::singleSourceTable(tokens);
    if (!table.empty()) {
        char const* declared = nullptr;
        char const* collation = nullptr;
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        // Only a real table (not a view) can be written through.
        if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), "rowid", &declared, &collation, &notNull,
                                          &primaryKey, &autoIncrement) != SQLITE_OK)
            table.clear();
    }
    std::string jet = detail::joinTokens(tokens);
    if (!table.empty()) {
        // Put the rowid first, so that each row can be written back whatever its fields, and so that
        // its place stays the same should "*" take in a field that another workstation added.
        std::size_t select = 0;
        while (!detail::isWord(tokens[select], "SELECT"))
            ++select;
        std::size_t from = select + 1;
        for (int depth = 0; depth != 0 || !detail::isWord(tokens[from], "FROM"); ++from)
            depth += tokens[from].text == "(" ? 1 : tokens[from].text == ")" ? -1 : 0;
        const std::string rowid = "SELECT [" + table + "].rowid AS " + rowidColumn + ",";
        jet = rowid + detail::joinTokens(tokens, select + 1);
        impl->rowSelect = detail::translate(rowid + detail::joinTokens(tokens, select + 1, from) + "FROM [" + table +
                                            "] WHERE [" + table + "].rowid = ?");
        impl->firstColumn = 1;
        impl->rowSelectParameters = std::size_t(std::count_if(
            tokens.begin() + std::ptrdiff_t(select), tokens.begin() + std::ptrdiff_t(from),
            [](const detail::Token& token) { return token.text == "?"; }));
    }
    impl->table = table;
    try {
        impl->statement = std::make_unique<detail::Statement>(db, detail::translate(jet));
        impl->statement->bindAll(parameters);
    } catch (const Error& error) {
        throw error.during(impl->operation("apertura"));
    }

    sqlite3_stmt* statement = impl->statement->get();
    const int first = impl->firstColumn;
    const int columns = sqlite3_column_count(statement) - first;
    for (int index = 0; index < columns; ++index) {
        const int column = first + index;
        FieldInfo field;
        field.name = QString::fromUtf8(sqlite3_column_name(statement, column));
        const char* declaredType = sqlite3_column_decltype(statement, column);
        const auto declared = detail::parseDeclaredType(declaredType ? declaredType : "");
        field.type = declared.type;
        field.definedSize = declared.type == FieldType::Text ? declared.size : fixedSize(declared.type);
        const char* origin = sqlite3_column_origin_name(statement, column);
        impl->origins.emplace_back(origin ? origin : "");
        if (const char* originTable = sqlite3_column_table_name(statement, column); originTable && origin) {
            field.originTable = QString::fromUtf8(originTable);
            field.originColumn = QString::fromUtf8(origin);
        }
        if (!table.empty() && origin) {
            char const* ignoredType = nullptr;
            char const* ignoredCollation = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), origin, &ignoredType, &ignoredCollation,
                                              &notNull, &primaryKey, &autoIncrement) == SQLITE_OK)
                field.autoIncrement = autoIncrement != 0;
        }
        impl->computed.push_back(!declared.known);
        if (!declared.known) {
            field.definedSize = -1;  // until a value shows the type
            ++impl->untyped;
        }
        if (!impl->byName.contains(field.name.toLower()))
            impl->byName.insert(field.name.toLower(), index);
        impl->fields.push_back(field);
    }
    impl->rows = RowStore(columns, first, first == 1);
    impl->pending.assign(impl->fields.size(), std::nullopt);
    impl->ensureRow(0);
    return Recordset(std::move(impl));
}

void Recordset::close() noexcept
{
    m_impl.reset();
}

bool Recordset::isUpdatable() const
{
    return !impl().table.empty();
}

int Recordset::fieldCount() const
{
    return int(impl().fields.size());
}

const FieldInfo& Recordset::field(int index) const
{
    auto& d = impl();
    if (index < 0 || std::size_t(index) >= d.fields.size())
        fail(errc::ItemNotFound, d.operation("Fields"), "campo " + std::to_string(index) + " non trovato");
    return d.fields[std::size_t(index)];
}

int Recordset::fieldIndex(const QString& name) const
{
    return impl().byName.value(name.toLower(), -1);
}

QVariant Recordset::value(const QString& name) const
{
    return value(impl().indexOf(name, "lettura del campo"));
}

QVariant Recordset::value(int index) const
{
    auto& d = impl();
    field(index);
    d.requireCurrent("lettura del campo");
    const auto& pending = d.pending[std::size_t(index)];
    if (pending)
        return *pending;
    if (d.mode == Impl::Mode::Add)
        return {};
    return d.cellValue(d.held(), index);
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    auto& d = impl();
    const int index = d.indexOf(name, "assegnazione del campo");
    d.requireWritable("assegnazione del campo");
    d.requireCurrent("assegnazione del campo");
    const FieldInfo& info = d.fields[std::size_t(index)];
    if (info.autoIncrement || d.origins[std::size_t(index)].empty())
        fail(errc::ReadOnly, d.operation("assegnazione del campo"),
             "il campo '" + name.toStdString() + "' non si può aggiornare");
    if (d.mode == Impl::Mode::None)
        d.mode = Impl::Mode::Edit;
    d.pending[std::size_t(index)] = normalized(info, value, d.operation("assegnazione del campo"));
}

bool Recordset::isBOF() const
{
    auto& d = impl();
    return d.current < 0 || (d.end() == 0 && d.complete);
}

bool Recordset::isEOF() const
{
    auto& d = impl();
    return d.mode != Impl::Mode::Add && !d.deletedHere && d.current >= 0 && std::size_t(d.current) >= d.end();
}

int Recordset::recordCount()
{
    auto& d = impl();
    d.fetchAll();
    return int(d.end());
}

int Recordset::absolutePosition() const
{
    auto& d = impl();
    return d.hasCurrent() && d.mode != Impl::Mode::Add ? int(d.current) + 1 : 0;
}

void Recordset::setAbsolutePosition(int position)
{
    auto& d = impl();
    d.beforeMove();
    if (!d.ensureRow(position - 1))
        fail(errc::InvalidArgument, d.operation("AbsolutePosition"), "posizione fuori dal recordset");
    d.current = position - 1;
}

int Recordset::fetchedCount() const
{
    return int(impl().rows.size());
}

bool Recordset::isFullyFetched() const
{
    return impl().complete;
}

void Recordset::moveFirst()
{
    auto& d = impl();
    d.beforeMove();
    d.current = 0;
    d.ensureRow(0);
}

void Recordset::moveNext()
{
    auto& d = impl();
    const bool wasDeleted = d.deletedHere;
    d.beforeMove();
    if (!wasDeleted) {
        if (isEOF())
            fail(errc::NoCurrentRecord, d.operation("MoveNext"), "il recordset è già alla fine");
        ++d.current;
    }
    d.ensureRow(d.current);
}

void Recordset::movePrevious()
{
    auto& d = impl();
    d.beforeMove();
    if (d.current < 0)
        fail(errc::NoCurrentRecord, d.operation("MovePrevious"), "il recordset è già all'inizio");
    --d.current;
    d.ensureRow(d.current);
}

void Recordset::moveLast()
{
    auto& d = impl();
    d.beforeMove();
    d.fetchAll();
    d.current = d.end() == 0 ? 0 : long(d.end()) - 1;
    d.ensureRow(d.current);
}

bool Recordset::find(const QString& criterion)
{
    auto& d = impl();
    const auto parsed = detail::parseFindCriterion(criterion);
    const int column = d.indexOf(parsed.field, "Find");
    d.beforeMove();
    if (d.current < 0)
        d.current = 0;
    auto matches = [&](const RowStore::Cell& cell) {
        return detail::satisfies(parsed, cell.storageClass, cell.number(), cell.bytes);
    };
    const auto from = std::size_t(d.current);
    if (from < d.base)
        d.restartAt(from);
    for (std::size_t position = from; position < d.end(); ++position)
        if (matches(d.rows.cell(position - d.base, column))) {
            d.current = long(position);
            return true;
        }
    // Past the rows held, each row is judged as SQLite hands it, and only the one found is kept.
    bool found = false;
    d.readOn([&](sqlite3_stmt* row) {
        if (!matches(RowStore::live(row, d.firstColumn + column))) {
            d.pass();
            return true;
        }
        d.append(row); // right after the rows held, or alone once a row was passed
        found = true;
        return false;
    });
    d.current = found ? long(d.end()) - 1 : long(d.end());
    return found;
}

void Recordset::addNew()
{
    auto& d = impl();
    d.requireWritable("AddNew");
    d.beforeMove();
    // Rows added here go after the rows of the query, as in ADO: read those first.
    d.fetchAll();
    d.currentBeforeAdd = d.current;
    d.mode = Impl::Mode::Add;
    d.pending.assign(d.fields.size(), std::nullopt);
    try {
        d.claimAutoNumber();
    } catch (...) {
        d.mode = Impl::Mode::None;
        throw;
    }
}

void Recordset::update()
{
    impl().update();
}

void Recordset::cancelUpdate()
{
    auto& d = impl();
    if (d.mode == Impl::Mode::Add)
        d.current = d.currentBeforeAdd;
    d.mode = Impl::Mode::None;
    d.pending.assign(d.fields.size(), std::nullopt);
}

void Recordset::deleteCurrent()
{
    auto& d = impl();
    d.requireWritable("Delete");
    if (d.mode == Impl::Mode::Add) {
        cancelUpdate();
        return;
    }
    d.requireCurrent("Delete");
    d.state->forEachRow("DELETE FROM " + detail::quoteName(d.table) + " WHERE rowid = ?",
                        {qlonglong(d.rows.rowid(d.held()))}, [](detail::Statement&) {}, d.operation("Delete"));
    d.rows.erase(d.held());
    d.mode = Impl::Mode::None;
    d.pending.assign(d.fields.size(), std::nullopt);
    d.deletedHere = true;
}

bool Recordset::isEditing() const
{
    return impl().mode != Impl::Mode::None;
}

} // namespace db
