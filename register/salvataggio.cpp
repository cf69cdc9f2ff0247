#include "register/salvataggio.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/files/filesystem.h"
#include "register/cartellaallegati.h"
#include "register/filearchiviato.h"
#include "register/numeroprotocollo.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>


namespace salvataggioProtocollo {

namespace {

using cartellaAllegati::CambiCartella;
using cartellaAllegati::FileDiVoce;
using cartellaAllegati::Privato;

// A number that stays taken after this many fresh proposals ends the save.
constexpr int kTentativiNumero = 10;

// The stored condition for a mark; an older row's Null mark counts as the empty one.
const QString kDuplicatoUguale = QStringLiteral("(Duplicato=? OR (Duplicato IS NULL AND ?=''))");

const QString kEliminatoAltrove = QStringLiteral("il protocollo è stato eliminato da un'altra postazione");

std::function<void()> g_puntoDiProva;

[[noreturn]] void Rifiuta(const QString& causa)
{
    throw FileArchiviato::Errore(causa.toStdString());
}

QString Causa(const db::Error& errore)
{
    if (errore.sqliteCode() == 5 || errore.sqliteCode() == 6) // busy, locked
        return QStringLiteral("l'archivio è in uso da un'altra postazione, riprovare tra qualche istante");
    return QStringLiteral("errore dell'archivio (%1)").arg(QString::fromStdString(errore.description()));
}

// Runs `passi` and gives the cause of its failure, or the empty text.
template <typename Passi>
QString Esegui(Passi&& passi)
{
    try {
        passi();
    } catch (const db::Error& errore) {
        return Causa(errore);
    } catch (const FileArchiviato::Errore& errore) {
        return QString::fromStdString(errore.what());
    }
    return {};
}

QVariant Scalare(db::Connection& connessione, const QString& sql, const QVariantList& parametri = {})
{
    db::Recordset righe = db::Recordset::open(connessione, sql, parametri);
    return righe.isEOF() ? QVariant() : righe.value(0);
}

// The stem of the entry whose Numero and Duplicato are the first two fields of `riga`.
QString Radice(const db::Recordset& riga)
{
    return RadiceNomeFile(static_cast<long>(riga.value(0).toLongLong()), riga.value(1).toString());
}

// Rows holding the number with the mark.
bool NumeroPreso(db::Connection& connessione, long nNumero, const QString& cDuplicato)
{
    return !Scalare(connessione,
                    QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=? AND %1").arg(kDuplicatoUguale),
                    {static_cast<qlonglong>(nNumero), cDuplicato, cDuplicato})
                .isNull();
}

long ProssimoNumero(db::Connection& connessione)
{
    return static_cast<long>(Scalare(connessione, QStringLiteral("SELECT Max(Numero) FROM Protocollo")).toLongLong()) + 1;
}

// Claims the entry's number with a new row; a proposed number taken meanwhile gives way to the
// highest plus one, without mark, and a chosen one is refused. The new row's id.
std::int32_t ReclamaNumero(db::Connection& connessione, Voce& voce, long& numeroRichiesto)
{
    for (int tentativo = 1;; ++tentativo) {
        if (!NumeroPreso(connessione, voce.numero, voce.duplicato)) {
            try {
                connessione.execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, "
                                                   "Numero, Duplicato, Entrata, Riservato) VALUES (0, 0, 0, ?, ?, False, False)"),
                                    {static_cast<qlonglong>(voce.numero), voce.duplicato});
                return Scalare(connessione, QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=? AND Duplicato=?"),
                               {static_cast<qlonglong>(voce.numero), voce.duplicato})
                    .toInt();
            } catch (const db::Error& errore) {
                if (errore.number() != db::errc::UniqueViolation)
                    throw;
            }
        }
        if (!voce.numeroProposto)
            Rifiuta(QString::fromUtf8(numeroProtocollo::kNumeroDuplicato));
        if (tentativo == kTentativiNumero)
            Rifiuta(QStringLiteral("nessun numero di protocollo libero dopo %1 tentativi").arg(kTentativiNumero));
        if (numeroRichiesto == 0)
            numeroRichiesto = voce.numero;
        voce.duplicato = QStringLiteral("");
        voce.numero = ProssimoNumero(connessione);
    }
}

