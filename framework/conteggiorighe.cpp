#include "framework/conteggiorighe.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <atomic>

namespace {

// The counts' own thread: Qt's global pool also serves Qt's own work for the user-interface
// thread (image conversions), which queued counts would hold up. One count at a time is enough:
// a list waits for its own count only. The pool goes with the application object, as Qt's own
// does, so that its thread has ended before the libraries it used are torn down.
QThreadPool& Conteggi()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return *pool;
}

// The rows of `sql`, or -1 when the file cannot be opened, the query cannot run or the count was
// given up.
int Conta(const QString& file, const QString& password, const QString& sql,
          const std::shared_ptr<std::atomic<bool>>& annullato)
{
    if (*annullato)
        return -1;
    try {
        db::Connection connessione = db::Connection::open(file, password);
        connessione.stopWhen(annullato);
        db::Recordset conteggio =
            db::Recordset::open(connessione, QStringLiteral("SELECT Count(*) FROM (%1)").arg(sql));
        return *annullato ? -1 : conteggio.value(0).toInt();
    } catch (...) {
        return -1; // counted on the user-interface thread instead
    }
}

} // namespace

ConteggioRighe::ConteggioRighe(const QString& file, const QString& password, const QString& sql, QObject* parent)
    : QObject(parent)
    , m_annullato(std::make_shared<std::atomic<bool>>(false))
{
    auto promessa = std::make_shared<QPromise<int>>();
    m_risultato = promessa->future();
    connect(&m_osservatore, &QFutureWatcher<int>::finished, this, &ConteggioRighe::concluso);
    m_osservatore.setFuture(m_risultato);
    promessa->start();
    Conteggi().start([annullato = m_annullato, promessa, file, password, sql] {
        promessa->addResult(Conta(file, password, sql, annullato));
        promessa->finish();
    });
}

ConteggioRighe::~ConteggioRighe()
{
    *m_annullato = true;
}

std::optional<int> ConteggioRighe::Attendi()
{
    m_risultato.waitForFinished();
    const int righe = m_risultato.result();
    return righe >= 0 ? std::optional<int>(righe) : std::nullopt;
}
