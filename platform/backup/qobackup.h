#pragma once

#include "platform/backup/package_chooser.h"

#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

class QWidget;

// A failure of a QOBackup call; what() says what went wrong, in Italian.
class QOBackupError : public std::runtime_error
{
public:
    explicit QOBackupError(const std::string& what, int erroreScrittura = 0)
        : std::runtime_error(what), m_erroreScrittura(erroreScrittura)
    {
    }

    // The system error (errno) of a write in the package's folder that failed; 0 when the failure
    // was another (a file to add that cannot be read, a package that does not read back whole).
    int ErroreScrittura() const { return m_erroreScrittura; }

private:
    int m_erroreScrittura = 0;
};

// The backup, restore and support-package engine. A package is the zip file
// "<Cartella>/<Programma>.QOB": every added file lies at its top level under its own name, with
// the description it was added under as the entry's comment, and the engine's settings travel
// in the archive's comment (a JSON object), so QOZip reads every package.
class QOBackup
{
public:
    QString Programma;
    QString DescrizioneProgramma;
    QString Titolo;
    QString Versione;
    QString Cartella;   // where CreaPacchetto writes the package and Ripristina the restored files
    QString Commento;
    QWidget* FinestraPadre = nullptr; // owner of the restore dialogs
    int Modalita = 0;   // recorded in the package; 0 is the only mode there is

    // Adds, when the package is made, the file at `percorso`, or every file of its folder that
    // matches its last part as a Windows wildcard pattern (see matchesWindowsWildcard).
    void AggiungiFile(const QString& percorso, const QString& descrizione);

    // Writes the package with every added file. The package is written under a temporary name
    // in its folder, read back (every entry whole), flushed to disk and only then renamed over the
    // previous package, the folder being flushed after the rename; a failed run leaves the previous
    // package untouched and no partial file behind. While it writes, the run holds a lock on a file
    // of its own beside the package, so that the temporary files of a run that was killed go at the
    // next CreaPacchetto into the folder, and those of a run still going on in another process stay.
    // Throws QOBackupError when nothing was added or the patterns match no file, a named file is
    // missing, two different files would share a name in the package, a file cannot be read, or
    // the package cannot be written (ErroreScrittura tells why) or does not read back whole.
    void CreaPacchetto();

    // Asks for a package and for what to take from it, then writes the chosen entries flat into
    // Cartella (created when missing) under their own names, replacing files there. Gives false
    // when the user cancelled, having written nothing. Throws QOBackupError when the package
    // cannot be read or an entry cannot be written; entries whose names are not plain file names
    // are never written.
    bool Ripristina();

    // The package file: Cartella, one "/", Programma and ".QOB".
    QString Pacchetto() const;

    // Replaces the restore questions for the whole program; an empty pointer brings the dialogs
    // back. Meant for tests.
    static void ImpostaScelta(std::shared_ptr<platform::PackageChooser> scelta);

private:
    struct Aggiunta {
        QString percorso;
        QString descrizione;
    };
    QList<Aggiunta> m_aggiunte;
};
