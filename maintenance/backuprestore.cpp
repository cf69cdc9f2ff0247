#include "maintenance/backuprestore.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "core/sostituzionearchivio.h"
#include "core/stringhe.h"
#include "core/tabelle.h"
#include "core/versione.h"
#include "maintenance/archivioinlinea.h"
#include "maintenance/abilitazione.h"
#include "maintenance/informazioni.h"
#include "platform/backup/qobackup.h"
#include "platform/db/compaction.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/files/bloccouso.h"
#include "platform/files/cartelladilavoro.h"
#include "platform/files/filesystem.h"
#include "platform/text/ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <system_error>

namespace mBackupRestore {
namespace {

const QString kProgramma = QStringLiteral("Pelvora");
const QString kDescrizioneProgramma = QStringLiteral("Archiviazione Documenti");
const QString kStaging = QStringLiteral("{ARCHIVIO}");
const QString kDescrizione = QStringLiteral("{DESCRIZIONE}");
const QString kAllegati = QStringLiteral("{ALLEGATI}");
const QString kTitoloFine = QStringLiteral("Fine");
const QString kTitoloAvvertimento = QStringLiteral("Avvertimento");
const QString kCatalogo = QStringLiteral("dbCatalogoProtocolli");
const QString kDatabaseArchivio = QStringLiteral("Protocollo.mdb");

// A failure that ends the backup or the restore with its message.
struct Interruzione {};

std::function<void(const QString&)> g_puntoDiProva;

void PuntoDiProva(const QString& punto)
{
    if (g_puntoDiProva)
        g_puntoDiProva(punto);
}

// " (<cause>)" after the archive code of a question; nothing without a cause.
QString Causa(const QString& causa)
{
    return causa.isEmpty() ? QString() : QStringLiteral(" (") + causa + u')';
}

// "{ARCHIVIO}{<key>}".
QString Prefisso(const QString& chiave)
{
    return kStaging + u'{' + chiave + u'}';
}

// An archive key becomes a folder name and a catalogue code: 1 to 10 characters A-Z, 0-9.
bool ChiaveValida(const QString& chiave)
{
    if (chiave.isEmpty() || chiave.size() > 10)
        return false;
    for (const QChar c : chiave)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

QString CartellaArchivi()
{
    return qoSistema::Percorso(4);
}

// The staged files of a folder (those whose names begin with `prefisso`, without regard to case),
// in name order.
QStringList FileStaging(const QString& cartella, const QString& prefisso)
{
    QStringList nomi;
    const QStringList tutti = QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& nome : tutti)
        if (nome.startsWith(prefisso, Qt::CaseInsensitive))
            nomi << nome;
    return nomi;
}

void EliminaStaging(const QString& cartella)
{
    for (const QString& nome : FileStaging(cartella, kStaging))
        QFile::remove(cartella + nome);
}

// The subfolder of `cartella` whose name is `nome` without regard to case; empty when none.
QString Sottocartella(const QString& cartella, const QString& nome)
{
    const QStringList cartelle = QDir(cartella).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& trovata : cartelle)
        if (trovata.compare(nome, Qt::CaseInsensitive) == 0)
            return cartella + trovata + u'/';
    return {};
}

void ScriviDescrizione(const QString& percorso, const QString& descrizione)
{
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(ansi::codifica(descrizione + QStringLiteral("\r\n"))) < 0
        || !file.commit())
        throw Interruzione{};
}

// The first line of the description file, without its line end; the file is deleted.
QString LeggiDescrizione(const QString& percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw Interruzione{};
    QByteArray riga = file.readLine();
    file.close();
    QFile::remove(percorso);
    while (riga.endsWith('\n') || riga.endsWith('\r'))
        riga.chop(1);
    return ansi::decodifica(riga);
}

