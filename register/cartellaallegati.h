#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

class FileArchiviato;

// The attachments folder as the writes of the register's entries use it: the look-up of a file
// name without regard to case, the files set aside and the marks of copies under private names, and
// the changes a transaction makes to the folder. Every operation on one entry costs the same
// whatever the number of files in the folder: names are tried directly, never searched for by
// reading the folder. Only LeggiCartella, as the register opens, reads the whole folder, and
// RisolviRileggendo for a recorded file missing under its entry's spelling.
//
// This program names a file of an entry only under the entry's stem as the archive stores it, and
// the archive tells marks apart without regard to case, so a name it gives is always spelled the
// same way. A file under another spelling comes from elsewhere (an archive copied from Windows):
// the look-up finds it through the names read at the last LeggiCartella of this process (or, in a
// process that never ran one, at its first look-up of such a name).
namespace cartellaAllegati {

// The name under which the file `nome` lies in `cartella`, as QOFileSystem::RisolviFile gives it;
// empty when there is none.
QString Risolvi(const QString& cartella, const QString& nome);

// As Risolvi, but a name not found under its exact spelling is looked for in a new reading of the
// folder, which Risolvi goes by from then on: for judging a recorded file gone, which must not rest
// on a reading older than a file put there meanwhile. It reads the folder only for a file missing
// under its entry's spelling.
QString RisolviRileggendo(const QString& cartella, const QString& nome);

// A file name of an entry (0: of none).
struct FileDiVoce
{
    std::int32_t voce = 0;
    QString nome;
};

// A private name of the folder, "~pelvora-<slot>-<entry>-<name><suffix>": a file that a transaction
// took from the name `file.nome` of its entry set aside under it (".del"), or the mark of a copy
// that took that name before its commit (".new", holding the copy's QOFileSystem::IdentitaFile).
// Each entry and name has a few slots, tried in turn, so that the private names of one name are
// found without reading the folder.
struct Privato
{
    QString nome;
    FileDiVoce file;
    bool segno = false;
};

// The files set aside from the name `nome` of entry nVoce.
std::vector<Privato> Accantonati(const QString& cartella, std::int32_t nVoce, const QString& nome);

// The identity that the mark `segno` holds; empty when it cannot be read.
QByteArray IdentitaSegnata(const QString& cartella, const Privato& segno);

// Reads the whole folder once, as the register opens: removes the copies of saves that never
// finished (FileArchiviato::PulisciTemporanei), learns the names for Risolvi anew and gives the
// private names it holds, for the caller to settle from the archive under its write lock. A private
// name may be gone by then: a transaction that held the lock meanwhile finished with it.
std::vector<Privato> LeggiCartella(const QString& cartella);

// What a transaction does to the attachments folder, done while it holds the write lock: copies
// given their final names and files set aside, so that no name changes hands outside the lock.
// Declared after the transaction, it undoes all of it before the rollback unless Concludi ran after
// the commit; Concludi deletes the files set aside and the marks of the copies.
class CambiCartella
{
public:
    explicit CambiCartella(const QString& cartella) : m_cartella(cartella) {}
    ~CambiCartella();
    CambiCartella(const CambiCartella&) = delete;
    CambiCartella& operator=(const CambiCartella&) = delete;

    // Gives `copia` the name `nome` of entry nId, which the archive did not record for any entry
    // before this transaction, marked as not committed. A file already under that name (in any case)
    // belongs to no entry (a crash left it before its commit): it is set aside. A file set aside
    // from that name of nId was set aside by a transaction that committed and was killed before
    // deleting it: it goes, so that no put-back can take it for the file that this copy becomes.
    void Assegna(FileArchiviato& copia, const QString& nome, std::int32_t nId);

    // Sets aside the file `nome` of entry nVoce (0: of none), found without regard to case; a
    // missing one is skipped.
    void Accantona(const QString& nome, std::int32_t nVoce);

    void Concludi();

private:
    QString m_cartella;
    QStringList m_finali, m_segni;
    std::vector<std::pair<QString, QString>> m_accantonati; // name, private name
};

} // namespace cartellaAllegati
