#pragma once

#include "platform/db/connection.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// The Ids of a list's rows in the list's order, as one consistent reading: the rows a list shows,
// their number its total. A row whose Id is null holds kIdNullo plus its rank among such rows, so
// that it keeps a place of its own.
using IdElenco = std::shared_ptr<const std::vector<qint64>>;
constexpr qint64 kIdNullo = std::numeric_limits<qint64>::min();
constexpr qint64 kIdNulliMassimi = std::int64_t(1) << 32;
inline bool IdNullo(qint64 id) { return id < kIdNullo + kIdNulliMassimi; }

// The Ids of the Jet SELECT `sql`, whose first column is the Id, in its order.
std::vector<qint64> LeggiId(db::Connection& connessione, const QString& sql);

// The Ids of a query read away from the user-interface thread, on a connection and a thread of
// their own, so that one list never waits for another list's reading. Giving it up (Ferma, or
// destroying the object) stops it at once, whether it has not started, opens its connection, waits
// for another process's lock on the file or runs its statement.
class LetturaId : public QObject
{
    Q_OBJECT
public:
    // Starts reading the Ids of `sql` (see LeggiId) in `file`.
    LetturaId(const QString& file, const QString& password, const QString& sql, QObject* parent = nullptr);
    ~LetturaId() override;
    LetturaId(const LetturaId&) = delete;
    LetturaId& operator=(const LetturaId&) = delete;

    void Ferma();
    // Waits for the reading: the Ids, or null when the file could not be opened, the query run, or
    // the reading was given up.
    IdElenco Attendi();

signals:
    // The reading is over (see Attendi), delivered on the thread that started it.
    void conclusa();

private:
    std::shared_ptr<std::atomic<bool>> m_fermata;
    QFuture<IdElenco> m_risultato;
    QFutureWatcher<IdElenco> m_osservatore;
};