// The cause, for the user, of a failed read or write of a backup, from the system's error. The
// backup writes only into the private temporary folder, which this user alone can enter: a full
// disk is there, and a refusal comes from the file read.
QString CausaSistema(int errore)
{
    switch (errore) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("spazio esaurito nella cartella temporanea ")
               + QDir::toNativeSeparators(qoVersioni::CartellaTemp());
    case EACCES:
    case EPERM:
        return QStringLiteral("accesso negato");
    default:
        return qt_error_string(errore);
    }
}

// The cause, for the user, of a failure of the database layer while a backup opens, locks or copies
// a database.
QString CausaDatabase(const db::Error& errore)
{
    if (errore.number() == db::errc::Locked) // the write lock stays taken beyond the wait of a save
        return QStringLiteral("salvataggio in corso su un'altra postazione");
    if (errore.number() == db::errc::NotValidPassword)
        return QStringLiteral("database danneggiato o non leggibile con la chiave del programma");
    if (errore.sqliteCode() == 13) // SQLITE_FULL
        return CausaSistema(ENOSPC);
    if (errore.systemError() != 0)
        return CausaSistema(errore.systemError());
    return QString::fromStdString(errore.description());
}

// A database file copied consistently, whatever another connection is doing: the copy is made in a
// work folder beside the destination and takes the staged name once it is whole. Empty when done,
// else the cause of the failure.
QString CopiaDatabase(const QString& origine, const QString& destinazione)
{
    try {
        const QFileInfo info(destinazione);
        const CartellaDiLavoro lavoro(info.absolutePath() + u'/');
        const QString temporaneo = lavoro.Percorso() + info.fileName();
        db::compactCopy(origine, temporaneo, qoGestioneTabelle::PasswordDatabase());
        if (std::rename(QFile::encodeName(temporaneo).constData(), QFile::encodeName(destinazione).constData()) != 0)
            return CausaSistema(errno);
        return {};
    } catch (const db::Error& errore) {
        return CausaDatabase(errore);
    } catch (const std::system_error& errore) {
        return CausaSistema(errore.code().value());
    }
}

// An attachment copied byte for byte; empty when done, else the cause of the failure.
QString CopiaAllegato(const QString& origine, const QString& destinazione)
{
    const int errore = QOFileSystem::CopiaFile(origine, destinazione);
    return errore == 0 ? QString() : CausaSistema(errore);
}

// "<file>: <cause>", for the parentheses of a question.
QString FileECausa(const QString& file, const QString& causa)
{
    return QDir::toNativeSeparators(file) + QStringLiteral(": ") + causa;
}

QString DomandaCopia(const QString& cTipo, const QString& cCodice, const QString& causa = {})
{
    if (cTipo == u"Archivio")
        return QStringLiteral("Errore durante il backup dell'archivio ") + cCodice + Causa(causa)
               + QStringLiteral(": se si lavora in ambiente di rete verificare che nessun altro utente utilizzi lo "
                                "studio specificato.\r\n\r\nSe si desidera ritentare il backup selezionare RIPROVA, "
                                "per ignorare il backup dello studio ")
               + cCodice
               + QStringLiteral(" selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare completamente "
                                "l'operazione di copia di sicurezza.");
    return QStringLiteral("Errore durante il backup di un allegato dell'archivio ") + cCodice + Causa(causa)
           + QStringLiteral(": se si lavora in ambiente di rete verificare che nessun altro utente utilizzi il "
                            "documento specificato.\r\n\r\nSe si desidera ritentare il backup selezionare RIPROVA, per "
                            "ignorare il backup del documento selezionare IGNORA, altrimenti selezionare INTERROMPI "
                            "per annullare completamente l'operazione di copia di sicurezza.");
}

// The message of a backup that has nothing to copy; `omessi` what the user chose to leave out.
QString NessunArchivioCopiato(const QStringList& omessi)
{
    return QStringLiteral("Copia di sicurezza non eseguita: nessun archivio da copiare")
           + (omessi.isEmpty() ? QStringLiteral(": gli archivi scelti non contengono nessun database")
                               : QStringLiteral(" (esclusi: ") + omessi.join(QStringLiteral(", ")) + u')')
           + QStringLiteral(".\r\n\r\nUna copia di sicurezza già presente nella cartella di destinazione non è stata "
                            "modificata.");
}

