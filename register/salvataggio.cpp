#include "register/salvataggio.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/files/filesystem.h"
#include "register/filearchiviato.h"
#include "register/numeroprotocollo.h"

#include <QFile>
#include <QStringList>

#include <memory>

namespace salvataggioProtocollo {

namespace {

// A number that stays taken after this many fresh proposals ends the save.
constexpr int kTentativiNumero = 10;

// The stored condition for a mark; an older row's Null mark counts as the empty one.
const QString kDuplicatoUguale = QStringLiteral("(Duplicato=? OR (Duplicato IS NULL AND ?=''))");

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

// Claims the entry's number with a new row; a number taken meanwhile gives way to the highest plus
// one, without mark. The new row's id.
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
        if (tentativo == kTentativiNumero)
            Rifiuta(QStringLiteral("nessun numero di protocollo libero dopo %1 tentativi").arg(kTentativiNumero));
        if (numeroRichiesto == 0)
            numeroRichiesto = voce.numero;
        voce.duplicato = QStringLiteral("");
        voce.numero = ProssimoNumero(connessione);
    }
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
        Rifiuta(QStringLiteral("il protocollo è stato eliminato da un'altra postazione"));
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

// Refuses `nome` when it is the file name of an entry other than nId: its main document (number
// and mark) or one of its attachments (number, mark, "-" and sequence). Every way of reading the
// name as such is looked up.
void VerificaNomeLibero(db::Connection& connessione, const QString& nome, std::int32_t nId)
{
    // `sql` ends with the condition on the id.
    const auto verifica = [&](const QString& sql, QVariantList parametri) {
        parametri << nId;
        db::Recordset riga = db::Recordset::open(connessione, sql, parametri);
        if (!riga.isEOF())
            Rifiuta(QStringLiteral("il nome di file %1 è già usato dal protocollo %2")
                        .arg(nome, numeroProtocollo::NumeroProtocolloEsteso({}, {}, static_cast<long>(riga.value(0).toLongLong()),
                                                                             riga.value(1).toString(), {}, {})));
    };
    for (qsizetype cifre = 1; cifre <= nome.size() && nome.at(cifre - 1).isDigit(); ++cifre) {
        const qlonglong numero = Intero(QStringView(nome).left(cifre));
        if (numero < 0)
            continue;
        const QString resto = nome.mid(cifre);
        verifica(QStringLiteral("SELECT Numero, Duplicato FROM Protocollo WHERE Numero=? AND %1 AND ID<>?").arg(kDuplicatoUguale),
                 {numero, resto, resto});
        for (qsizetype trattino = resto.indexOf(QLatin1Char('-')); trattino >= 0;
             trattino = resto.indexOf(QLatin1Char('-'), trattino + 1)) {
            const qlonglong sequenza = Intero(QStringView(resto).mid(trattino + 1));
            const QString duplicato = resto.left(trattino);
            if (sequenza >= 0)
                verifica(QStringLiteral("SELECT Numero, Duplicato FROM Protocollo WHERE Numero=? AND %1 AND EXISTS (SELECT "
                                        "ID FROM ProtocolloDettagli WHERE IDProtocollo=Protocollo.ID AND Sequenza=?) "
                                        "AND ID<>?")
                             .arg(kDuplicatoUguale),
                         {numero, duplicato, duplicato, sequenza});
        }
    }
}

// The final names given inside a transaction: declared after the transaction, it removes them
// before the rollback unless the commit went through.
class NomiFinali
{
public:
    explicit NomiFinali(const QString& cartella) : m_cartella(cartella) {}
    ~NomiFinali()
    {
        for (const QString& nome : m_nomi)
            QFile::remove(m_cartella + nome);
    }
    NomiFinali(const NomiFinali&) = delete;
    NomiFinali& operator=(const NomiFinali&) = delete;

    // Gives `copia` the name `nome` of entry nId; a file of that name that belongs to no entry (one
    // a crash left before its commit) is replaced.
    void Assegna(db::Connection& connessione, FileArchiviato& copia, const QString& nome, std::int32_t nId)
    {
        VerificaNomeLibero(connessione, nome, nId);
        copia.Rinomina(nome);
        m_nomi << nome;
    }
    void Mantieni() { m_nomi.clear(); }

private:
    QString m_cartella;
    QStringList m_nomi;
};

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
        Rifiuta(QStringLiteral("il protocollo è stato eliminato da un'altra postazione"));
    const QString nome = scrivi(voce.radice);
    NomiFinali finali(cartella);
    finali.Assegna(connessione, copia, nome, nId);
    transazione.commit();
    finali.Mantieni();
}

QStringList NomiFile(const FileVoce& file)
{
    QStringList nomi{file.radice};
    for (const int sequenza : file.sequenze)
        nomi << file.radice + QStringLiteral("-%1").arg(sequenza);
    return nomi;
}

// Deletes the files `nomi` of the folder, found without regard to case; missing ones are skipped.
void RimuoviFile(const QString& cartella, const QStringList& nomi)
{
    for (const QString& nome : nomi) {
        const QString trovato = QOFileSystem::RisolviFile(cartella, nome);
        if (!trovato.isEmpty())
            QFile::remove(cartella + trovato);
    }
}

