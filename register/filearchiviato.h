#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A file being archived in the attachments folder: the constructor copies the source there under a
// unique temporary name (QOFileSystem::kModelloCopiaTemporanea), flushes it to the disk and reads it
// back, checking size and SHA-256 against the source; the copy gets the mode a new file gets under
// the user's umask. Rinomina gives the copy its final name, never replacing a file of that name; a
// copy never renamed is removed when the object goes, so a failed save leaves nothing. While the
// object lives it holds a lock on its copy, which tells PulisciTemporanei that the save is still
// running.
class FileArchiviato
{
public:
    // The cause of a failed copy, check or rename, in Italian, ready for the user.
    class Errore : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws Errore when the source cannot be read or the copy cannot be written or checked; the
    // partial copy is removed first.
    FileArchiviato(const QString& sorgente, const QString& cartella);
    ~FileArchiviato();
    FileArchiviato(const FileArchiviato&) = delete;
    FileArchiviato& operator=(const FileArchiviato&) = delete;

    // Renames the copy to `cartella` + `nome`. Throws Errore when that fails (a file or folder of
    // that name in the way); the copy is then removed when the object goes.
    void Rinomina(const QString& nome);

    const QString& Temporaneo() const { return m_temporaneo; }

    // Removes the temporary copies in `cartella` left by saves that ended without finishing (a
    // program killed, a machine switched off): those nobody holds a lock on, among `nomi`, the names
    // of the files of `cartella` that the caller has read. A copy whose lock cannot be tested (a
    // file system without locks) goes only when a day old.
    static void PulisciTemporanei(const QString& cartella, const QStringList& nomi);

private:
    void Copia(const QString& sorgente);
    void Rilascia() noexcept;

    QString m_cartella;
    QString m_temporaneo; // empty once renamed
    int m_blocco = -1;    // descriptor holding the lock on the copy
};

// Files that a window keeps in the temporary folder for a while; they are removed when it goes.
class FileTemporanei
{
public:
    FileTemporanei() = default;
    ~FileTemporanei();
    FileTemporanei(const FileTemporanei&) = delete;
    FileTemporanei& operator=(const FileTemporanei&) = delete;

    void Aggiungi(const QString& cFile) { m_file << cFile; }

private:
    QStringList m_file;
};