const QStringList& ColonneScritte()
{
    static const QStringList colonne{QStringLiteral("Numero"),        QStringLiteral("Duplicato"),
                                     QStringLiteral("Data"),          QStringLiteral("IDIndirizzo"),
                                     QStringLiteral("Entrata"),       QStringLiteral("Riservato"),
                                     QStringLiteral("Oggetto"),       QStringLiteral("DataDocumento"),
                                     QStringLiteral("IDClassificazione"), QStringLiteral("Note")};
    return colonne;
}

// The links of entry nId in `cTabella` as the card's grid loads them: the linked row's id through
// the join (0 when that row is gone) and the link's id, in the order of the links.
std::vector<Collegamento> LeggiCollegamenti(db::Connection& connessione, const QString& cTabella, const QString& cCollegata,
                                            const QString& cColonna, std::int32_t nId)
{
    std::vector<Collegamento> collegamenti;
    for (db::Recordset righe = db::Recordset::open(
             connessione,
             QStringLiteral("SELECT %2.ID, %1.ID FROM %1 LEFT JOIN %2 ON %2.ID=%1.%3 WHERE %1.IDProtocollo=? ORDER BY %1.ID")
                 .arg(cTabella, cCollegata, cColonna),
             {nId});
         !righe.isEOF(); righe.moveNext())
        collegamenti.push_back({righe.value(0).toLongLong(), righe.value(1).toLongLong()});
    return collegamenti;
}

std::vector<Collegamento> InOrdine(std::vector<Collegamento> collegamenti)
{
    std::sort(collegamenti.begin(), collegamenti.end());
    return collegamenti;
}

// Entry nId as a card loads it; nullopt when the row is gone.
std::optional<Caricata> LeggiCaricata(db::Connection& connessione, std::int32_t nId)
{
    db::Recordset riga = db::Recordset::open(
        connessione, QStringLiteral("SELECT %1 FROM Protocollo WHERE ID=?").arg(ColonneScritte().join(QLatin1Char(','))),
        {nId});
    if (riga.isEOF())
        return std::nullopt;
    return Caricata{LeggiRiga(riga),
                    LeggiCollegamenti(connessione, QStringLiteral("ChiaviLink"), QStringLiteral("Chiavi"),
                                      QStringLiteral("IDChiave"), nId),
                    LeggiCollegamenti(connessione, QStringLiteral("NominativiLink"), QStringLiteral("Nominativi"),
                                      QStringLiteral("IDNominativo"), nId)};
}

// Refuses to write over a stored entry that is gone, or that another workstation changed after
// the card loaded it: its columns or its links are no longer as loaded.
void VerificaCaricata(db::Connection& connessione, const Voce& voce)
{
    const std::optional<Caricata> archiviata = LeggiCaricata(connessione, voce.id);
    if (!archiviata)
        Rifiuta(kEliminatoAltrove);
    if (archiviata->riga != voce.caricata.riga || InOrdine(archiviata->chiavi) != InOrdine(voce.caricata.chiavi) ||
        InOrdine(archiviata->nominativi) != InOrdine(voce.caricata.nominativi))
        Rifiuta(QString::fromUtf8(qoGestioneTabelle::kRigaCambiata));
}

void ScriviCampi(db::Connection& connessione, const Voce& voce)
{
    QString sql = QStringLiteral("UPDATE Protocollo SET Numero=?, Duplicato=?, Data=?, Entrata=?, Riservato=?, Oggetto=?, "
                                 "DataDocumento=?, Note=?");
    QVariantList valori{static_cast<qlonglong>(voce.numero),
                        voce.duplicato,
                        voce.data,
                        voce.entrata,
                        voce.riservato,
                        voce.oggetto,
                        voce.dataDocumento.isValid() ? QVariant(voce.dataDocumento) : QVariant(),
                        voce.note};
    for (const auto& [colonna, valore] : {std::pair{QStringLiteral("IDIndirizzo"), voce.idIndirizzo},
                                          std::pair{QStringLiteral("IDClassificazione"), voce.idClassificazione}})
        if (!valore.isNull() && !valore.toString().isEmpty()) {
            sql += QStringLiteral(", %1=?").arg(colonna);
            valori << valore.toLongLong();
        }
    valori << voce.id;
    if (connessione.execute(sql + QStringLiteral(" WHERE ID=?"), valori) != 1)
        Rifiuta(kEliminatoAltrove);
}

