#include "core/filedatabase.h"

#include "core/attesa.h"
#include "platform/db/connection.h"
#include "platform/db/compaction.h"
#include "platform/db/error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sys/stat.h>

#include <cstdio>
#include <optional>

namespace {

constexpr qint64 kAttesaBloccoMs = 80 * 1000;
constexpr int kTentativiCancellazione = 10;

class OrologioReale : public fileDatabase::Orologio
{
public:
    OrologioReale() { m_avvio.start(); }
    qint64 millisecondi() override { return m_avvio.elapsed(); }
    void pausa() override
    {
        QEventLoop ciclo;
        QTimer::singleShot(200, &ciclo, &QEventLoop::quit);
        ciclo.exec();
    }

private:
    QElapsedTimer m_avvio;
};

fileDatabase::Orologio* g_orologio = nullptr;

fileDatabase::Orologio& orologio()
{
    static OrologioReale reale;
    return g_orologio ? *g_orologio : reale;
}

void eventiPendenti()
{
    QCoreApplication::processEvents();
}

// Which file a path names now: a file deleted and written again is another file.
struct Identita
{
    dev_t dispositivo;
    ino_t nodo;
    qint64 modificaNs;
    bool operator==(const Identita&) const = default;
};

std::optional<Identita> identita(const QString& percorso)
{
    struct stat stato {};
    if (::stat(QFile::encodeName(percorso).constData(), &stato) != 0)
        return std::nullopt;
    return Identita{stato.st_dev, stato.st_ino, qint64(stato.st_mtim.tv_sec) * 1000000000 + stato.st_mtim.tv_nsec};
}

// Deletes the file only while it is still `attesa`.
void eliminaSeUguale(const QString& percorso, const std::optional<Identita>& attesa)
{
    if (attesa && identita(percorso) == attesa)
        QFile::remove(percorso);
}

QString giorno(const QString& percorso)
{
    return QFileInfo(percorso).lastModified().toString(QStringLiteral("yyyyMMdd"));
}

// Creates the lock only when there is none, in one step (O_EXCL), so that two workstations cannot
// both think they hold it. Its identity, or nothing when it could not be created.
std::optional<Identita> creaBlocco(const QString& percorso)
{
    QFile blocco(percorso);
    if (!blocco.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    const bool scritto = blocco.write("Flag\r\n") == 6;
    blocco.close();
    if (!scritto) {
        QFile::remove(percorso);
        return std::nullopt;
    }
    return identita(percorso);
}

// Copies the database as it is now: the transaction keeps other writers out while the bytes are read.
bool copiaConData(const QString& database, const QString& copia, const QString& password)
{
    db::Connection connessione = db::Connection::open(database, password);
    db::Transaction lettura(connessione);
    const QDateTime modifica = QFileInfo(database).lastModified();
    if (!QFile::copy(database, copia))
        return false;
    QFile file(copia);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(modifica, QFileDevice::FileModificationTime);
}

} // namespace

namespace fileDatabase {

void ImpostaOrologio(Orologio* nuovo)
{
    g_orologio = nuovo;
}

void AttendiSblocco(const QString& cBase, const QString& cNome)
{
    const QString blocco = cBase + QStringLiteral(".Flag");
    const auto visto = identita(blocco);
    if (!visto)
        return;
    auto& tempo = orologio();
    // The deadline in whole seconds, rounded to the nearest.
    const qint64 scadenza = (tempo.millisecondi() + kAttesaBloccoMs + 500) / 1000 * 1000;
    const QString coda = QStringLiteral("Archivio ") + cNome + QStringLiteral(" bloccato da altro utente...");
    frmAttesa attesa;
    attesa.Msg(QStringLiteral("Attendere prego, ") + coda, false, 2);
    attesa.show();
    while (QFileInfo::exists(blocco)) {
        const qint64 resto = scadenza - tempo.millisecondi();
        if (resto <= 0)
            break;
        attesa.Msg(QStringLiteral("Attendere prego (%1s), ").arg(resto / 1000) + coda, false, 2);
        tempo.pausa();
    }
    eliminaSeUguale(blocco, visto);
    eventiPendenti();
}

void RimuoviResiduo(const QString& cBase)
{
    const QString residuo = cBase + QStringLiteral(".mdb_");
    for (int tentativo = 0; tentativo < kTentativiCancellazione && QFileInfo::exists(residuo); ++tentativo) {
        QFile::remove(residuo);
        orologio().pausa();
    }
}

bool CompattazioneDovuta(const QString& cBase)
{
    const QString copia = cBase + QStringLiteral(".bak");
    return !QFileInfo::exists(copia) || giorno(copia) != giorno(cBase + QStringLiteral(".mdb"));
}

void Compatta(const QString& cBase, const QString& cPassword)
{
    const QString blocco = cBase + QStringLiteral(".Flag");
    const auto nostro = creaBlocco(blocco);
    if (!nostro)
        return;
    eventiPendenti();
    const QString database = cBase + QStringLiteral(".mdb");
    const QString copia = cBase + QStringLiteral(".mdb_");
    try {
        if (copiaConData(database, copia, cPassword)) {
            eventiPendenti();
            db::compactInPlace(database, cPassword);
            eventiPendenti();
            // Renaming over the old ".bak" replaces it in one step.
            std::rename(QFile::encodeName(copia).constData(), QFile::encodeName(cBase + QStringLiteral(".bak")).constData());
        }
    } catch (const db::Error&) {
        // The database stays as it was; the copy goes below.
    }
    QFile::remove(copia);
    eliminaSeUguale(blocco, nostro);
    eventiPendenti();
}

} // namespace fileDatabase