// Interrompi, Riprova, Ignora (exclamation): kInterrompi, kIgnora, or 0 to try again.
int Chiedi(const QString& domanda)
{
    const std::uint8_t risposta = qoSistema::Messaggio(domanda, 50, kTitoloAvvertimento);
    if (risposta == qoSistema::kInterrompi)
        return kInterrompi;
    if (risposta == qoSistema::kIgnora)
        return kIgnora;
    return 0;
}

// Tries `prova` until it gives no cause of failure, asking `domanda` about each cause: 0 once it
// succeeded, or kInterrompi or kIgnora as answered.
int FinoARiuscita(const std::function<QString()>& prova, const std::function<QString(const QString&)>& domanda)
{
    for (;;) {
        const QString causa = prova();
        if (causa.isEmpty())
            return 0;
        if (const int risposta = Chiedi(domanda(causa)))
            return risposta;
    }
}

// An attachment that could not be copied: its path and the cause.
struct AllegatoNonCopiato
{
    QString percorso;
    QString causa;
};

// CompattaOCopiaFile, naming `mostrato` as the file in its question.
int CompattaOCopia(const QString& cTipo, const QString& cCodice, const QString& cOrigine,
    const QString& cDestinazione, const QString& mostrato)
{
    const bool database = cTipo == u"Archivio";
    const int risposta = FinoARiuscita(
        [&] { return database ? CopiaDatabase(cOrigine, cDestinazione) : CopiaAllegato(cOrigine, cDestinazione); },
        [&](const QString& causa) { return DomandaCopia(cTipo, cCodice, FileECausa(mostrato, causa)); });
    return risposta == 0 ? kCopiato : risposta;
}

// The files of an archive's attachments folder staged as "<prefix><name>", but for the temporary
// copies of documents being stored (QOFileSystem::CopiaTemporanea), which belong to no state of the
// archive yet. A first Allinea copies them all while others work; the next, under the archive's
// write lock, copies again only those that changed since and removes the copies of those gone, so
// that it is brief and leaves the staged files as the folder stands at that moment. A stored file
// is never written in place: one that changed has another identity.
class AllegatiInCopia
{
public:
    AllegatiInCopia(const QString& allegati, const QString& prefisso) : m_allegati(allegati), m_prefisso(prefisso) {}

    // The files that could not be copied; their staged copies are gone.
    QList<AllegatoNonCopiato> Allinea()
    {
        QStringList nomi = m_allegati.isEmpty() ? QStringList() : QDir(m_allegati).entryList(QDir::Files, QDir::Name);
        nomi.removeIf(QOFileSystem::CopiaTemporanea);
        const QSet<QString> presenti(nomi.cbegin(), nomi.cend());
        for (auto copiato = m_copiati.begin(); copiato != m_copiati.end();) {
            if (presenti.contains(copiato.key())) {
                ++copiato;
                continue;
            }
            QFile::remove(m_prefisso + copiato.key());
            copiato = m_copiati.erase(copiato);
        }
        QList<AllegatoNonCopiato> falliti;
        for (const QString& nome : nomi) {
            const QString origine = m_allegati + nome;
            const QByteArray impronta = QOFileSystem::IdentitaFile(origine);
            if (!impronta.isEmpty() && m_copiati.value(nome) == impronta)
                continue;
            m_copiati.remove(nome);
            QString causa = CopiaAllegato(origine, m_prefisso + nome);
            if (causa.isEmpty() && QOFileSystem::IdentitaFile(origine) == impronta) {
                m_copiati.insert(nome, impronta);
                continue;
            }
            QFile::remove(m_prefisso + nome);
            // A file that went meanwhile (a deletion's set-aside file removed after its commit) is
            // not one that failed.
            if (QOFileSystem::IdentitaFile(origine).isEmpty())
                continue;
            if (causa.isEmpty())
                causa = QStringLiteral("file in uso: modificato durante la copia");
            falliti << AllegatoNonCopiato{origine, causa};
        }
        return falliti;
    }

private:
    QString m_allegati;
    QString m_prefisso;
    QHash<QString, QByteArray> m_copiati; // the identity each staged file's source had when copied
};

