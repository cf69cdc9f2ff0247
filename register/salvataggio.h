#pragma once

#include "core/tabelle.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

namespace db {
class Connection;
class Recordset;
}

// The writes of a register entry, free of any window: the save of an entry with its links and the
// attachments collected while it was new, the storing of its main document, its deletion. The
// register window feeds them with its card's values; any program holding a connection to the
// archive can run them. Every database step runs in a transaction that takes the write lock at once;
// files are copied and checked before it, and every name of the attachments folder is given or
// taken only inside it, while the archive is locked: a file already under a name being given is
// set aside, never replaced, and put back when the transaction fails (cartellaAllegati). An operation
// on one entry costs the same whatever the number of files in the folder.
namespace salvataggioProtocollo {

// The stem of an entry's files: the number followed at once by the mark, trimmed ("12", "12A").
QString RadiceNomeFile(long nNumero, const QString& cDuplicato);

// A search-key or recipient link of the card: the linked row's id and the link row's id (0: added
// on the card, the save fills it in).
struct Collegamento
{
    std::int64_t id = 0;
    std::int64_t idLink = 0;
    auto operator<=>(const Collegamento&) const = default;
};

// A stored entry as a card loaded it: the stored values of the columns that the save writes, and
// its search-key and recipient links, in any order.
struct Caricata
{
    qoGestioneTabelle::RigaCaricata riga;
    std::vector<Collegamento> chiavi, nominativi;
};

// What Caricata::riga holds: the columns that the save writes, read from the current row of `riga`
// (a recordset on the entry's row that reads them).
qoGestioneTabelle::RigaCaricata LeggiRiga(const db::Recordset& riga);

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
    // The number is the card's proposal, as the card gave it: when another workstation took it
    // meanwhile it gives way to the next free one. A number the user chose is never changed.
    bool numeroProposto = false;
    std::vector<Collegamento> chiavi, nominativi;
    std::vector<Allegato> allegati; // only a new entry stores them
    // A stored entry as the card loaded it, which the save writes over only while the archive still
    // holds the entry so; after a save, the entry as stored by it.
    Caricata caricata;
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
// names may belong to another entry; a number and mark taken by the time the save holds the write
// lock, unless `voce.numeroProposto`, fail it with numeroProtocollo::kNumeroDuplicato. A stored
// entry that another workstation changed after the card loaded it (`voce.caricata`) is not
// written: the cause is qoGestioneTabelle::kRigaCambiata.
// The attachments' files take their final names before the commit and lose them when it fails. A
// failure leaves the archive, the folder and `voce` as they were.
Esito Salva(db::Connection& connessione, Voce& voce, const QString& cartella);

// For tests only: `punto` is called by Salva once the files are copied, right before its
// transaction takes the write lock. Nothing is called unless set; an empty function takes it away.
void ImpostaPuntoDiProva(std::function<void()> punto);

// Why a document was left as another workstation made it meanwhile.
inline constexpr const char* kDocumentoGiaArchiviato =
    "nel frattempo un'altra postazione ha archiviato un documento per questo protocollo, che è stato mantenuto";
inline constexpr const char* kDocumentoGiaEliminato = "il documento è già stato eliminato da un'altra postazione";
inline constexpr const char* kDocumentoCambiato =
    "nel frattempo un'altra postazione ha sostituito il documento di questo protocollo, che è stato mantenuto";

// Stores `cFile` as the main document of entry `nId`, which has none, with extension `cEstensione`:
// copied and checked first, then, in one transaction, given the name of the entry's stem and
// recorded. An entry that records a document by then (another workstation stored one) keeps it:
// the cause is kDocumentoGiaArchiviato. The empty text on success, else the cause; on a failure
// nothing is recorded, no copy is left and the folder is as it was.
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

// The deletions below set the files they remove aside under private names inside their
// transaction, while it holds the write lock, and delete them after the commit (a rollback puts
// them back), so that a name freed by a deletion is never taken from a file that another
// workstation stores there afterwards. What one killed after its commit leaves set aside goes at
// the cleanup, or when a store gives the name again.

// Deletes the entry row (its links and attachment rows go with it) in one transaction that also
// reads its files; only when this transaction removed the row, its files in `cartella` are deleted.
Rimozione Elimina(db::Connection& connessione, std::int32_t nId, const QString& cartella);

// The main document of an entry as a card saw it when it loaded the entry: the recorded extension
// and the identity of its file (QOFileSystem::IdentitaFile).
struct DocumentoVisto
{
    QString estensione;
    QByteArray identita;
};

// Empties the recorded extension of entry `nId` and deletes its document, when the entry records
// the document `visto`. A row no longer there, a document already deleted (kDocumentoGiaEliminato)
// or replaced meanwhile (kDocumentoCambiato) is a failure that touches nothing.
Rimozione EliminaDocumento(db::Connection& connessione, std::int32_t nId, const DocumentoVisto& visto,
                           const QString& cartella);

// Deletes the attachment row `nIdAllegato` and, when this transaction removed it, its file.
Rimozione EliminaAllegato(db::Connection& connessione, std::int32_t nIdAllegato, const QString& cartella);

// Empty the recorded extension of entry nId (its main document) or of attachment row nIdAllegato,
// in a transaction, when its file is missing from `cartella` as it stands under the write lock: a
// file that another workstation was setting aside and then put back stays recorded. True when the
// extension was emptied.
bool AzzeraDocumentoMancante(db::Connection& connessione, std::int32_t nId, const QString& cartella);
bool AzzeraAllegatoMancante(db::Connection& connessione, std::int32_t nIdAllegato, const QString& cartella);

// Tidies the attachments folder when the register opens, the one operation that reads the whole
// folder (cartellaAllegati::LeggiCartella): removes the copies of saves that never finished
// (FileArchiviato::PulisciTemporanei); settles the files that a program killed in the middle of a
// save or a deletion left set aside: each goes back to its name while its entry records it, as the
// archive stands, and is deleted otherwise; and deletes the copies that took their final names
// before a commit that never came, whatever became of their identity since (a restored package
// or a copied archive included), never a file that an entry records. Never throws; a busy archive
// leaves them for the next time.
void PulisciCartella(db::Connection& connessione, const QString& cartella);

} // namespace salvataggioProtocollo