// The links of the card: every stored link marked, the card's ones written back unmarked (a new one
// gets its row and id), the links still marked deleted.
void ScriviCollegamenti(db::Connection& connessione, const QString& cTabella, const QString& cColonna, std::int32_t nId,
                        std::vector<Collegamento>& collegamenti)
{
    connessione.execute(QStringLiteral("UPDATE %1 SET FlagElimina=True WHERE IDProtocollo=?").arg(cTabella), {nId});
    for (Collegamento& collegamento : collegamenti) {
        if (collegamento.idLink == 0) {
            connessione.execute(QStringLiteral("INSERT INTO %1 (%2, IDProtocollo, FlagElimina) VALUES (?, ?, False)")
                                    .arg(cTabella, cColonna),
                                {static_cast<qlonglong>(collegamento.id), nId});
            collegamento.idLink = Scalare(connessione, QStringLiteral("SELECT Max(ID) FROM %1").arg(cTabella)).toLongLong();
        } else if (connessione.execute(QStringLiteral("UPDATE %1 SET %2=?, IDProtocollo=?, FlagElimina=False WHERE ID=?")
                                           .arg(cTabella, cColonna),
                                       {static_cast<qlonglong>(collegamento.id), nId,
                                        static_cast<qlonglong>(collegamento.idLink)}) != 1) {
            Rifiuta(QStringLiteral("un collegamento della scheda (%1 n. %2) non esiste più")
                        .arg(cTabella)
                        .arg(collegamento.idLink));
        }
    }
    connessione.execute(QStringLiteral("DELETE * FROM %1 WHERE IDProtocollo=? AND FlagElimina=True").arg(cTabella), {nId});
}

// `testo` as a number written as the stems write it (no sign, no leading zero), or -1.
qlonglong Intero(QStringView testo)
{
    bool valido = false;
    const qlonglong n = testo.toLongLong(&valido);
    return valido && n >= 0 && QString::number(n) == testo ? n : -1;
}

// Every way of reading `nome` as the file name of an entry: its main document (number and mark,
// `sequenza` -1) or one of its attachments (number, mark, "-" and sequence); `leggi` is called for
// each with the number, the mark and the sequence.
template <typename Leggi>
void LettureNome(const QString& nome, Leggi&& leggi)
{
    for (qsizetype cifre = 1; cifre <= nome.size() && nome.at(cifre - 1).isDigit(); ++cifre) {
        const qlonglong numero = Intero(QStringView(nome).left(cifre));
        if (numero < 0)
            continue;
        const QString resto = nome.mid(cifre);
        leggi(numero, resto, -1);
        for (qsizetype trattino = resto.indexOf(QLatin1Char('-')); trattino >= 0;
             trattino = resto.indexOf(QLatin1Char('-'), trattino + 1))
            if (const qlonglong sequenza = Intero(QStringView(resto).mid(trattino + 1)); sequenza >= 0)
                leggi(numero, resto.left(trattino), sequenza);
    }
}

// The rows of Protocollo (ID, Numero, Duplicato) whose number and mark are `numero` and `duplicato`,
// that have an attachment of `sequenza` unless it is -1, and that meet `condizione` (if any) with
// its parameters.
db::Recordset VociDelNome(db::Connection& connessione, qlonglong numero, const QString& duplicato, qlonglong sequenza,
                          const QString& condizione, const QVariantList& parametri)
{
    QString sql = QStringLiteral("SELECT ID, Numero, Duplicato FROM Protocollo WHERE Numero=? AND %1").arg(kDuplicatoUguale);
    QVariantList valori{numero, duplicato, duplicato};
    if (sequenza >= 0) {
        sql += QStringLiteral(" AND EXISTS (SELECT ID FROM ProtocolloDettagli WHERE IDProtocollo=Protocollo.ID AND Sequenza=?)");
        valori << sequenza;
    }
    if (!condizione.isEmpty())
        sql += QStringLiteral(" AND ") + condizione;
    return db::Recordset::open(connessione, sql, valori + parametri);
}

