#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace db {
class Connection;
}

// The writes of a register entry, free of any window: the save of an entry with its links and the
// attachments collected while it was new, the storing of its main document, its deletion. The
// register window feeds them with its card's values; any program holding a connection to the
// archive can run them. Every database step runs in a transaction that takes the write lock at once;
// files are copied and checked before it and given their final names inside it, so that a file is
// named only while the archive is locked; files are deleted only for rows that the deleting
// transaction itself removed, after its commit.
namespace salvataggioProtocollo {

// The stem of an entry's files: the number followed at once by the mark, trimmed ("12", "12A").
QString RadiceNomeFile(long nNumero, const QString& cDuplicato);

// A search-key or recipient link of the card: the linked row's id and the link row's id (0: added
// on the card, the save fills it in).
struct Collegamento
{
    std::int64_t id = 0;
    std::int64_t idLink = 0;
};

// An attachment collected on a new entry: its sequence, description, extension with its dot and the
// full path of its source file.
struct Allegato
{
    int sequenza = 0;
    QString descrizione;
    QString estensione;
    QString fileSorgente;
};

// The values of the card. A correspondent or classification without value keeps the stored id
// (0 on a new entry); a document date without value is stored as Null.
struct Voce
{
    std::int32_t id = 0; // 0: a new entry
    long numero = 0;
    QString duplicato;
    QDate data;
    QVariant idIndirizzo;
    QDate dataDocumento;
    QString oggetto;
    QVariant idClassificazione;
    QString note;
    bool entrata = true;
    bool riservato = false;
    std::vector<Collegamento> chiavi, nominativi;
    std::vector<Allegato> allegati; // only a new entry stores them
};

// The outcome of Salva. On success `voce` holds the stored id, number and mark and the ids of its new
// link rows. `numeroRichiesto` is set when the number the card proposed had been taken meanwhile.
struct Esito
{
    bool salvato = false;
    QString causa; // why the save failed
    long numeroRichiesto = 0;
};

// Saves the entry; `cartella` is the attachments folder (ending with "/"). A new entry must have a
// number of at least 1 and a mark that numeroProtocollo::SiglaValida accepts, and none of its file
// names may belong to another entry. The attachments' files take their final names before the
// commit and lose them when it fails. A failure leaves the archive, the folder and `voce` as they
// were.
Esito Salva(db::Connection& connessione, Voce& voce, const QString& cartella);

// Stores `cFile` as the main document of entry `nId` with extension `cEstensione`: copied and checked
// first, then, in one transaction, given the name of the entry's stem and recorded. The empty text
// on success, else the cause; on a failure nothing is recorded and no copy is left.
QString ArchiviaDocumento(db::Connection& connessione, std::int32_t nId, const QString& cFile,
                          const QString& cEstensione, const QString& cartella);

// Stores `cFile` as a new attachment of the stored entry `nId`, under the entry's next sequence as
// the archive has it now, in the same way as ArchiviaDocumento. `causa` is empty on success.
struct AllegatoArchiviato
{
    QString causa;
    std::int32_t id = 0; // the new ProtocolloDettagli row
    int sequenza = 0;
};
AllegatoArchiviato ArchiviaAllegato(db::Connection& connessione, std::int32_t nId, const QString& cFile,
                                    const QString& cEstensione, const QString& cDescrizione, const QString& cartella);

// The files of an entry: its stem and the sequences of its attachments. `trovata` is false when the
// row does not exist.
struct FileVoce
{
    bool trovata = false;
    QString radice;
    std::vector<int> sequenze;
};
FileVoce LeggiFileVoce(db::Connection& connessione, std::int32_t nId);

// The outcome of a deletion: `causa` is empty unless it failed (nothing was then deleted);
// `rimossa` tells that this deletion removed what it was asked to (a row or a recorded document
// already gone elsewhere is not); `radice` is the stem of the entry it touched.
struct Rimozione
{
    QString causa;
    bool rimossa = false;
    QString radice;
};

// Deletes the entry row (its links and attachment rows go with it) in one transaction that also
// reads its files; only when this transaction removed the row, and only after its commit, its files
// in `cartella` are deleted.
Rimozione Elimina(db::Connection& connessione, std::int32_t nId, const QString& cartella);

// Empties the recorded extension of entry `nId` and, when it recorded a document, deletes that file
// after the commit. A row no longer there is a failure.
Rimozione EliminaDocumento(db::Connection& connessione, std::int32_t nId, const QString& cartella);

// Deletes the attachment row `nIdAllegato` and then, when this transaction removed it, its file.
Rimozione EliminaAllegato(db::Connection& connessione, std::int32_t nIdAllegato, const QString& cartella);

// Empties the recorded extension of row `nId` of `cTabella` ("Protocollo": the entry's main
// document, "ProtocolloDettagli": an attachment), in a transaction; false when the write failed.
bool AzzeraEstensione(db::Connection& connessione, const QString& cTabella, std::int32_t nId);

} // namespace salvataggioProtocollo
