#pragma once

#include "platform/db/field_type.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace db {

class Connection;

struct FieldInfo {
    QString name;
    FieldType type = FieldType::Memo;
    // Characters for Text; fixedSize(type) for the other types. A computed column (an expression)
    // has the type of its first value that is not Null, and reads each value as what it holds
    // (numbers as numbers, dates as dates); until a value is read it is Memo of size -1.
    int definedSize = 0;
    bool autoIncrement = false;
    // The table and column a plain column reads (through views too); empty for an expression.
    QString originTable;
    QString originColumn;
};

// The rows of a query, read as they are needed: opening reads only the first few rows, moving
// reads on, RecordCount and MoveLast read the rest. It holds a window of rows: Find judges the rows
// it passes as SQLite hands them and keeps only the one it finds; a position far from the window
// starts a new one there, the rows between being stepped over without being copied. Between calls
// no statement is left running, so a recordset left open (a browse list) never holds a lock that
// other connections or workstations wait for; rows that other writers add or remove meanwhile may
// shift what is read next.
//
// Writable when opened on a table name or on "SELECT <fields> FROM <table> [WHERE ...] [ORDER BY ...]".
// Writes follow ADO: AddNew (the auto-number is claimed at once and readable before Update),
// assigning fields, Update. A refused Update throws and leaves the row pending, so that the caller
// can change a value and Update again.
//
// Move-only. Positions are 1-based. A call that needs a current row throws errc::NoCurrentRecord
// when there is none; a write on a read-only recordset throws errc::ReadOnly.
class Recordset {
public:
    // `source`: a Jet SELECT, a table name or a stored query (view) name. `parameters` fill its "?"
    // places in order; they are bound once and kept for every later read of the rows.
    static Recordset open(Connection& connection, const QString& source, const QVariantList& parameters = {});

    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    void close() noexcept;
    bool isUpdatable() const;

    int fieldCount() const;
    const FieldInfo& field(int index) const;
    int fieldIndex(const QString& name) const;  // without regard to case; -1 when absent
    // Null is a null QVariant, distinct from "". Booleans as bool, Long as int, Date as QDateTime,
    // Text and Memo as QString. Throws errc::ItemNotFound for an unknown name.
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    // Assigning starts editing the current row, unless AddNew did already.
    void setValue(const QString& name, const QVariant& value);

    bool isBOF() const;
    bool isEOF() const;
    int recordCount();
    int absolutePosition() const;  // 0 when there is no current row (BOF, EOF, a deleted row)
    void setAbsolutePosition(int position);
    int fetchedCount() const;      // rows held (copied) now
    bool isFullyFetched() const;

    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();

    // Looks for the first row from the current one on (the current included) that satisfies
    // "<field> <op> <value>" (see FindCriterion); leaves the recordset there and returns true, or at
    // EOF and returns false. A malformed criterion throws errc::InvalidArgument.
    bool find(const QString& criterion);

    void addNew();
    void update();
    void cancelUpdate();
    // Deletes the current row; until the next move the recordset has no current row, and MoveNext
    // goes on with the row that followed it.
    void deleteCurrent();
    bool isEditing() const;

private:
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);
    Impl& impl() const;
    std::unique_ptr<Impl> m_impl;
};

} // namespace db
