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
// files are copied and checked before it, and given their final names only after its commit.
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
// `allegatiNonArchiviati` lists the sequences whose file could not take its final name (their
// Estensione was emptied).
struct Esito
{
    bool salvato = false;
    QString causa; // why the save failed
    long numeroRichiesto = 0;
    std::vector<int> allegatiNonArchiviati;
};

// Saves the entry; `cartella` is the attachments folder (ending with "/"). A failure leaves the
// archive, the folder and `voce` as they were.
Esito Salva(db::Connection& connessione, Voce& voce, const QString& cartella);

// Stores `cFile` as the main document of entry `nId` with extension `cEstensione`: copied and checked
// first, the extension recorded in a transaction, then the copy named by the entry's stem. The empty
// text on success, else the cause; on a failure nothing is recorded and no copy is left.
QString ArchiviaDocumento(db::Connection& connessione, std::int32_t nId, const QString& cFile,
                          const QString& cEstensione, const QString& cartella);

// The files of an entry, read before it is deleted: its stem and the sequences of its attachments.
// `trovata` is false when the row does not exist.
struct FileVoce
{
    bool trovata = false;
    QString radice;
    std::vector<int> sequenze;
};
FileVoce LeggiFileVoce(db::Connection& connessione, std::int32_t nId);

// Deletes the entry row (its links and attachment rows go with it) in one transaction, then, only
// after the commit, the files of `file` in `cartella`. The empty text on success, else the cause,
// with nothing deleted.
QString Elimina(db::Connection& connessione, std::int32_t nId, const FileVoce& file, const QString& cartella);

// Empties the recorded extension of row `nId` of `cTabella` ("Protocollo": the entry's main
// document, "ProtocolloDettagli": an attachment), in a transaction; false when the write failed.
bool AzzeraEstensione(db::Connection& connessione, const QString& cTabella, std::int32_t nId);

} // namespace salvataggioProtocollo
