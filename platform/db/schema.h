#pragma once

#include "platform/db/field_type.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace db {

class Connection;

// A field as the structure builder declares it (DAO Field).
struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                // characters, for Text (1..255); 0 for the other types
    bool required = false;       // Null is refused
    bool allowZeroLength = true; // for Text and Memo: "" is accepted
    bool autoIncrement = false;  // Long only; at most one per table, and only when the table is created
    QVariant defaultValue;       // null: no default
    QString description;
    bool operator==(const FieldDef&) const = default;
};

// An index (DAO Index). Its name is the declared one ("idxNumeroDuplicato"), readable back as such
// although SQLite's index names are global to the file.
struct IndexDef {
    QString name;
    QStringList fields;  // ascending, in this order
    bool primary = false;
    bool unique = false;
    bool operator==(const IndexDef&) const = default;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    const FieldDef* field(const QString& name) const;  // without regard to case; nullptr when absent
    const IndexDef* index(const QString& name) const;
    bool operator==(const TableDef&) const = default;
};

// A relation with referential integrity (DAO Relation): every non-Null `foreignField` of
// `foreignTable` must match a `field` of `table`.
struct RelationDef {
    QString name;
    QString table;
    QString field;
    QString foreignTable;
    QString foreignField;
    bool cascadeUpdate = true;
    bool cascadeDelete = true;
    bool operator==(const RelationDef&) const = default;
};

// The definitions of one open file: what the structure builder reads and adds. Structures only
// grow through here; each call is atomic. Errors are db::Error; names compare without regard to case.
class Schema {
public:
    explicit Schema(Connection& connection);

    QStringList tableNames() const;  // the program's tables, without the layer's own
    std::optional<TableDef> table(const QString& name) const;
    std::vector<RelationDef> relations() const;
    QStringList viewNames() const;

    // Creates the table with its fields and indexes; errc::ObjectExists when it exists.
    void createTable(const TableDef& table);
    // Adds a field after the existing ones. errc::ObjectExists when the table has it already.
    void addField(const QString& table, const FieldDef& field);
    // errc::ObjectExists when the table has an index of that name; errc::UniqueViolation when the
    // rows already break a unique index.
    void addIndex(const QString& table, const IndexDef& index);
    // Works on tables that already hold rows. errc::ObjectExists when a relation of that name
    // exists; errc::RelatedRecordRequired when existing rows break it; errc::ItemNotFound for a
    // missing table or field.
    void addRelation(const RelationDef& relation);
    // Drops the table with its indexes and the relations it takes part in.
    void dropTable(const QString& table);

    // Stores a query as a view, replacing a view of the same name. A Jet crosstab (TRANSFORM ...
    // PIVOT ...) becomes a view with one column per pivot value present now, Null where the
    // aggregate finds nothing; values added later need the view to be created again.
    void createView(const QString& name, const QString& jetSql);
    void dropView(const QString& name);

private:
    Connection& m_connection;
};

namespace detail {
struct Token;
// Reads "CREATE TABLE name (field type [(size)] [NOT NULL] [PRIMARY KEY], ...)" in Jet DDL.
TableDef parseCreateTable(const std::vector<Token>& tokens);
} // namespace detail

} // namespace db