// Refuses `nome` when it is the file name of an entry other than nId: its main document or one of
// its attachments. Every way of reading the name as such is looked up.
void VerificaNomeLibero(db::Connection& connessione, const QString& nome, std::int32_t nId)
{
    LettureNome(nome, [&](qlonglong numero, const QString& duplicato, qlonglong sequenza) {
        db::Recordset riga = VociDelNome(connessione, numero, duplicato, sequenza, QStringLiteral("ID<>?"), {nId});
        if (!riga.isEOF())
            Rifiuta(QStringLiteral("il nome di file %1 è già usato dal protocollo %2")
                        .arg(nome, numeroProtocollo::NumeroProtocolloEsteso({}, {}, static_cast<long>(riga.value(1).toLongLong()),
                                                                             riga.value(2).toString(), {}, {})));
    });
}

// The entry that records the file `nome`, as the archive stands: its main document while it records
// one, or the file of one of its attachments; `nome` is the name as the entry spells it. Read the
// way the archive tells marks apart, without regard to case. Voce 0: no entry records it.
FileDiVoce NomeRegistrato(db::Connection& connessione, const QString& nome)
{
    FileDiVoce registrato;
    LettureNome(nome, [&](qlonglong numero, const QString& duplicato, qlonglong sequenza) {
        if (registrato.voce != 0)
            return;
        db::Recordset riga = VociDelNome(connessione, numero, duplicato, sequenza,
                                         sequenza >= 0 ? QString() : QStringLiteral("Estensione<>''"), {});
        if (riga.isEOF())
            return;
        registrato.voce = riga.value(0).toInt();
        registrato.nome = RadiceNomeFile(static_cast<long>(riga.value(1).toLongLong()), riga.value(2).toString());
        if (sequenza >= 0)
            registrato.nome += QStringLiteral("-%1").arg(sequenza);
    });
    return registrato;
}

// Under the write lock no transaction is halfway: a file that one which committed set aside is one
// its entry no longer records (a store that gives the name again deletes it first), so a file whose
// entry records it was set aside by one that never committed. It belongs back under its name (as
// its entry spells it) while its entry records it and the name is free. True when `privato`, set
// aside, belongs back; it is put back then.
bool Riporta(db::Connection& connessione, const QString& cartella, const Privato& privato)
{
    const FileDiVoce registrato = NomeRegistrato(connessione, privato.file.nome);
    if (privato.file.voce == 0 || registrato.voce != privato.file.voce ||
        !cartellaAllegati::Risolvi(cartella, registrato.nome).isEmpty())
        return false;
    QOFileSystem::RinominaSenzaSostituire(cartella + privato.nome, cartella + registrato.nome);
    return true;
}

// Copies `cFile` and stores it for the stored entry nId in one transaction: `scrivi` writes the
// rows and gives the file's final name from the entry's stem; the copy takes that name before the
// commit.
template <typename Scrivi>
void Archivia(db::Connection& connessione, std::int32_t nId, const QString& cFile, const QString& cartella, Scrivi&& scrivi)
{
    FileArchiviato copia(cFile, cartella);
    db::Transaction transazione(connessione);
    const FileVoce voce = LeggiFileVoce(connessione, nId);
    if (!voce.trovata)
        Rifiuta(kEliminatoAltrove);
    const QString nome = scrivi(voce.radice);
    VerificaNomeLibero(connessione, nome, nId);
    CambiCartella cambi(cartella);
    cambi.Assegna(copia, nome, nId);
    transazione.commit();
    cambi.Concludi();
}

QStringList NomiFile(const FileVoce& file)
{
    QStringList nomi{file.radice};
    for (const int sequenza : file.sequenze)
        nomi << file.radice + QStringLiteral("-%1").arg(sequenza);
    return nomi;
}

// Runs `passi` in a transaction that gives it the changes of the folder to make and fills the
// outcome; the files it sets aside are deleted once it has committed.
template <typename Passi>
Rimozione Rimuovi(db::Connection& connessione, const QString& cartella, Passi&& passi)
{
    Rimozione esito;
    esito.causa = Esegui([&] {
        db::Transaction transazione(connessione);
        CambiCartella cambi(cartella);
        passi(esito, cambi);
        transazione.commit();
        cambi.Concludi();
    });
    return esito;
}

