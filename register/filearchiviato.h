#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A file being archived in the attachments folder: the constructor copies the source there under a
// unique temporary name ("~pelvora-XXXXXX.tmp"), flushes it to the disk and reads it back, checking
// size and SHA-256 against the source. Rinomina gives the copy its final name, replacing a file of
// that name; a copy never renamed is removed when the object goes, so a failed save leaves nothing.
class FileArchiviato
{
public:
    // The cause of a failed copy, check or rename, in Italian, ready for the user.
    class Errore : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws Errore when the source cannot be read or the copy cannot be written or checked.
    FileArchiviato(const QString& sorgente, const QString& cartella);
    ~FileArchiviato();
    FileArchiviato(const FileArchiviato&) = delete;
    FileArchiviato& operator=(const FileArchiviato&) = delete;

    // Renames the copy to `cartella` + `nome`. Throws Errore when that fails (a folder of that
    // name in the way); the copy is then removed when the object goes.
    void Rinomina(const QString& nome);

    const QString& Temporaneo() const { return m_temporaneo; }

private:
    QString m_cartella;
    QString m_temporaneo; // empty once renamed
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
