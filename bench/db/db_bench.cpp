// Times the database layer against raw sqlite3 calls on the same file, in the same run:
// inserting 100,000 register rows in one transaction, and opening the register ordered by number
// and finding "Numero >= 50000" from the first row. Target: the layer within 1.5x of raw SQLite.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPELVORA_BENCH=ON -DPELVORA_TESTS=OFF
//   cmake --build build-bench --target DbBench && build-bench/bench/db/DbBench

#include "platform/db/collation.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"

// Defined before the include so that the header declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int rowCount = 100000;
// Each step keeps the best of seven runs per side.
constexpr int repetitions = 7;
// The layer's connection and the raw handle open the same file, so they must use the same key.
const char* const key = "QO-Pelvora";
// Both inserts use this list, so they write the same columns in the same order; ID is left out on
// both sides.
const char* const columns = "Numero, Duplicato, Data, Oggetto, IDIndirizzo, IDClassificazione, Entrata, Riservato";

struct Row {
    int numero;
    std::string duplicato;
    QDate data;
    std::string oggetto;
    int idIndirizzo;
    int idClassificazione;
    bool entrata;
    bool riservato;
};

// The fixed seed gives the same rows on every run; the braced list is evaluated left to right, so
// the draws always come in the same order.
std::vector<Row> registerRows()
{
    std::mt19937 random(20240105);
    // Four of the 25 characters are spaces, so about one drawn character in six is a space.
    const std::string letters = "abcdefghilmnopqrstuvz    ";
    std::vector<Row> rows;
    rows.reserve(rowCount);
    for (int i = 1; i <= rowCount; ++i) {
        std::string oggetto = "Pratica " + std::to_string(i) + " ";
        // Oggetto is padded to 60 to 200 characters (60 plus 0 to 140).
        const std::size_t length = 60 + random() % 141;
        while (oggetto.size() < length)
            oggetto += letters[random() % letters.size()];
        // Every 50th row has Duplicato "A"; the date moves one day every 40 rows, so row 80 is
        // 2015-01-03; IDIndirizzo is 1 to 3000 and IDClassificazione 1 to 200.
        rows.push_back({i, i % 50 == 0 ? "A" : "", QDate(2015, 1, 1).addDays(i / 40), oggetto,
                        int(random() % 3000) + 1, int(random() % 200) + 1, random() % 2 == 0, random() % 20 == 0});
    }
    return rows;
}

// Both twin tables get this definition, including the idxNumeroDuplicato index on Numero and
// Duplicato, so both sides pay for the same indexes.
db::TableDef registerTable(const QString& name)
{
    using db::FieldType;
    return {name,
            {{"ID", FieldType::Long, 0, false, true, true, {}, {}},
             {"Numero", FieldType::Long, 0, false, true, false, 0, {}},
             {"Duplicato", FieldType::Text, 2, false, true, false, {}, {}},
             {"Data", FieldType::Date, 0, false, true, false, {}, {}},
             {"Oggetto", FieldType::Text, 255, false, true, false, {}, {}},
             {"IDIndirizzo", FieldType::Long, 0, true, true, false, 0, {}},
             {"IDClassificazione", FieldType::Long, 0, true, true, false, 0, {}},
             {"Entrata", FieldType::Boolean, 0, false, true, false, false, {}},
             {"Riservato", FieldType::Boolean, 0, false, true, false, false, {}}},
            {{"idxID", {"ID"}, true, true}, {"idxNumeroDuplicato", {"Numero", "Duplicato"}, false, true}}};
}

double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Timing {
    // Starting values are this large so the first std::min keeps the first measurement.
    double layer = 1e300;
    double raw = 1e300;
};

// The best of several runs of each side, alternating, so that both meet the same machine load.
Timing compare(const std::function<void()>& prepareLayer, const std::function<void()>& layer,
               const std::function<void()>& prepareRaw, const std::function<void()>& raw)
{
    Timing timing;
    for (int i = 0; i < repetitions; ++i) {
        // Each round times raw first, then the layer; the prepare calls run outside the timed
        // part.
        prepareRaw();
        timing.raw = std::min(timing.raw, milliseconds(raw));
        prepareLayer();
        timing.layer = std::min(timing.layer, milliseconds(layer));
    }
    return timing;
}

// Any code other than OK, ROW or DONE becomes an exception carrying the handle's error message.
void rawCheck(int rc, sqlite3* handle)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(handle));
}

struct RawDatabase {
    sqlite3* handle = nullptr;
    explicit RawDatabase(const QString& path)
    {
        // The file is opened without SQLITE_OPEN_CREATE, so it must already exist; main constructs
        // this only after the layer has created the file and both tables.
        rawCheck(sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr), handle);
        rawCheck(sqlite3_key(handle, key, int(std::char_traits<char>::length(key))), handle);
        // The file's text columns and indexes use the Jet order.
        rawCheck(sqlite3_create_collation(handle, "JET", SQLITE_UTF8, nullptr,
                                          [](void*, int leftLength, const void* left, int rightLength, const void* right) {
                                              // Compares with the same db::compareText as the
                                              // layer, so the raw side orders text exactly as the
                                              // layer's file expects; without the "JET" collation,
                                              // statements on those columns would fail.
                                              return db::compareText(
                                                  {static_cast<const char*>(left), std::size_t(leftLength)},
                                                  {static_cast<const char*>(right), std::size_t(rightLength)});
                                          }),
                 handle);
    }
    ~RawDatabase() { sqlite3_close_v2(handle); }
    void exec(const std::string& sql) { rawCheck(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), handle); }
};