// The attachment row nIdAllegato: its entry's id and stem, and its file's name; nullopt when the
// row is gone.
struct FileAllegato
{
    std::int32_t voce = 0;
    QString radice;
    QString nome;
};
std::optional<FileAllegato> LeggiFileAllegato(db::Connection& connessione, std::int32_t nIdAllegato)
{
    db::Recordset riga = db::Recordset::open(connessione,
                                             QStringLiteral("SELECT Protocollo.Numero, Protocollo.Duplicato, "
                                                            "ProtocolloDettagli.Sequenza, Protocollo.ID FROM ProtocolloDettagli "
                                                            "INNER JOIN Protocollo ON Protocollo.ID=ProtocolloDettagli.IDProtocollo "
                                                            "WHERE ProtocolloDettagli.ID=?"),
                                             {nIdAllegato});
    if (riga.isEOF())
        return std::nullopt;
    FileAllegato file{riga.value(3).toInt(), Radice(riga), {}};
    file.nome = file.radice + QStringLiteral("-%1").arg(riga.value(2).toInt());
    return file;
}

// Empties the recorded extension of `tabella`'s row nId, in a transaction, when the file that
// `trova` gives for it (nullopt: the row is gone) is missing from the folder as it stands under the
// write lock, read anew for it. A file that a transaction which never committed set aside is not
// missing: it goes back first.
template <typename Trova>
bool AzzeraSeMancante(db::Connection& connessione, const QString& tabella, std::int32_t nId, const QString& cartella,
                      Trova&& trova)
{
    bool lAzzerata = false;
    const QString causa = Esegui([&] {
        db::Transaction transazione(connessione);
        const std::optional<FileDiVoce> file = trova();
        if (!file)
            return;
        for (const Privato& privato : cartellaAllegati::Accantonati(cartella, file->voce, file->nome))
            Riporta(connessione, cartella, privato);
        if (!cartellaAllegati::RisolviRileggendo(cartella, file->nome).isEmpty())
            return;
        lAzzerata = connessione.execute(QStringLiteral("UPDATE %1 SET Estensione='' WHERE ID=?").arg(tabella), {nId}) == 1;
        transazione.commit();
    });
    return causa.isEmpty() && lAzzerata;
}

} // namespace

qoGestioneTabelle::RigaCaricata LeggiRiga(const db::Recordset& riga)
{
    return qoGestioneTabelle::RigaCaricata(riga, ColonneScritte());
}

QString RadiceNomeFile(long nNumero, const QString& cDuplicato)
{
    return (QString::number(nNumero) + cDuplicato).trimmed();
}

Esito Salva(db::Connection& connessione, Voce& voce, const QString& cartella)
{
    Esito esito;
    Voce scritta = voce;
    if (scritta.duplicato.isNull())
        scritta.duplicato = QStringLiteral(""); // an empty mark is stored as such, never as Null
    const bool lNuova = voce.id == 0;
    esito.causa = Esegui([&] {
        if (lNuova && scritta.numero < 1)
            Rifiuta(QString::fromUtf8(numeroProtocollo::kNumeroNonValido));
        if (lNuova && !numeroProtocollo::SiglaValida(scritta.duplicato))
            Rifiuta(QString::fromUtf8(numeroProtocollo::kSiglaNonValida));
        std::vector<std::unique_ptr<FileArchiviato>> copie;
        if (lNuova)
            for (const Allegato& allegato : scritta.allegati)
                copie.push_back(std::make_unique<FileArchiviato>(allegato.fileSorgente, cartella));
        if (g_puntoDiProva)
            g_puntoDiProva();
        db::Transaction transazione(connessione);
        if (lNuova)
            scritta.id = ReclamaNumero(connessione, scritta, esito.numeroRichiesto);
        else
            VerificaCaricata(connessione, scritta);
        ScriviCampi(connessione, scritta);
        ScriviCollegamenti(connessione, QStringLiteral("ChiaviLink"), QStringLiteral("IDChiave"), scritta.id, scritta.chiavi);
        ScriviCollegamenti(connessione, QStringLiteral("NominativiLink"), QStringLiteral("IDNominativo"), scritta.id,
                           scritta.nominativi);
        CambiCartella cambi(cartella);
        if (lNuova) {
            const QString radice = RadiceNomeFile(scritta.numero, scritta.duplicato);
            VerificaNomeLibero(connessione, radice, scritta.id); // the name of the main document to come
            for (std::size_t i = 0; i < copie.size(); ++i) {
                const Allegato& allegato = scritta.allegati[i];
                connessione.execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Descrizione, "
                                                   "Estensione) VALUES (?, ?, ?, ?)"),
                                    {scritta.id, allegato.sequenza, allegato.descrizione, allegato.estensione});
                const QString nome = radice + QStringLiteral("-%1").arg(allegato.sequenza);
                VerificaNomeLibero(connessione, nome, scritta.id);
                cambi.Assegna(*copie[i], nome, scritta.id);
            }
        }
        scritta.caricata = *LeggiCaricata(connessione, scritta.id);
        transazione.commit();
        cambi.Concludi();
    });
    if (!esito.causa.isEmpty()) {
        esito.numeroRichiesto = 0;
        return esito;
    }
    esito.salvato = true;
    voce = scritta;
    return esito;
}