// Takes the state of archive `codice` at one moment: under the write lock of its database
// `database`, which every save takes, the database file as it is into `istantanea` and the
// attachments aligned. The attachments that could not be copied. Throws db::Error when the database
// cannot be opened, locked or copied.
QList<AllegatoNonCopiato> PrendiStato(const QString& codice, const QString& database, const QString& istantanea,
    AllegatiInCopia& allegati)
{
    auto connessione = db::Connection::open(database, qoGestioneTabelle::PasswordDatabase());
    db::Transaction bloccoScrittura(connessione);
    db::copyFileAsIs(connessione, istantanea);
    PuntoDiProva(QStringLiteral("stato ") + codice);
    return allegati.Allinea();
}

// Stages the state of archive `archivio` at one moment: its archive database `nomeDatabase` (in
// `cartella`; none when empty) and the files of its attachments folder, asking about what fails.
// kCopiato, kIgnora (the archive is left out) or kInterrompi; adds the attachments left out to
// `omessi`.
int StagingStato(const ArchivioDaCopiare& archivio, const QString& cartella, const QString& nomeDatabase,
    const QString& prefisso, QStringList& omessi)
{
    AllegatiInCopia allegati(Sottocartella(cartella, QStringLiteral("Allegati")), prefisso + kAllegati);
    allegati.Allinea();
    PuntoDiProva(QStringLiteral("documenti ") + archivio.Codice);
    const CartellaDiLavoro lavoro(QFileInfo(prefisso).absolutePath() + u'/');
    const QString database = cartella + nomeDatabase;
    const QString istantanea = lavoro.Percorso() + nomeDatabase;
    for (;;) {
        QList<AllegatoNonCopiato> falliti;
        try {
            falliti = nomeDatabase.isEmpty() ? allegati.Allinea()
                                             : PrendiStato(archivio.Codice, database, istantanea, allegati);
        } catch (const db::Error& errore) {
            if (const int risposta = Chiedi(DomandaCopia(QStringLiteral("Archivio"), archivio.Codice,
                                                         FileECausa(database, CausaDatabase(errore)))))
                return risposta;
            continue;
        }
        if (!falliti.isEmpty()) {
            QString causa = FileECausa(falliti.constFirst().percorso, falliti.constFirst().causa);
            if (falliti.size() > 1)
                causa += QStringLiteral("; altri %1 allegati non copiati").arg(falliti.size() - 1);
            const int risposta = Chiedi(DomandaCopia(QStringLiteral("Allegati"), archivio.Codice, causa));
            if (risposta == 0)
                continue;
            if (risposta == kInterrompi)
                return risposta;
            for (const AllegatoNonCopiato& fallito : std::as_const(falliti))
                omessi << QStringLiteral("allegato ") + QFileInfo(fallito.percorso).fileName()
                              + QStringLiteral(" dell'archivio ") + archivio.Codice;
        }
        break;
    }
    PuntoDiProva(QStringLiteral("copia ") + archivio.Codice);
    return nomeDatabase.isEmpty()
               ? kCopiato
               : CompattaOCopia(QStringLiteral("Archivio"), archivio.Codice, istantanea, prefisso + nomeDatabase, database);
}