// Runs `passi`, a transaction that fills the outcome and the names of the files to delete once it
// has committed, and then deletes those files.
template <typename Passi>
Rimozione Rimuovi(const QString& cartella, Passi&& passi)
{
    Rimozione esito;
    QStringList nomi;
    esito.causa = Esegui([&] { passi(esito, nomi); });
    if (esito.causa.isEmpty())
        RimuoviFile(cartella, nomi);
    return esito;
}

} // namespace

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
        db::Transaction transazione(connessione);
        if (lNuova)
            scritta.id = ReclamaNumero(connessione, scritta, esito.numeroRichiesto);
        ScriviCampi(connessione, scritta);
        ScriviCollegamenti(connessione, QStringLiteral("ChiaviLink"), QStringLiteral("IDChiave"), scritta.id, scritta.chiavi);
        ScriviCollegamenti(connessione, QStringLiteral("NominativiLink"), QStringLiteral("IDNominativo"), scritta.id,
                           scritta.nominativi);
        NomiFinali finali(cartella);
        if (lNuova) {
            const QString radice = RadiceNomeFile(scritta.numero, scritta.duplicato);
            VerificaNomeLibero(connessione, radice, scritta.id); // the name of the main document to come
            for (std::size_t i = 0; i < copie.size(); ++i) {
                const Allegato& allegato = scritta.allegati[i];
                connessione.execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Descrizione, "
                                                   "Estensione) VALUES (?, ?, ?, ?)"),
                                    {scritta.id, allegato.sequenza, allegato.descrizione, allegato.estensione});
                finali.Assegna(connessione, *copie[i], radice + QStringLiteral("-%1").arg(allegato.sequenza), scritta.id);
            }
        }
        transazione.commit();
        finali.Mantieni();
    });
    if (!esito.causa.isEmpty()) {
        esito.numeroRichiesto = 0;
        return esito;
    }
    esito.salvato = true;
    voce = scritta;
    return esito;
}

QString ArchiviaDocumento(db::Connection& connessione, std::int32_t nId, const QString& cFile, const QString& cEstensione,
                          const QString& cartella)
{
    return Esegui([&] {
        Archivia(connessione, nId, cFile, cartella, [&](const QString& radice) {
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
    return Rimuovi(cartella, [&](Rimozione& esito, QStringList& nomi) {
        db::Transaction transazione(connessione);
        const FileVoce file = LeggiFileVoce(connessione, nId);
        esito.radice = file.radice;
        esito.rimossa = connessione.execute(QStringLiteral("DELETE * FROM Protocollo WHERE ID = ?"), {nId}) == 1;
        transazione.commit();
        if (esito.rimossa)
            nomi = NomiFile(file);
    });
}

Rimozione EliminaDocumento(db::Connection& connessione, std::int32_t nId, const QString& cartella)
{
    return Rimuovi(cartella, [&](Rimozione& esito, QStringList& nomi) {
        db::Transaction transazione(connessione);
        db::Recordset riga = db::Recordset::open(
            connessione, QStringLiteral("SELECT Numero, Duplicato, Estensione FROM Protocollo WHERE ID=?"), {nId});
        if (riga.isEOF())
            Rifiuta(QStringLiteral("il protocollo è stato eliminato da un'altra postazione"));
        esito.radice = Radice(riga);
        esito.rimossa = !riga.value(2).toString().isEmpty();
        riga.close();
        connessione.execute(QStringLiteral("UPDATE Protocollo SET Estensione='' WHERE ID=?"), {nId});
        transazione.commit();
        if (esito.rimossa)
            nomi << esito.radice;
    });
}

Rimozione EliminaAllegato(db::Connection& connessione, std::int32_t nIdAllegato, const QString& cartella)
{
    return Rimuovi(cartella, [&](Rimozione& esito, QStringList& nomi) {
        db::Transaction transazione(connessione);
        db::Recordset riga = db::Recordset::open(connessione,
                                                 QStringLiteral("SELECT Protocollo.Numero, Protocollo.Duplicato, "
                                                                "ProtocolloDettagli.Sequenza FROM ProtocolloDettagli INNER "
                                                                "JOIN Protocollo ON Protocollo.ID=ProtocolloDettagli.IDProtocollo "
                                                                "WHERE ProtocolloDettagli.ID=?"),
                                                 {nIdAllegato});
        if (riga.isEOF())
            return; // deleted elsewhere, with its entry or alone
        esito.radice = Radice(riga);
        const QString nome = esito.radice + QStringLiteral("-%1").arg(riga.value(2).toInt());
        riga.close();
        esito.rimossa =
            connessione.execute(QStringLiteral("DELETE * FROM ProtocolloDettagli WHERE ID=?"), {nIdAllegato}) == 1;
        transazione.commit();
        if (esito.rimossa)
            nomi << nome;
    });
}

bool AzzeraEstensione(db::Connection& connessione, const QString& cTabella, std::int32_t nId)
{
    return Esegui([&] {
               db::Transaction transazione(connessione);
               connessione.execute(QStringLiteral("UPDATE %1 SET Estensione='' WHERE ID=?").arg(cTabella), {nId});
               transazione.commit();
           })
        .isEmpty();
}

} // namespace salvataggioProtocollo