void ImpostaPuntoDiProva(std::function<void()> punto)
{
    g_puntoDiProva = std::move(punto);
}

QString ArchiviaDocumento(db::Connection& connessione, std::int32_t nId, const QString& cFile, const QString& cEstensione,
                          const QString& cartella)
{
    return Esegui([&] {
        Archivia(connessione, nId, cFile, cartella, [&](const QString& radice) {
            if (!Scalare(connessione, QStringLiteral("SELECT Estensione FROM Protocollo WHERE ID=?"), {nId}).toString().isEmpty())
                Rifiuta(QString::fromUtf8(kDocumentoGiaArchiviato));
            connessione.execute(QStringLiteral("UPDATE Protocollo SET Estensione=? WHERE ID=?"), {cEstensione, nId});
            return radice;
        });
    });
}

AllegatoArchiviato ArchiviaAllegato(db::Connection& connessione, std::int32_t nId, const QString& cFile,
                                    const QString& cEstensione, const QString& cDescrizione, const QString& cartella)
{
    AllegatoArchiviato esito;
    esito.causa = Esegui([&] {
        Archivia(connessione, nId, cFile, cartella, [&](const QString& radice) {
            const int sequenza =
                Scalare(connessione, QStringLiteral("SELECT Max(Sequenza) FROM ProtocolloDettagli WHERE IDProtocollo=?"), {nId})
                    .toInt() +
                1;
            connessione.execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Estensione, "
                                               "Descrizione) VALUES (?, ?, ?, ?)"),
                                {nId, sequenza, cEstensione, cDescrizione});
            esito.id = Scalare(connessione, QStringLiteral("SELECT Max(ID) FROM ProtocolloDettagli")).toInt();
            esito.sequenza = sequenza;
            return radice + QStringLiteral("-%1").arg(sequenza);
        });
    });
    if (!esito.causa.isEmpty())
        esito = {esito.causa};
    return esito;
}

FileVoce LeggiFileVoce(db::Connection& connessione, std::int32_t nId)
{
    FileVoce file;
    db::Recordset riga =
        db::Recordset::open(connessione, QStringLiteral("SELECT Numero, Duplicato FROM Protocollo WHERE ID=?"), {nId});
    if (riga.isEOF())
        return file;
    file.trovata = true;
    file.radice = Radice(riga);
    for (db::Recordset allegati = db::Recordset::open(
             connessione, QStringLiteral("SELECT Sequenza FROM ProtocolloDettagli WHERE IDProtocollo=?"), {nId});
         !allegati.isEOF(); allegati.moveNext())
        file.sequenze.push_back(allegati.value(0).toInt());
    return file;
}

Rimozione Elimina(db::Connection& connessione, std::int32_t nId, const QString& cartella)
{
    return Rimuovi(connessione, cartella, [&](Rimozione& esito, CambiCartella& cambi) {
        const FileVoce file = LeggiFileVoce(connessione, nId);
        esito.radice = file.radice;
        esito.rimossa = connessione.execute(QStringLiteral("DELETE * FROM Protocollo WHERE ID = ?"), {nId}) == 1;
        if (esito.rimossa)
            for (const QString& nome : NomiFile(file))
                cambi.Accantona(nome, nId);
    });
}