// Stages one archive. Returns false when its database was left out (Ignora or no database at all);
// adds what was left out to `omessi`. Throws Interruzione on Interrompi. The archive database and
// the attachments are staged as one state of the archive, whatever other workstations store or
// delete meanwhile.
bool StagingArchivio(const ArchivioDaCopiare& archivio, const QString& prefisso, QStringList& omessi)
{
    // Interrompi stops the backup; Ignora leaves the archive out.
    const auto lasciato = [&](int risposta) {
        if (risposta == kInterrompi)
            throw Interruzione{};
        if (risposta == kIgnora)
            omessi << QStringLiteral("archivio ") + archivio.Codice;
        return risposta == kIgnora;
    };
    const QString cartella = CartellaArchivi() + archivio.Codice + u'/';
    // A restore that swapped the archive while it is staged would mix two states of it.
    BloccoUso senzaRipristino;
    if (lasciato(FinoARiuscita([&] { return sostituzioneArchivio::PrendiPerCopia(senzaRipristino, archivio.Codice); },
                               [&](const QString& causa) {
                                   return DomandaCopia(QStringLiteral("Archivio"), archivio.Codice, causa);
                               })))
        return false;
    ScriviDescrizione(prefisso + kDescrizione, archivio.Descrizione);

    bool staged = false;
    QString databaseArchivio;
    const QStringList database = QDir(cartella).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    for (const QString& nome : database) {
        if (nome.compare(kDatabaseArchivio, Qt::CaseInsensitive) == 0 && databaseArchivio.isEmpty())
            databaseArchivio = nome;
        else if (lasciato(CompattaOCopiaFile(QStringLiteral("Archivio"), archivio.Codice, cartella + nome, prefisso + nome)))
            return false;
        else
            staged = true;
    }
    return (staged || !databaseArchivio.isEmpty())
           && !lasciato(StagingStato(archivio, cartella, databaseArchivio, prefisso, omessi));
}

// The keys of the staged databases of `cartella`, in name order, each once; keys that cannot be a
// folder name and a catalogue code are left out.
QStringList ChiaviRipristinate(const QString& cartella)
{
    QStringList chiavi;
    for (const QString& nome : FileStaging(cartella, kStaging)) {
        if (!nome.toUpper().contains(QStringLiteral(".MDB")))
            continue;
        const qsizetype inizio = kStaging.size() + 1;
        const qsizetype fine = nome.indexOf(u'}', inizio);
        if (nome.at(kStaging.size()) != u'{' || fine < 0)
            continue;
        const QString chiave = nome.mid(inizio, fine - inizio);
        if (ChiaveValida(chiave) && !chiavi.contains(chiave))
            chiavi << chiave;
    }
    return chiavi;
}

// A staged name reduced to the archive's own file name must stay one plain name.
bool NomeSemplice(const QString& nome)
{
    return !nome.isEmpty() && nome != u"." && nome != u".." && !nome.contains(u'/') && !nome.contains(u'\\');
}

// Rebuilds the archive `chiave` in "__<key>" from the staged files of `staging`; gives its description.
QString RicostruisciArchivio(const QString& staging, const QString& chiave)
{
    const QString ricostruzione = CartellaArchivi() + QStringLiteral("__") + chiave + u'/';
    // The whole folder, attachments included: a leftover of an aborted restore must not join this one.
    QDir(ricostruzione).removeRecursively();
    if (!QOFileSystem::CreaCartella(ricostruzione + QStringLiteral("Allegati")))
        throw Interruzione{};

    const QString prefisso = Prefisso(chiave);
    const QString descrizione = LeggiDescrizione(staging + prefisso + kDescrizione);
    for (const QString& nome : FileStaging(staging, prefisso)) {
        QString resto = nome.mid(prefisso.size());
        QString destinazione = ricostruzione;
        if (resto.startsWith(kAllegati, Qt::CaseInsensitive)) {
            resto = resto.mid(kAllegati.size());
            destinazione += QStringLiteral("Allegati/");
        }
        if (NomeSemplice(resto) && !QFile::copy(staging + nome, destinazione + resto))
            throw Interruzione{};
    }
    return descrizione;
}

