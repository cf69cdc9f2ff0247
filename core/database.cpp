#include "core/database.h"

#include "core/filedatabase.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/registronomi.h"
#include "core/versione.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/files/filesystem.h"
#include "platform/settings/registry.h"

#include <QStringList>

#include <optional>
#include <stdexcept>

namespace qoGestioneTabelle {
namespace {

RegistroNomi<db::Connection>& registro()
{
    static RegistroNomi<db::Connection> connessioni("connessione");
    return connessioni;
}

// The version row, or nothing when the table cannot be read. A Null version reads as "".
std::optional<std::optional<QString>> leggiVersione(db::Connection& connessione)
{
    try {
        auto versioni = db::Recordset::open(connessione, QStringLiteral("SELECT Versione FROM QOVersione"));
        if (versioni.isEOF())
            return std::optional<QString>();
        return std::optional<QString>(versioni.value(0).toString());
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

void eseguiIgnorandoErrori(db::Connection& connessione, const QString& sql, const QVariantList& parametri = {})
{
    try {
        connessione.execute(sql, parametri);
    } catch (const db::Error&) {
        // A version row that cannot be written is written by a later open.
    }
}

QString versioneAbbassata()
{
    const QStringList parti = MainModulo::VersioneProgramma().split(QLatin1Char('.'));
    return parti[0] + QLatin1Char('.') + parti[1] + QLatin1Char('.') + QString::number(parti[2].toLongLong() - 1);
}

// The version the file held before this open: the row of QOVersione, which a missing table gets
// as "0.0.0" and an empty (or unreadable) table as the running version with its revision lowered.
QString versioneMemorizzata(db::Connection& connessione)
{
    const QString inserimento = QStringLiteral("INSERT INTO QOVersione (Versione) VALUES (?)");
    auto riga = leggiVersione(connessione);
    if (!riga) {
        try {
            connessione.execute(QStringLiteral("CREATE TABLE QOVersione (Versione TEXT (20))"));
            eseguiIgnorandoErrori(connessione, inserimento, {QStringLiteral("0.0.0")});
        } catch (const db::Error&) {
            // The table exists but cannot be read: treated as empty below.
        }
        riga = leggiVersione(connessione);
    }
    if (riga && *riga)
        return **riga;
    const QString abbassata = versioneAbbassata();
    eseguiIgnorandoErrori(connessione, inserimento, {abbassata});
    return abbassata;
}

// Moves the version row forward to the running version; a higher one stays. A version that cannot
// be compared is the row of an unknown writer: it is replaced as well.
void aggiornaVersione(db::Connection& connessione, const QString& memorizzata)
{
    QString corrente;
    const QString confrontoCorrente = MainModulo::VersioneConfrontabile(corrente);
    bool inferiore = true;
    try {
        QString versione = memorizzata.isEmpty() ? corrente : memorizzata;
        inferiore = MainModulo::VersioneConfrontabile(versione) < confrontoCorrente;
    } catch (const std::invalid_argument&) {
    }
    if (inferiore)
        eseguiIgnorandoErrori(connessione, QStringLiteral("UPDATE QOVersione SET Versione = ?"), {corrente});
}

} // namespace

QString PasswordDatabase()
{
    return QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora"))
        .Valore(QStringLiteral("PasswordDatabase"), kPasswordPredefinita);
}

bool ApriDatabase(int nCartella, const QString& cNome, const QString& cChiave, const QString& cCartella, bool lCompatta)
{
    QString cartella = cCartella;
    if (cartella.isEmpty()) {
        if (nCartella < 0 || nCartella >= qoSistema::NumeroPercorsi())
            throw std::out_of_range("folder table index " + std::to_string(nCartella));
        cartella = qoSistema::Percorso(nCartella);
    }
    const QString chiave = cChiave.isEmpty() ? cNome : cChiave;
    if (registro().contiene(chiave)) {
        registro().rendiCorrente(chiave);
        return true;
    }

    const QString base = cartella + cNome;
    const QString password = PasswordDatabase();
    fileDatabase::AttendiSblocco(base, cNome);
    fileDatabase::RimuoviResiduo(base);
    // An archive copied from elsewhere may spell its name in other letters ("PROTOCOLLO.MDB"); the
    // files beside it are the program's own and keep the program's spelling, so only a file of
    // exactly that name is compacted.
    const QString nomeFile = cNome + QStringLiteral(".mdb");
    const QString trovato = QOFileSystem::RisolviFile(cartella, nomeFile);
    if (lCompatta && trovato == nomeFile && fileDatabase::CompattazioneDovuta(base) &&
        !fileDatabase::Compatta(base, password))
        qoSistema::Messaggio(QStringLiteral("Compattazione dell'archivio ") + cNome +
                QStringLiteral(" non riuscita: la copia di sicurezza (.bak) è rimasta quella precedente."),
            48, QStringLiteral("Avviso"));

    db::Connection connessione;
    try {
        connessione = db::Connection::open(cartella + (trovato.isEmpty() ? nomeFile : trovato), password);
    } catch (const db::Error&) {
        return false;
    }
    const QString versione = versioneMemorizzata(connessione);
    // The waits above let events run: a nested open may have registered the key meanwhile.
    if (registro().registra(chiave, std::move(connessione))) {
        mDittaInLinea::DopoApertura(chiave, versione, base);
        aggiornaVersione(registro().voce(chiave), versione);
        registro().rendiCorrente(chiave);
    }
    return true;
}

void ChiudiDatabase(const QString& cChiave)
{
    registro().rimuovi(cChiave);
}

bool DatabaseAperto(const QString& cChiave)
{
    return registro().contiene(cChiave);
}

db::Connection& colDatabase(const QString& cChiave)
{
    return registro().voce(cChiave);
}

const QString& cDatabaseCorrente()
{
    return registro().corrente();
}

} // namespace qoGestioneTabelle

namespace mDittaInLinea {
namespace {

GestoreDopoApertura& gestore()
{
    static GestoreDopoApertura g;
    return g;
}

} // namespace

void ImpostaDopoApertura(GestoreDopoApertura nuovo)
{
    gestore() = std::move(nuovo);
}

void DopoApertura(const QString& cChiave, const QString& cVersione, const QString& cPercorso)
{
    if (gestore())
        gestore()(cChiave, cVersione, cPercorso);
}

} // namespace mDittaInLinea