Rimozione EliminaDocumento(db::Connection& connessione, std::int32_t nId, const DocumentoVisto& visto,
                           const QString& cartella)
{
    return Rimuovi(connessione, cartella, [&](Rimozione& esito, CambiCartella& cambi) {
        db::Recordset riga = db::Recordset::open(
            connessione, QStringLiteral("SELECT Numero, Duplicato, Estensione FROM Protocollo WHERE ID=?"), {nId});
        if (riga.isEOF())
            Rifiuta(kEliminatoAltrove);
        esito.radice = Radice(riga);
        const QString estensione = riga.value(2).toString();
        riga.close();
        if (estensione.isEmpty())
            Rifiuta(QString::fromUtf8(kDocumentoGiaEliminato));
        const QString trovato = cartellaAllegati::Risolvi(cartella, esito.radice);
        const QString percorso = trovato.isEmpty() ? QString() : cartella + trovato;
        if (estensione != visto.estensione || QOFileSystem::IdentitaFile(percorso) != visto.identita)
            Rifiuta(QString::fromUtf8(kDocumentoCambiato));
        cambi.Accantona(esito.radice, nId);
        connessione.execute(QStringLiteral("UPDATE Protocollo SET Estensione='' WHERE ID=?"), {nId});
        esito.rimossa = true;
    });
}

Rimozione EliminaAllegato(db::Connection& connessione, std::int32_t nIdAllegato, const QString& cartella)
{
    return Rimuovi(connessione, cartella, [&](Rimozione& esito, CambiCartella& cambi) {
        const std::optional<FileAllegato> file = LeggiFileAllegato(connessione, nIdAllegato);
        if (!file)
            return; // deleted elsewhere, with its entry or alone
        esito.radice = file->radice;
        esito.rimossa =
            connessione.execute(QStringLiteral("DELETE * FROM ProtocolloDettagli WHERE ID=?"), {nIdAllegato}) == 1;
        if (esito.rimossa)
            cambi.Accantona(file->nome, file->voce);
    });
}

bool AzzeraDocumentoMancante(db::Connection& connessione, std::int32_t nId, const QString& cartella)
{
    return AzzeraSeMancante(connessione, QStringLiteral("Protocollo"), nId, cartella, [&]() -> std::optional<FileDiVoce> {
        const FileVoce file = LeggiFileVoce(connessione, nId);
        if (!file.trovata)
            return std::nullopt;
        return FileDiVoce{nId, file.radice};
    });
}

bool AzzeraAllegatoMancante(db::Connection& connessione, std::int32_t nIdAllegato, const QString& cartella)
{
    return AzzeraSeMancante(connessione, QStringLiteral("ProtocolloDettagli"), nIdAllegato, cartella,
                            [&]() -> std::optional<FileDiVoce> {
                                const std::optional<FileAllegato> file = LeggiFileAllegato(connessione, nIdAllegato);
                                if (!file)
                                    return std::nullopt;
                                return FileDiVoce{file->voce, file->nome};
                            });
}

void PulisciCartella(db::Connection& connessione, const QString& cartella)
{
    const std::vector<Privato> privati = cartellaAllegati::LeggiCartella(cartella);
    if (privati.empty())
        return;
    // Under the write lock no save is halfway: every private name left by one is final.
    Esegui([&] {
        db::Transaction transazione(connessione);
        for (const Privato& privato : privati) {
            if (!privato.segno) {
                if (!Riporta(connessione, cartella, privato))
                    QFile::remove(cartella + privato.nome);
                continue;
            }
            // The copy named before a commit that never came goes: a file that no entry records, or
            // one that its entry records under another spelling while it is still the copy marked
            // (a crash left it, and the entry was saved anew with its mark in another case). Its
            // identity alone cannot tell it: a package restored or an archive copied gives every
            // file a new one.
            const QString copia = cartella + privato.file.nome;
            const FileDiVoce registrato = NomeRegistrato(connessione, privato.file.nome);
            if (registrato.voce == 0 ||
                (registrato.nome != privato.file.nome &&
                 cartellaAllegati::IdentitaSegnata(cartella, privato) == QOFileSystem::IdentitaFile(copia)))
                QFile::remove(copia);
            QFile::remove(cartella + privato.nome);
        }
        transazione.commit();
    });
}

} // namespace salvataggioProtocollo
