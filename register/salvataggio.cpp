#include "register/salvataggio.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/files/filesystem.h"
#include "register/filearchiviato.h"

#include <QFile>

#include <memory>

namespace salvataggioProtocollo {

namespace {

// A number that stays taken after this many fresh proposals ends the save.
constexpr int kTentativiNumero = 10;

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

// Rows holding the number with the mark; an older row's Null mark counts as the empty one.
bool NumeroPreso(db::Connection& connessione, long nNumero, const QString& cDuplicato)
{
    return !Scalare(connessione,
                    QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=? AND (Duplicato=? OR (Duplicato IS NULL AND ?=''))"),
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
    std::vector<std::unique_ptr<FileArchiviato>> copie;
    esito.causa = Esegui([&] {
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
        if (lNuova)
            for (const Allegato& allegato : scritta.allegati)
                connessione.execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Sequenza, Descrizione, "
                                                   "Estensione) VALUES (?, ?, ?, ?)"),
                                    {scritta.id, allegato.sequenza, allegato.descrizione, allegato.estensione});
        transazione.commit();
    });
    if (!esito.causa.isEmpty()) {
        esito.numeroRichiesto = 0;
        return esito;
    }
    esito.salvato = true;
    voce = scritta;
    const QString radice = RadiceNomeFile(voce.numero, voce.duplicato);
    for (std::size_t i = 0; i < copie.size(); ++i) {
        const int sequenza = voce.allegati[i].sequenza;
        const QString causa = Esegui([&] { copie[i]->Rinomina(radice + QStringLiteral("-%1").arg(sequenza)); });
        if (causa.isEmpty())
            continue;
        esito.allegatiNonArchiviati.push_back(sequenza);
        Esegui([&] {
            connessione.execute(
                QStringLiteral("UPDATE ProtocolloDettagli SET Estensione='' WHERE IDProtocollo=? AND Sequenza=?"),
                {voce.id, sequenza});
        });
    }
    return esito;
}

QString ArchiviaDocumento(db::Connection& connessione, std::int32_t nId, const QString& cFile, const QString& cEstensione,
                          const QString& cartella)
{
    return Esegui([&] {
        FileArchiviato copia(cFile, cartella);
        db::Transaction transazione(connessione);
        db::Recordset riga =
            db::Recordset::open(connessione, QStringLiteral("SELECT Numero, Duplicato FROM Protocollo WHERE ID=?"), {nId});
        if (riga.isEOF())
            Rifiuta(QStringLiteral("il protocollo è stato eliminato da un'altra postazione"));
        const QString radice = RadiceNomeFile(static_cast<long>(riga.value(0).toLongLong()), riga.value(1).toString());
        riga.close();
        connessione.execute(QStringLiteral("UPDATE Protocollo SET Estensione=? WHERE ID=?"), {cEstensione, nId});
        transazione.commit();
        // The row now names a document: a copy that cannot take its name is recorded as missing.
        try {
            copia.Rinomina(radice);
        } catch (const FileArchiviato::Errore&) {
            AzzeraEstensione(connessione, QStringLiteral("Protocollo"), nId);
            throw;
        }
    });
}

FileVoce LeggiFileVoce(db::Connection& connessione, std::int32_t nId)
{
    FileVoce file;
    db::Recordset riga =
        db::Recordset::open(connessione, QStringLiteral("SELECT Numero, Duplicato FROM Protocollo WHERE ID=?"), {nId});
    if (riga.isEOF())
        return file;
    file.trovata = true;
    file.radice = RadiceNomeFile(static_cast<long>(riga.value(0).toLongLong()), riga.value(1).toString());
    for (db::Recordset allegati = db::Recordset::open(
             connessione, QStringLiteral("SELECT Sequenza FROM ProtocolloDettagli WHERE IDProtocollo=?"), {nId});
         !allegati.isEOF(); allegati.moveNext())
        file.sequenze.push_back(allegati.value(0).toInt());
    return file;
}

QString Elimina(db::Connection& connessione, std::int32_t nId, const FileVoce& file, const QString& cartella)
{
    const QString causa = Esegui([&] {
        db::Transaction transazione(connessione);
        connessione.execute(QStringLiteral("DELETE * FROM Protocollo WHERE ID = ?"), {nId});
        transazione.commit();
    });
    if (!causa.isEmpty() || !file.trovata)
        return causa;
    QStringList nomi{file.radice};
    for (const int sequenza : file.sequenze)
        nomi << file.radice + QStringLiteral("-%1").arg(sequenza);
    for (const QString& nome : nomi) {
        const QString trovato = QOFileSystem::RisolviFile(cartella, nome);
        if (!trovato.isEmpty())
            QFile::remove(cartella + trovato);
    }
    return {};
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