QString DomandaRipristino(const QString& cCodice, const QString& causa = {})
{
    return QStringLiteral("Errore durante il ripristino dell'Archivio ") + cCodice + Causa(causa)
           + QStringLiteral(": se si lavora in ambiente di rete verificare che nessun altro utente utilizzi lo studio "
                            "specificato.\r\n\r\nSe si desidera ritentare il ripristino selezionare RIPROVA, per "
                            "ignorare il ripristino dello studio ")
           + cCodice
           + QStringLiteral(" selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare completamente "
                            "l'operazione di ripristino copie.");
}

// What keeps a folder from standing as an archive here.
struct Esame
{
    enum class Esito { Valido, Danneggiato, NonArchivio } esito = Esito::Valido;
    QString mancanza; // for NonArchivio: what the folder or its structure lacks
};

// An archive folder holds its archive database, and every database of it opens whole with this
// installation's key and has the structure that the program declares for its name.
Esame EsaminaArchivio(const QString& cartella)
{
    if (QOFileSystem::RisolviFile(cartella + u'/', kDatabaseArchivio).isEmpty())
        return {Esame::Esito::NonArchivio, QStringLiteral("manca il database ") + kDatabaseArchivio};
    const QFileInfoList database =
        QDir(cartella, QStringLiteral("*.mdb"), QDir::Name, QDir::Files | QDir::Hidden).entryInfoList();
    for (const QFileInfo& file : database) {
        try {
            auto connessione = db::Connection::open(file.filePath(), qoGestioneTabelle::PasswordDatabase());
            if (!db::integrityCheck(connessione))
                return {Esame::Esito::Danneggiato, {}};
            const QString mancanza = mStruttureMDB::DifformitaStruttura(connessione, file.completeBaseName());
            if (!mancanza.isEmpty())
                return {Esame::Esito::NonArchivio, mancanza};
        } catch (const std::exception&) {
            return {Esame::Esito::Danneggiato, {}};
        }
    }
    return {};
}

bool ArchivioValido(const QString& cartella)
{
    return EsaminaArchivio(cartella).esito == Esame::Esito::Valido;
}

// The warning for a rebuilt archive that is refused.
QString ArchivioRifiutato(const QString& chiave, const Esame& esame)
{
    const QString motivo = esame.esito == Esame::Esito::Danneggiato
                               ? QStringLiteral(" della copia è danneggiato o non si apre con la chiave di questa "
                                                "installazione")
                               : QStringLiteral(" della copia non è un archivio di questo programma (") + esame.mancanza
                                     + u')';
    return QStringLiteral("L'archivio ") + chiave + motivo + QStringLiteral(": l'archivio non è stato ripristinato.");
}

// The swap of the rebuilt archive into place. A kept copy that is a sound archive is not given up
// for a current archive that is not: that one goes aside as "<code>.NONVALIDO", the kept copy
// stays, and the rebuilt archive takes the free place. Empty when made; otherwise why not.
QString SostituisciArchivio(const QString& cCodice, sostituzioneArchivio::Possesso& possesso)
{
    const QString cartella = CartellaArchivi() + cCodice;
    const bool scarta = QOFileSystem::EsisteCartella(cartella) && !ArchivioValido(cartella)
                        && ArchivioValido(cartella + QStringLiteral(".BAK"));
    return possesso.Sostituisci(scarta ? sostituzioneArchivio::Sostituito::Scartato
                                       : sostituzioneArchivio::Sostituito::Conservato);
}

void ScriviCatalogo(const QString& cCodice, const QString& cDescrizione)
{
    int id = 0;
    {
        auto righe = db::Recordset::open(qoGestioneTabelle::colDatabase(kCatalogo),
                                         QStringLiteral("SELECT ID FROM ElencoProtocolli WHERE Codice = ?"), {cCodice});
        if (!righe.isEOF())
            id = righe.value(0).toInt();
    }
    qoGestioneTabelle::ScriviRecord(kCatalogo, QStringLiteral("ElencoProtocolli"), id, QStringLiteral("rsElenco"),
                                    [&](db::Recordset& riga) {
                                        riga.setValue(QStringLiteral("Codice"), cCodice);
                                        riga.setValue(QStringLiteral("Descrizione"), cDescrizione);
                                        riga.setValue(QStringLiteral("Chiave"),
                                                      qoGestioneStringhe::SoloAlfanumerici(cDescrizione, true));
                                    });
}

} // namespace

