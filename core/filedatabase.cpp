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
#include <QSysInfo>
#include <QTimer>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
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

// The lock names its owner below the line "Flag": host and process, each on a line of its own.
QByteArray contenutoBlocco()
{
    return "Flag\r\n" + QSysInfo::machineHostName().toUtf8() + "\r\n" + QByteArray::number(qint64(::getpid())) + "\r\n";
}

// A lock written on this host by a process that no longer runs (a crash during a compaction).
// Locks of other hosts, and of older programs that wrote only "Flag", are never judged here.
bool bloccoAbbandonato(const QString& percorso)
{
    QFile blocco(percorso);
    if (!blocco.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> righe = blocco.read(1024).split('\n');
    if (righe.size() < 3 || righe[1].trimmed() != QSysInfo::machineHostName().toUtf8())
        return false;
    bool numero = false;
    const qint64 processo = righe[2].trimmed().toLongLong(&numero);
    return numero && processo > 0 && processo <= std::numeric_limits<pid_t>::max() &&
           ::kill(pid_t(processo), 0) != 0 && errno == ESRCH;
}

// Creates the lock only when there is none, in one step (O_EXCL), so that two workstations cannot
// both think they hold it. Its identity, or nothing when it could not be created.
std::optional<Identita> creaBlocco(const QString& percorso)
{
    QFile blocco(percorso);
    if (!blocco.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    const QByteArray contenuto = contenutoBlocco();
    const bool scritto = blocco.write(contenuto) == contenuto.size();
    blocco.close();
    if (!scritto) {
        QFile::remove(percorso);
        return std::nullopt;
    }
    return identita(percorso);
}

// Copies the database as it is now: the transaction keeps other writers out while the bytes are
// read. The size of the copy, or nothing when it could not be made. The copy is never created
// here but by the copy itself, so that a copy deleted meanwhile stays missing.
std::optional<qint64> copiaConData(const QString& database, const QString& copia, const QString& password)
{
    db::Connection connessione = db::Connection::open(database, password);
    db::Transaction lettura(connessione);
    const QFileInfo originale(database);
    const QDateTime modifica = originale.lastModified();
    if (!QFile::copy(database, copia))
        return std::nullopt;
    QFile file(copia);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
        !file.setFileTime(modifica, QFileDevice::FileModificationTime))
        return std::nullopt;
    return originale.size();
}

// The copy is still the one made above: same size, opens with the key, whole.
bool copiaIntegra(const QString& copia, qint64 dimensione, const QString& password)
{
    const QFileInfo file(copia);
    if (!file.isFile() || file.size() != dimensione)
        return false;
    try {
        return db::integrityCheck(copia, password);
    } catch (const db::Error&) {
        return false;
    }
}

} // namespace

namespace fileDatabase {

void ImpostaOrologio(Orologio* nuovo)
{
    g_orologio = nuovo;
}

Orologio& OrologioCorrente()
{
    return orologio();
}

void AttendiSblocco(const QString& cBase, const QString& cNome)
{
    const QString blocco = cBase + QStringLiteral(".Flag");
    const auto visto = identita(blocco);
    if (!visto)
        return;
    if (bloccoAbbandonato(blocco)) {
        eliminaSeUguale(blocco, visto);
        return;
    }
    auto& tempo = orologio();
    // The deadline in whole seconds, rounded to the nearest.
    const qint64 scadenza = (tempo.millisecondi() + kAttesaBloccoMs + 500) / 1000 * 1000;
    const QString coda = QStringLiteral("Archivio ") + cNome + QStringLiteral(" bloccato da altro utente...");
    frmAttesa attesa;
    attesa.Msg(QStringLiteral("Attendere prego, ") + coda, false, 2);
    attesa.show();
    while (QFileInfo::exists(blocco) && !bloccoAbbandonato(blocco)) {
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
    const QString blocco = cBase + QStringLiteral(".Flag");
    // Under a lock the copy is not a leftover: another workstation is compacting.
    for (int tentativo = 0; tentativo < kTentativiCancellazione && QFileInfo::exists(residuo) &&
                            !QFileInfo::exists(blocco);
         ++tentativo) {
        QFile::remove(residuo);
        orologio().pausa();
    }
}

bool CompattazioneDovuta(const QString& cBase)
{
    const QString copia = cBase + QStringLiteral(".bak");
    return !QFileInfo::exists(copia) || giorno(copia) != giorno(cBase + QStringLiteral(".mdb"));
}

bool Compatta(const QString& cBase, const QString& cPassword)
{
    const QString blocco = cBase + QStringLiteral(".Flag");
    const auto nostro = creaBlocco(blocco);
    if (!nostro)
        return true;
    eventiPendenti();
    const QString database = cBase + QStringLiteral(".mdb");
    const QString copia = cBase + QStringLiteral(".mdb_");
    bool riuscita = true;
    try {
        const auto dimensione = copiaConData(database, copia, cPassword);
        riuscita = dimensione.has_value();
        if (dimensione) {
            eventiPendenti();
            db::compactInPlace(database, cPassword);
            eventiPendenti();
            // Renaming over the old ".bak" replaces it in one step; only a sound copy may do so.
            riuscita = copiaIntegra(copia, *dimensione, cPassword) &&
                       std::rename(QFile::encodeName(copia).constData(),
                                   QFile::encodeName(cBase + QStringLiteral(".bak")).constData()) == 0;
        }
    } catch (const db::Error&) {
        // The database is in use or cannot be read: it stays as it was, and so does the ".bak".
    }
    QFile::remove(copia);
    eliminaSeUguale(blocco, nostro);
    eventiPendenti();
    return riuscita;
}

} // namespace fileDatabase