void report(const char* step, const Timing& timing)
{
    // Ratio is layer over raw: 300 ms against 240 ms prints 1.25, within the 1.5 target.
    std::printf("%-42s layer %8.1f ms   raw %8.1f ms   ratio %.2f\n", step, timing.layer, timing.raw,
                timing.layer / timing.raw);
}

} // namespace

int main()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Protocollo.mdb");
    const std::vector<Row> rows = registerRows();

    db::Connection connection = db::Connection::open(path, key, db::OpenMode::CreateIfMissing);
    db::Schema(connection).createTable(registerTable("Protocollo"));
    db::Schema(connection).createTable(registerTable("ProtocolloRaw"));
    RawDatabase raw(path);

    // Insert in one transaction: the layer through Execute with parameters, raw with one prepared
    // statement, each into its own twin table with the same checks and indexes.
    std::vector<QVariantList> parameters;
    // Parameters are converted once, outside the timed lambdas, so the conversion cost is not
    // measured.
    for (const Row& row : rows)
        parameters.push_back({row.numero, QString::fromStdString(row.duplicato), row.data,
                              QString::fromStdString(row.oggetto), row.idIndirizzo, row.idClassificazione,
                              row.entrata, row.riservato});
    // Dates are formatted in advance as "yyyy-MM-dd 00:00:00" text, such as "2015-01-03 00:00:00",
    // also outside the timing.
    std::vector<std::string> rawDates;
    for (const Row& row : rows)
        rawDates.push_back(row.data.toString("yyyy-MM-dd").toStdString() + " 00:00:00");

    const QString insert = QString("INSERT INTO Protocollo (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(columns);
    auto layerInsert = [&] {
        db::Transaction transaction(connection);
        for (const auto& values : parameters)
            connection.execute(insert, values);
        transaction.commit();
    };
    auto rawInsert = [&] {
        // BEGIN IMMEDIATE takes the write lock as the transaction starts.
        raw.exec("BEGIN IMMEDIATE");
        sqlite3_stmt* statement = nullptr;
        const std::string sql = std::string("INSERT INTO ProtocolloRaw (") + columns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        // Prepared once per run and reused for every row.
        rawCheck(sqlite3_prepare_v2(raw.handle, sql.c_str(), -1, &statement, nullptr), raw.handle);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            sqlite3_bind_int(statement, 1, row.numero);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bound bytes.
            sqlite3_bind_text(statement, 2, row.duplicato.c_str(), int(row.duplicato.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 3, rawDates[i].c_str(), int(rawDates[i].size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 4, row.oggetto.c_str(), int(row.oggetto.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(statement, 5, row.idIndirizzo);
            sqlite3_bind_int(statement, 6, row.idClassificazione);
            // On the raw side, true is bound as -1 and false as 0.
            sqlite3_bind_int(statement, 7, row.entrata ? -1 : 0);
            sqlite3_bind_int(statement, 8, row.riservato ? -1 : 0);
            rawCheck(sqlite3_step(statement), raw.handle);
            // The reset lets the statement step again; the next row's binds replace these values.
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        raw.exec("COMMIT");
    };
    // Each table is emptied before every timed insert, so each run writes 100,000 rows into an
    // empty table.
    report("insert 100,000 rows in one transaction",
           compare([&] { connection.execute("DELETE * FROM Protocollo"); }, layerInsert,
                   [&] { raw.exec("DELETE FROM ProtocolloRaw"); }, rawInsert));

    // Open the register by number and find "Numero >= 50000" from the first row, on the same table.
    const char* const select = "SELECT * FROM Protocollo ORDER BY Numero";
    int layerFound = 0;
    auto layerFind = [&] {
        auto recordset = db::Recordset::open(connection, select);
        // The search starts from the first row.
        recordset.find("Numero >= 50000");
        layerFound = recordset.value("Numero").toInt();
    };
    int rawFound = 0;
    auto rawFind = [&] {
        sqlite3_stmt* statement = nullptr;
        // The raw side runs the same query on the same table; in SELECT * column 0 is ID and
        // column 1 is Numero.
        rawCheck(sqlite3_prepare_v2(raw.handle, select, -1, &statement, nullptr), raw.handle);
        // Numero runs from 1 to 100000 once each, so in number order the first row that qualifies
        // is 50000.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rawFound = sqlite3_column_int(statement, 1);  // Numero
            if (rawFound >= 50000)
                break;
        }
        sqlite3_finalize(statement);
    };
    // No preparation is needed: both sides only read Protocollo, which holds the rows of the last
    // layer insert run.
    report("open and Find \"Numero >= 50000\"", compare([] {}, layerFind, [] {}, rawFind));
    // A result other than 50000 on either side means the timed work did not find the expected row,
    // and the run exits with 1.
    if (layerFound != 50000 || rawFound != 50000) {
        std::printf("wrong row found: layer %d, raw %d\n", layerFound, rawFound);
        return 1;
    }
    return 0;
}
