#include "framework/letturaid.h"

#include "platform/db/error.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

namespace {

// The readings' own threads, one for each reading running: Qt's global pool also serves Qt's own
// work for the user-interface thread (image conversions), which readings would hold up, and a
// reading never queues behind another list's. A reading given up ends at once and frees its
// thread. The pool goes with the application object, as Qt's own does, so that its threads have
// ended before the libraries they used are torn down.
QThreadPool& Letture()
{
    constexpr int kLettureInsieme = 1024;
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(kLettureInsieme);
    }
    return *pool;
}

IdElenco Leggi(const QString& file, const QString& password, const QString& sql,
               const std::shared_ptr<std::atomic<bool>>& fermata)
{
    if (*fermata)
        return nullptr;
    try {
        db::Connection connessione = db::Connection::open(file, password, db::OpenMode::Existing, fermata);
        auto id = std::make_shared<const std::vector<qint64>>(LeggiId(connessione, sql));
        return *fermata ? nullptr : id;
    } catch (...) {
        return nullptr; // read on the user-interface thread instead
    }
}

} // namespace

std::vector<qint64> LeggiId(db::Connection& connessione, const QString& sql)
{
    std::vector<qint64> id = connessione.wholeNumbers(sql, kIdNullo);
    qint64 nulli = 0;
    for (qint64& valore : id)
        if (valore == kIdNullo)
            valore += nulli++;
    return id;
}

LetturaId::LetturaId(const QString& file, const QString& password, const QString& sql, QObject* parent)
    : QObject(parent)
    , m_fermata(std::make_shared<std::atomic<bool>>(false))
{
    auto promessa = std::make_shared<QPromise<IdElenco>>();
    m_risultato = promessa->future();
    connect(&m_osservatore, &QFutureWatcher<IdElenco>::finished, this, &LetturaId::conclusa);
    m_osservatore.setFuture(m_risultato);
    promessa->start();
    Letture().start([fermata = m_fermata, promessa, file, password, sql] {
        promessa->addResult(Leggi(file, password, sql, fermata));
        promessa->finish();
    });
}

LetturaId::~LetturaId()
{
    Ferma();
}

void LetturaId::Ferma()
{
    *m_fermata = true;
}

IdElenco LetturaId::Attendi()
{
    m_risultato.waitForFinished();
    return m_risultato.result();
}