bool EseguiCopiaSicurezza(const QString& cTitolo, const QString& cDestinazione, const QString& cCommento,
    const QList<ArchivioDaCopiare>& archivi, QWidget* proprietario)
{
    QString staging;
    QString causa; // why the package could not be written, when the user can remedy it
    try {
        QOBackup motore;
        motore.Programma = kProgramma;
        motore.DescrizioneProgramma =
            kDescrizioneProgramma + QStringLiteral(" (") + MainModulo::VersioneProgramma() + u')';
        motore.Titolo = cTitolo;
        motore.Versione.clear();
        motore.Cartella = cDestinazione;
        motore.Commento = QString(cCommento).replace(QStringLiteral("\r\n"), QStringLiteral("; "));
        if (proprietario)
            motore.FinestraPadre = proprietario;
        motore.Modalita = 0;

        staging = qoVersioni::CartellaTemp();
        EliminaStaging(staging);
        CartellaDiLavoro::RimuoviAbbandonate(staging);
        QStringList omessi;
        bool copiati = false;
        for (const ArchivioDaCopiare& archivio : archivi) {
            if (!ChiaveValida(archivio.Codice))
                throw Interruzione{};
            const QString prefisso = staging + Prefisso(archivio.Codice);
            if (StagingArchivio(archivio, prefisso, omessi)) {
                motore.AggiungiFile(prefisso + QStringLiteral("*.*"),
                                    QStringLiteral("Archivio ") + archivio.Codice + u' ' + archivio.Descrizione);
                copiati = true;
            }
        }
        // A package without an archive would take the place of the previous one for nothing.
        if (!copiati) {
            EliminaStaging(staging);
            qoSistema::Messaggio(NessunArchivioCopiato(omessi), 48, kTitoloFine);
            return false;
        }
        motore.CreaPacchetto();
        EliminaStaging(staging);
        if (!omessi.isEmpty())
            qoSistema::Messaggio(QStringLiteral("Copia di sicurezza eseguita senza: ") + omessi.join(QStringLiteral(", ")),
                                 48, kTitoloFine);
        return true;
    } catch (const Interruzione&) {
    } catch (const QOBackupError& errore) {
        causa = QOFileSystem::CausaScrittura(errore.ErroreScrittura());
    } catch (const std::exception&) {
    }
    if (!staging.isEmpty())
        EliminaStaging(staging);
    QString messaggio = QStringLiteral("Copia di sicurezza interrotta!");
    if (!causa.isEmpty())
        messaggio += QStringLiteral("\r\nImpossibile scrivere in ") + QDir::toNativeSeparators(cDestinazione)
                     + QStringLiteral(": ") + causa + u'.';
    qoSistema::Messaggio(messaggio, 48, kTitoloFine);
    return false;
}

int CompattaOCopiaFile(const QString& cTipo, const QString& cCodice, const QString& cOrigine,
    const QString& cDestinazione)
{
    return CompattaOCopia(cTipo, cCodice, cOrigine, cDestinazione, cOrigine);
}

