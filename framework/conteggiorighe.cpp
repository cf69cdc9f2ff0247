#include "framework/conteggiorighe.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"

#include <QPromise>
#include <QThreadPool>

#include <mutex>

// What the worker and its owner share: the worker's connection while it counts, so that the owner
// can stop it.
struct ConteggioRighe::Lavoro
{
    std::mutex guardia;
    bool annullato = false;
    const db::Connection* connessione = nullptr;

    void Annulla()
    {
        const std::lock_guard blocco(guardia);
        annullato = true;
        if (connessione)
            connessione->interrupt();
    }

    // Publishes the connection; false when the count was given up meanwhile.
    bool Inizia(const db::Connection* aperta)
    {
        const std::lock_guard blocco(guardia);
        connessione = annullato ? nullptr : aperta;
        return !annullato;
    }

    void Finisci()
    {
        const std::lock_guard blocco(guardia);
        connessione = nullptr;
    }
};

ConteggioRighe::ConteggioRighe(const QString& file, const QString& password, const QString& sql, QObject* parent)
    : QObject(parent)
    , m_lavoro(std::make_shared<Lavoro>())
{
    auto promessa = std::make_shared<QPromise<int>>();
    m_risultato = promessa->future();
    connect(&m_osservatore, &QFutureWatcher<int>::finished, this, &ConteggioRighe::concluso);
    m_osservatore.setFuture(m_risultato);
    promessa->start();
    QThreadPool::globalInstance()->start([lavoro = m_lavoro, promessa, file, password, sql] {
        int righe = -1;
        try {
            db::Connection connessione = db::Connection::open(file, password);
            if (lavoro->Inizia(&connessione)) {
                try {
                    db::Recordset conteggio =
                        db::Recordset::open(connessione, QStringLiteral("SELECT Count(*) FROM (%1)").arg(sql));
                    righe = conteggio.value(0).toInt();
                } catch (const db::Error&) {
                }
                lavoro->Finisci();
            }
        } catch (const db::Error&) {
        }
        promessa->addResult(righe);
        promessa->finish();
    });
}

ConteggioRighe::~ConteggioRighe()
{
    m_lavoro->Annulla();
}

std::optional<int> ConteggioRighe::Attendi()
{
    m_risultato.waitForFinished();
    const int righe = m_risultato.result();
    return righe >= 0 ? std::optional<int>(righe) : std::nullopt;
}
