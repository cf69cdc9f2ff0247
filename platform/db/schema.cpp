#include "platform/db/schema.h"

#include "platform/db/connection.h"
#include "platform/db/connection_state.h"
#include "platform/db/error.h"
#include "platform/db/jet_sql.h"
#include "platform/db/pivot.h"
#include "platform/db/value.h"

namespace db {

namespace {

using detail::quoteName;
using detail::quoteText;

// The layer's own tables: the declarations SQLite cannot hold (Required, AllowZeroLength,
// descriptions, declared index names, relations). Their names start with "pelvora_".
constexpr const char* metadataTables =
    "CREATE TABLE IF NOT EXISTS pelvora_fields (tbl TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
    " required INTEGER, allow_zero_length INTEGER, description TEXT, PRIMARY KEY (tbl, name));"
    "CREATE TABLE IF NOT EXISTS pelvora_indexes (tbl TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
    " fields TEXT, is_primary INTEGER, is_unique INTEGER, PRIMARY KEY (tbl, name));"
    "CREATE TABLE IF NOT EXISTS pelvora_relations (name TEXT COLLATE NOCASE PRIMARY KEY, tbl TEXT, fld TEXT,"
    " foreign_tbl TEXT, foreign_fld TEXT, cascade_update INTEGER, cascade_delete INTEGER)";

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// SQLite's index names are global to the file; a '.' cannot occur in a Jet name, so
// "<table>.<index>" is unique and gives the declared name back.
std::string physicalIndexName(const QString& table, const QString& index)
{
    return utf8(table + '.' + index);
}

// Renders a default as SQL text: Jet's true is -1, so a true Bool becomes "-1"; numbers go in
// bare, and anything else is quoted as text.
std::string defaultLiteral(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? "-1" : "0";
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return value.toString().toStdString();
    default: return quoteText(utf8(value.toString()));
    }
}

QVariant defaultFromLiteral(const QVariant& literal, FieldType type)
{
    if (literal.isNull())
        return {};
    QString text = literal.toString();
    // The size check keeps a lone "'" from being taken as both the opening and the closing quote.
    if (text.startsWith('\'') && text.endsWith('\'') && text.size() >= 2)
        text = text.mid(1, text.size() - 2).replace("''", "'");
    switch (type) {
    case FieldType::Boolean: return QVariant(text.toInt() != 0);
    case FieldType::Long: return QVariant(text.toInt());
    case FieldType::Double: return QVariant(text.toDouble());
    default: return QVariant(text);
    }
}

// Builds one column for CREATE TABLE or ADD COLUMN. Each rule is a CHECK constraint named
// "<kind>:<table>.<field>", so the constraint name SQLite puts in its failure message tells which
// rule and which column refused the value. Example: Text of size 30 named Nome in Clienti gets
// CHECK (length("Nome") <= 30) named "size:Clienti.Nome", and with allowZeroLength false also
// CHECK ("Nome" <> '') named "zerolength:Clienti.Nome".
std::string columnDefinition(const QString& table, const FieldDef& field)
{
    const std::string name = quoteName(utf8(field.name));
    const std::string label = utf8(table + '.' + field.name);
    const bool text = field.type == FieldType::Text || field.type == FieldType::Memo;
    if (field.type == FieldType::Text && (field.size < 1 || field.size > 255))
        detail::fail(errc::General, "definizione del campo " + label, "dimensione non valida per un campo Testo");
    std::string sql = name + " ";
    // An auto-number becomes the table's INTEGER PRIMARY KEY, the alias of the rowid.
    // AUTOINCREMENT keeps numbers of deleted rows from being handed out again, and table() looks
    // for this word to find the field again.
    if (field.autoIncrement) {
        if (field.type != FieldType::Long)
            detail::fail(errc::General, "definizione del campo " + label, "solo un campo Long può essere un contatore");
        sql += "INTEGER PRIMARY KEY AUTOINCREMENT";
    } else {
        sql += detail::declaredTypeOf(field.type, field.size);
    }
    if (text)
        sql += " COLLATE JET";
    if (!field.defaultValue.isNull())
        sql += " DEFAULT " + defaultLiteral(field.defaultValue);
    if (field.type == FieldType::Text)
        sql += " CONSTRAINT " + quoteName("size:" + label) + " CHECK (length(" + name + ") <= " +
               std::to_string(field.size) + ")";
    // A rowid alias can never be Null, so an auto-number needs no required check.
    if (field.required && !field.autoIncrement)
        sql += " CONSTRAINT " + quoteName("required:" + label) + " CHECK (" + name + " IS NOT NULL)";
    if (text && !field.allowZeroLength)
        sql += " CONSTRAINT " + quoteName("zerolength:" + label) + " CHECK (" + name + " <> '')";
    return sql;
}

// Runs `work` so that it either happens as a whole or not at all.
template <typename Work>
void atomically(detail::ConnectionState& state, const std::string& operation, Work work)
{
    state.run("SAVEPOINT pelvora_schema", operation);
    try {
        state.run(metadataTables, operation);
        work();
        state.run("RELEASE pelvora_schema", operation);
    } catch (...) {
        // Called directly rather than through state.run, so that a failure while undoing cannot
        // throw and replace the original exception, which is rethrown below.
        sqlite3_exec(state.handle.get(), "ROLLBACK TO pelvora_schema; RELEASE pelvora_schema", nullptr, nullptr,
                     nullptr);
        throw;
    }
}

// Checks only for the fields table: atomically() creates all three metadata tables in one
// statement, so one stands for all. Files never changed through this code have none.
bool hasMetadata(detail::ConnectionState& state)
{
    bool found = false;
    state.forEachRow("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pelvora_fields'", {},
                     [&](detail::Statement&) { found = true; }, "lettura della struttura");
    return found;
}

void insertField(detail::ConnectionState& state, const QString& table, const FieldDef& field,
                 const std::string& operation)
{
    // OR REPLACE: the key is (tbl, name) with NOCASE, so a second declaration of the same field
    // replaces the first.
    state.forEachRow("INSERT OR REPLACE INTO pelvora_fields VALUES (?, ?, ?, ?, ?)",
                     {table, field.name, field.required ? 1 : 0, field.allowZeroLength ? 1 : 0, field.description},
                     [](detail::Statement&) {}, operation);
}

// A single-field index on the auto-number is the INTEGER PRIMARY KEY itself; SQLite already keys
// the table by it, so no physical index is built, but the declaration is still recorded.
bool isRowidAlias(const TableDef& table, const IndexDef& index)
{
    if (index.fields.size() != 1)
        return false;
    const FieldDef* field = table.field(index.fields.front());
    return field && field->autoIncrement;
}

void createIndex(detail::ConnectionState& state, const TableDef& table, const IndexDef& index,
                 const std::string& operation)
{
    // Every named field must exist before anything is written. A primary index is always made
    // unique, both in SQLite and in the metadata row.
    if (index.fields.isEmpty())
        detail::fail(errc::General, operation, "un indice deve avere almeno un campo");
    for (const QString& field : index.fields)
        if (!table.field(field))
            detail::fail(errc::ItemNotFound, operation, "campo '" + utf8(field) + "' non trovato");
    if (!isRowidAlias(table, index)) {
        std::string columns;
        for (const QString& field : index.fields)
            columns += (columns.empty() ? "" : ", ") + quoteName(utf8(field));
        state.run(std::string(index.unique || index.primary ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      quoteName(physicalIndexName(table.name, index.name)) + " ON " + quoteName(utf8(table.name)) +
                      " (" + columns + ")",
                  operation);
    }
    // Fields are stored joined by '\n', a character that cannot be part of a name, and table()
    // splits them back in the same order.
    state.forEachRow("INSERT INTO pelvora_indexes VALUES (?, ?, ?, ?, ?)",
                     {table.name, index.name, index.fields.join('\n'), index.primary ? 1 : 0,
                      index.unique || index.primary ? 1 : 0},
                     [](detail::Statement&) {}, operation);
}

// Enforces one relation with four triggers named "<relation>:insert", ":change", ":delete" and
// ":update"; dropRelationTriggers removes them by those names. Refusals raise
// "related:<relation>", so the failure message names the relation.
void createRelationTriggers(detail::ConnectionState& state, const RelationDef& relation, const std::string& operation)
{
    const std::string name = utf8(relation.name);
    const std::string parent = quoteName(utf8(relation.table));
    const std::string key = quoteName(utf8(relation.field));
    const std::string child = quoteName(utf8(relation.foreignTable));
    const std::string reference = quoteName(utf8(relation.foreignField));
    const std::string refuse = " BEGIN SELECT RAISE(ABORT, " + quoteText("related:" + name) + "); END";
    // A Null reference is left alone: only a non-Null value must match a parent row.
    const std::string missingParent = " WHEN NEW." + reference + " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " +
                                      parent + " WHERE " + key + " = NEW." + reference + ")";
    const std::string hasChildren = " WHEN EXISTS (SELECT 1 FROM " + child + " WHERE " + reference + " = OLD." + key + ")";
    auto trigger = [&](const char* suffix) { return "CREATE TRIGGER " + quoteName(name + ":" + suffix); };

    // The two child triggers refuse inserting or changing the reference to a value no parent has.
    state.run(trigger("insert") + " BEFORE INSERT ON " + child + " FOR EACH ROW" + missingParent + refuse, operation);
    state.run(trigger("change") + " BEFORE UPDATE OF " + reference + " ON " + child + " FOR EACH ROW" + missingParent +
                  refuse,
              operation);
    // With cascadeDelete, deleting a parent deletes its children after the fact; without it, the
    // delete is refused while any child still points at the parent.
    if (relation.cascadeDelete)
        state.run(trigger("delete") + " AFTER DELETE ON " + parent + " FOR EACH ROW BEGIN DELETE FROM " + child +
                      " WHERE " + reference + " = OLD." + key + "; END",
                  operation);
    else
        state.run(trigger("delete") + " BEFORE DELETE ON " + parent + " FOR EACH ROW" + hasChildren + refuse, operation);
    // IS NOT compares Null safely and keeps an update that leaves the key unchanged from firing.
    // With cascadeUpdate the children follow the new key; otherwise changing a key that has
    // children is refused.
    if (relation.cascadeUpdate)
        state.run(trigger("update") + " AFTER UPDATE OF " + key + " ON " + parent + " FOR EACH ROW WHEN OLD." + key +
                      " IS NOT NEW." + key + " BEGIN UPDATE " + child + " SET " + reference + " = NEW." + key +
                      " WHERE " + reference + " = OLD." + key + "; END",
                  operation);
    else
        state.run(trigger("update") + " BEFORE UPDATE OF " + key + " ON " + parent + " FOR EACH ROW WHEN OLD." + key +
                      " IS NOT NEW." + key + " AND EXISTS (SELECT 1 FROM " + child + " WHERE " + reference +
                      " = OLD." + key + ")" + refuse,
                  operation);
}

void dropRelationTriggers(detail::ConnectionState& state, const QString& relation, const std::string& operation)
{
    // IF EXISTS lets this run even when some of the four triggers are absent.
    for (const char* suffix : {"insert", "change", "delete", "update"})
        state.run("DROP TRIGGER IF EXISTS " + quoteName(utf8(relation) + ":" + suffix), operation);
}

// Fails with ItemNotFound instead of returning an empty optional, so callers may use the result
// directly; its name has the case stored in the file.
std::optional<TableDef> existingTable(const Schema& schema, const QString& name, const std::string& operation)
{
    auto table = schema.table(name);
    if (!table)
        detail::fail(errc::ItemNotFound, operation, "tabella '" + utf8(name) + "' non trovata");
    return table;
}

} // namespace

// Linear search ignoring case; the first match wins.
const FieldDef* TableDef::field(const QString& fieldName) const
{
    for (const auto& candidate : fields)
        if (candidate.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &candidate;
    return nullptr;
}

const IndexDef* TableDef::index(const QString& indexName) const
{
    for (const auto& candidate : indexes)
        if (candidate.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &candidate;
    return nullptr;
}

Schema::Schema(Connection& connection)
    : m_connection(connection)
{
}

QStringList Schema::tableNames() const
{
    QStringList names;
    // In LIKE, "_" matches any character, so it is escaped: this leaves out SQLite's internal
    // tables and the metadata tables, and nothing else.
    m_connection.state()->forEachRow(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
        " AND name NOT LIKE 'pelvora\\_%' ESCAPE '\\' ORDER BY name",
        {}, [&](detail::Statement& row) { names << row.text(0); }, "elenco delle tabelle");
    return names;
}

QStringList Schema::viewNames() const
{
    QStringList names;
    // Unlike tableNames, every view is listed.
    m_connection.state()->forEachRow("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name", {},
                                     [&](detail::Statement& row) { names << row.text(0); }, "elenco delle viste");
    return names;
}

// Looked up ignoring case; the name in the result is the one stored in the file. Indexes come only
// from the metadata, so a table created outside this code reports none.
std::optional<TableDef> Schema::table(const QString& name) const
{
    auto& state = *m_connection.state();
    const std::string operation = "lettura della tabella '" + utf8(name) + "'";
    TableDef table;
    QString createSql;
    state.forEachRow("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {name},
                     [&](detail::Statement& row) {
                         table.name = row.text(0);
                         createSql = row.text(1);
                     },
                     operation);
    // No row found, so the name stayed empty.
    if (table.name.isEmpty())
        return std::nullopt;
    // AUTOINCREMENT can appear only on the INTEGER PRIMARY KEY, so a table whose CREATE text has
    // it marks the column that is primary key column 1 and declared exactly INTEGER.
    const bool autoIncrementTable = createSql.contains("AUTOINCREMENT", Qt::CaseInsensitive);
    state.forEachRow("PRAGMA table_info(" + quoteName(utf8(table.name)) + ")", {},
                     [&](detail::Statement& row) {
                         FieldDef field;
                         field.name = row.text(1);
                         const auto declared = detail::parseDeclaredType(row.text(2).toStdString());
                         field.type = declared.type;
                         field.size = declared.size;
                         field.autoIncrement = autoIncrementTable && row.int64(5) == 1 &&
                                               row.text(2).compare("INTEGER", Qt::CaseInsensitive) == 0;
                         // Columns of table_info: 1 name, 2 declared type, 3 notnull, 4 default
                         // text, 5 position in the primary key (0 when not part of it).
                         field.defaultValue = defaultFromLiteral(row.isNull(4) ? QVariant() : QVariant(row.text(4)),
                                                                 field.type);
                         // NOT NULL stands in for Required here; a metadata row below replaces it
                         // with the declared value.
                         field.required = row.int64(3) != 0;
                         table.fields.push_back(field);
                     },
                     operation);
    if (!hasMetadata(state))
        return table;
    state.forEachRow("SELECT name, required, allow_zero_length, description FROM pelvora_fields WHERE tbl = ?",
                     {table.name},
                     [&](detail::Statement& row) {
                         // Metadata rows for fields that no longer exist match nothing and are
                         // skipped.
                         for (auto& field : table.fields)
                             if (field.name.compare(row.text(0), Qt::CaseInsensitive) == 0) {
                                 field.required = row.int64(1) != 0;
                                 field.allowZeroLength = row.int64(2) != 0;
                                 field.description = row.text(3);
                             }
                     },
                     operation);
    // rowid order gives the indexes back in the order they were created.
    state.forEachRow("SELECT name, fields, is_primary, is_unique FROM pelvora_indexes WHERE tbl = ? ORDER BY rowid",
                     {table.name},
                     [&](detail::Statement& row) {
                         table.indexes.push_back({row.text(0), row.text(1).split('\n'), row.int64(2) != 0,
                                                  row.int64(3) != 0});
                     },
                     operation);
    return table;
}

std::vector<RelationDef> Schema::relations() const
{
    std::vector<RelationDef> result;
    auto& state = *m_connection.state();
    // Relations exist only in the metadata, so a file without it has none.
    if (!hasMetadata(state))
        return result;
    state.forEachRow("SELECT name, tbl, fld, foreign_tbl, foreign_fld, cascade_update, cascade_delete"
                     " FROM pelvora_relations ORDER BY rowid",
                     {},
                     [&](detail::Statement& row) {
                         result.push_back({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4),
                                           row.int64(5) != 0, row.int64(6) != 0});
                     },
                     "elenco delle relazioni");
    return result;
}

void Schema::createTable(const TableDef& table)
{
    auto& state = *m_connection.state();
    const std::string operation = "creazione della tabella '" + utf8(table.name) + "'";
    // Both checks run before the savepoint, so a refusal writes nothing.
    if (table.fields.empty())
        detail::fail(errc::General, operation, "una tabella deve avere almeno un campo");
    if (this->table(table.name))
        detail::fail(errc::ObjectExists, operation, "la tabella esiste già");
    atomically(state, operation, [&] {
        std::string columns;
        for (const auto& field : table.fields)
            columns += (columns.empty() ? "" : ", ") + columnDefinition(table.name, field);
        // The whole table is created in one statement, because SQLite cannot add a primary key or
        // an auto-number later.
        state.run("CREATE TABLE " + quoteName(utf8(table.name)) + " (" + columns + ")", operation);
        for (const auto& field : table.fields)
            insertField(state, table.name, field, operation);
        for (const auto& index : table.indexes)
            createIndex(state, table, index, operation);
    });
}

// SQLite appends columns at the end, which puts the new field after the existing ones.
void Schema::addField(const QString& tableName, const FieldDef& field)
{
    auto& state = *m_connection.state();
    const std::string operation = "aggiunta del campo '" + utf8(tableName + '.' + field.name) + "'";
    const auto existing = existingTable(*this, tableName, operation);
    if (existing->field(field.name))
        detail::fail(errc::ObjectExists, operation, "il campo esiste già");
    // ALTER TABLE ADD COLUMN cannot add a PRIMARY KEY column, so an auto-number can only come with
    // createTable.
    if (field.autoIncrement)
        detail::fail(errc::General, operation, "un contatore si può definire solo con la tabella");
    atomically(state, operation, [&] {
        state.run("ALTER TABLE " + quoteName(utf8(existing->name)) + " ADD COLUMN " +
                      columnDefinition(existing->name, field),
                  operation);
        insertField(state, existing->name, field, operation);
    });
}

void Schema::addIndex(const QString& tableName, const IndexDef& index)
{
    auto& state = *m_connection.state();
    const std::string operation = "creazione dell'indice '" + utf8(tableName + '.' + index.name) + "'";
    const auto existing = existingTable(*this, tableName, operation);
    if (existing->index(index.name))
        detail::fail(errc::ObjectExists, operation, "l'indice esiste già");
    // A unique index that existing rows break fails inside the savepoint and leaves nothing
    // behind.
    atomically(state, operation, [&] { createIndex(state, *existing, index, operation); });
}

void Schema::addRelation(const RelationDef& relation)
{
    auto& state = *m_connection.state();
    const std::string operation = "creazione della relazione '" + utf8(relation.name) + "'";
    // Compared with every stored relation, ignoring case, because the relation name is the key of
    // the relations table.
    for (const auto& existing : relations())
        if (existing.name.compare(relation.name, Qt::CaseInsensitive) == 0)
            detail::fail(errc::ObjectExists, operation, "la relazione esiste già");
    const auto parent = table(relation.table);
    const auto child = table(relation.foreignTable);
    if (!parent || !child || !parent->field(relation.field) || !child->field(relation.foreignField))
        detail::fail(errc::ItemNotFound, operation, "tabella o campo non trovato");
    // Existing child rows are checked before any trigger is made, since the triggers only judge
    // rows written later. LIMIT 1: one orphan is enough to refuse.
    bool orphans = false;
    state.forEachRow("SELECT 1 FROM " + quoteName(utf8(child->name)) + " WHERE " +
                         quoteName(utf8(relation.foreignField)) + " IS NOT NULL AND " +
                         quoteName(utf8(relation.foreignField)) + " NOT IN (SELECT " + quoteName(utf8(relation.field)) +
                         " FROM " + quoteName(utf8(parent->name)) + ") LIMIT 1",
                     {}, [&](detail::Statement&) { orphans = true; }, operation);
    if (orphans)
        detail::fail(errc::RelatedRecordRequired, operation,
                     "la tabella '" + utf8(child->name) + "' ha righe senza corrispondenza in '" + utf8(parent->name) + "'");
    atomically(state, operation, [&] {
        createRelationTriggers(state, relation, operation);
        // The parent and child names are stored with the case held in the file.
        state.forEachRow("INSERT INTO pelvora_relations VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {relation.name, parent->name, relation.field, child->name, relation.foreignField,
                          relation.cascadeUpdate ? 1 : 0, relation.cascadeDelete ? 1 : 0},
                         [](detail::Statement&) {}, operation);
    });
}

void Schema::dropTable(const QString& tableName)
{
    auto& state = *m_connection.state();
    const std::string operation = "eliminazione della tabella '" + utf8(tableName) + "'";
    const auto existing = existingTable(*this, tableName, operation);
    // Read before the savepoint begins. Triggers on the other table of a relation would survive
    // DROP TABLE, so every relation this table takes part in is dropped with its triggers.
    const auto allRelations = relations();
    atomically(state, operation, [&] {
        for (const auto& relation : allRelations) {
            if (relation.table.compare(existing->name, Qt::CaseInsensitive) != 0 &&
                relation.foreignTable.compare(existing->name, Qt::CaseInsensitive) != 0)
                continue;
            dropRelationTriggers(state, relation.name, operation);
            state.forEachRow("DELETE FROM pelvora_relations WHERE name = ?", {relation.name}, [](detail::Statement&) {},
                             operation);
        }
        state.forEachRow("DELETE FROM pelvora_fields WHERE tbl = ?", {existing->name}, [](detail::Statement&) {},
                         operation);
        state.forEachRow("DELETE FROM pelvora_indexes WHERE tbl = ?", {existing->name}, [](detail::Statement&) {},
                         operation);
        // Dropping the table last lets SQLite remove its own indexes and the triggers on it.
        state.run("DROP TABLE " + quoteName(utf8(existing->name)), operation);
    });
}

void Schema::createView(const QString& name, const QString& jetSql)
{
    auto& state = *m_connection.state();
    const std::string operation = "creazione della vista '" + utf8(name) + "'";
    const std::string text = utf8(jetSql);
    const auto tokens = detail::tokenize(text);
    // A crosstab is expanded against the current data, which is why it needs the connection state;
    // any other query is only translated.
    const std::string select = detail::statementKind(tokens) == detail::StatementKind::Transform
                                   ? detail::expandCrosstab(state, tokens)
                                   : detail::translate(text);
    atomically(state, operation, [&] {
        // Dropped and created in one savepoint, so a query that fails to build keeps the old view.
        state.run("DROP VIEW IF EXISTS " + quoteName(utf8(name)), operation);
        state.run("CREATE VIEW " + quoteName(utf8(name)) + " AS " + select, operation);
    });
}

void Schema::dropView(const QString& name)
{
    // Not wrapped in atomically(), and without IF EXISTS, so dropping a view that does not exist
    // fails.
    m_connection.state()->run("DROP VIEW " + quoteName(utf8(name)), "eliminazione della vista '" + utf8(name) + "'");
}

namespace detail {

// Words are read by position: 2 is the table name, 3 must be "(" and the last must be ")". Six
// words is the shortest form, "CREATE TABLE t ( f type )". Each field is a name, a type word, an
// optional "( size )", then constraints up to the next comma.
TableDef parseCreateTable(const std::vector<Token>& tokens)
{
    const auto words = significant(tokens);
    const std::string operation = "lettura di '" + joinTokens(tokens) + "'";
    auto bad = [&]() { fail(errc::General, operation, "definizione di tabella non riconosciuta"); };
    if (words.size() < 6 || words[3].text != "(" || words.back().text != ")")
        bad();
    TableDef table;
    table.name = QString::fromStdString(nameOf(words[2]));
    std::size_t i = 4;
    const std::size_t end = words.size() - 1;
    while (i < end) {
        FieldDef field;
        field.name = QString::fromStdString(nameOf(words[i++]));
        if (i >= end)
            bad();
        const Token& typeWord = words[i++];
        std::string declared = typeWord.text;
        // "i + 2 < end" makes sure the size's closing parenthesis comes before the table's closing
        // one.
        if (i + 2 < end && words[i].text == "(" && words[i + 2].text == ")") {
            declared += "(" + words[i + 1].text + ")";
            i += 3;
        }
        const auto type = parseDeclaredType(declared);
        if (!type.known)
            bad();
        field.type = type.type;
        field.size = type.size;
        // The type word is checked too, so that only TEXT without a size turns Memo into
        // Text(255); a type that is Memo by name stays Memo.
        if (isWord(typeWord, "TEXT") && field.type == FieldType::Memo) {
            field.type = FieldType::Text;  // Jet DDL: TEXT without a size is Text(255)
            field.size = 255;
        }
        field.autoIncrement = isWord(typeWord, "COUNTER") || isWord(typeWord, "AUTOINCREMENT");
        // Example: in "Id COUNTER PRIMARY KEY, Nome TEXT(50) NOT NULL UNIQUE", Id gets an index
        // named "PrimaryKey" and Nome is required and gets a unique index named "Nome". Any other
        // word fails.
        for (; i < end && words[i].text != ","; ++i) {
            if (isWord(words[i], "NOT") && i + 1 < end && isWord(words[i + 1], "NULL")) {
                field.required = true;
                ++i;
            } else if (isWord(words[i], "PRIMARY") && i + 1 < end && isWord(words[i + 1], "KEY")) {
                table.indexes.push_back({"PrimaryKey", {field.name}, true, true});
                ++i;
            } else if (isWord(words[i], "UNIQUE")) {
                table.indexes.push_back({field.name, {field.name}, false, true});
            } else {
                bad();
            }
        }
        table.fields.push_back(field);
        // Steps over the comma, or past the end after the last field, which ends the loop.
        ++i;
    }
    return table;
}

} // namespace detail

} // namespace db