void EseguiRipristino()
{
    if (!manutenzione::Consentito(10000020))
        return;
    const QString codice = manutenzione::ArchivioInLinea::Codice();
    const QString descrizione = manutenzione::ArchivioInLinea::Descrizione();
    manutenzione::ArchivioInLinea::Chiudi();

    bool interrotto = false;
    try {
        const QString staging = qoVersioni::CartellaTemp() + QStringLiteral("QOtmp");
        qoSistema::Percorso(7, staging);
        QDir(staging).removeRecursively();
        if (!QOFileSystem::CreaCartella(staging))
            throw Interruzione{};

        QOBackup motore;
        motore.Programma = kProgramma;
        motore.DescrizioneProgramma = kDescrizioneProgramma;
        motore.Versione = MainModulo::VersioneProgramma();
        motore.Cartella = staging;
        motore.Modalita = 0;
        motore.FinestraPadre = manutenzione::FinestraPrincipale();
        // Presence markers: one empty "{ARCHIVIO}{<entry>}" for every entry of the archives folder
        // but the kept copies, so that the engine knows what the data folder already holds. Only
        // the markers go afterwards: an empty attachment of the package is restored as it is.
        QStringList marcatori;
        for (const QString& voce : QDir(CartellaArchivi()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (voce.endsWith(QStringLiteral(".BAK"), Qt::CaseInsensitive))
                continue;
            const QString marcatore = staging + u'/' + kStaging + u'{' + voce + u'}';
            if (QFile file(marcatore); file.open(QIODevice::WriteOnly))
                marcatori << marcatore;
        }
        const bool scelto = motore.Ripristina();
        for (const QString& marcatore : std::as_const(marcatori))
            if (QFileInfo(marcatore).size() == 0)
                QFile::remove(marcatore);

        const QString cartella = staging + u'/';
        int validi = 0;
        bool lasciati = false;
        for (const QString& chiave : ChiaviRipristinate(cartella)) {
            // From here until its swap is complete the archive is this restore's alone.
            sostituzioneArchivio::Possesso possesso;
            const int libero = FinoARiuscita([&] { return possesso.Prendi(chiave); },
                                             [&](const QString& causa) { return DomandaRipristino(chiave, causa); });
            if (libero == kInterrompi) {
                interrotto = true;
                break;
            }
            if (libero == kIgnora) {
                lasciati = true;
                continue;
            }
            PuntoDiProva(QStringLiteral("ripristino ") + chiave);
            const QString descrizioneArchivio = RicostruisciArchivio(cartella, chiave);
            const QString ricostruzione = CartellaArchivi() + QStringLiteral("__") + chiave;
            // An archive that does not open here, or is not an archive, never takes the place of one.
            if (const Esame esame = EsaminaArchivio(ricostruzione); esame.esito != Esame::Esito::Valido) {
                QDir(ricostruzione).removeRecursively();
                qoSistema::Messaggio(ArchivioRifiutato(chiave, esame), 48, kTitoloAvvertimento);
                continue;
            }
            ++validi;
            if (!InstallaArchivioRipristinato(chiave, descrizioneArchivio, possesso)) {
                interrotto = true;
                break;
            }
        }
        if (validi == 0 && !interrotto && !lasciati && scelto)
            qoSistema::Messaggio(QStringLiteral("La copia scelta non contiene nessun archivio valido: non è stato "
                                                "ripristinato nulla."),
                48, kTitoloFine);
    } catch (const Interruzione&) {
        interrotto = true;
    } catch (const std::exception&) {
        interrotto = true;
    }
    if (interrotto)
        qoSistema::Messaggio(QStringLiteral("Ripristino copie interrotto!"), 48, kTitoloFine);
    if (!codice.isEmpty())
        manutenzione::ArchivioInLinea::Riapri(codice, descrizione);
}

bool InstallaArchivioRipristinato(const QString& cCodice, const QString& cDescrizione,
    sostituzioneArchivio::Possesso& possesso)
{
    const int risposta = FinoARiuscita([&] { return SostituisciArchivio(cCodice, possesso); },
                                       [&](const QString& causa) { return DomandaRipristino(cCodice, causa); });
    if (risposta != 0)
        return risposta == kIgnora;
    ScriviCatalogo(cCodice, cDescrizione);
    return true;
}

void ImpostaPuntoDiProva(std::function<void(const QString& punto)> punto)
{
    g_puntoDiProva = std::move(punto);
}

} // namespace mBackupRestore
