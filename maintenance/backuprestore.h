#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace sostituzioneArchivio {
class Possesso;
}

// Backup of archives into a package of the packing engine (QOBackup) and restore from one. Every
// file of an archive is staged flat under "{ARCHIVIO}{<key>}..." in a temporary folder, where
// <key> is the archive code (1 to 10 characters A-Z and 0-9): "{ARCHIVIO}{<key>}{DESCRIZIONE}"
// holds the description (cp1252, one line ending in CR LF), "{ARCHIVIO}{<key>}<name>.mdb" a
// database file and "{ARCHIVIO}{<key>}{ALLEGATI}<name>" an attachment. The package is
// "<destination>/Pelvora.QOB". User-interface thread only.
namespace mBackupRestore {

// One archive to copy: its catalogue code and description.
struct ArchivioDaCopiare {
    QString Codice;
    QString Descrizione;
};

// Answers of CompattaOCopiaFile.
inline constexpr int kCopiato = 1, kInterrompi = 3, kIgnora = 5;

// Stages the archives, in the order given, and writes the package "<cDestinazione>/Pelvora.QOB"
// with the title and the comment (its line ends become "; "). An archive whose database cannot be
// copied is asked about (Interrompi / Riprova / Ignora); Ignora leaves it out, and a package that
// left something out says so after it is written. When no archive is left to copy, no package is
// written and a message says so. True when the package was written; false otherwise, after
// "Copia di sicurezza interrotta!" on Interrompi, on any error and for a code that is not a key. A
// previous package is replaced only by a whole new one. An archive is staged only while no restore
// owns it (see core/sostituzionearchivio.h); while one does, the same question is asked with that
// cause. Each archive is staged as one state of it: its database and the files of its attachments
// folder as they stood at one moment under the archive's write lock, which the backup holds only
// to copy the database file and the attachments that changed since it copied them all; while
// another workstation keeps that lock beyond the wait of a save, the question names that cause.
// Every question about a file names it and the cause of its failure. The temporary copies of
// documents that another workstation is storing are left out: they are no part of the archive yet.
// The work files of the backup go with it, and those of a backup stopped by a kill at the next
// backup or at the program's next start.
// `proprietario` (may be nullptr) owns the engine's dialogs. The caller closes the archive in line
// first when it is among the archives.
bool EseguiCopiaSicurezza(const QString& cTitolo, const QString& cDestinazione, const QString& cCommento,
    const QList<ArchivioDaCopiare>& archivi, QWidget* proprietario);

// Copies one file for a backup: a database ("Archivio") through a consistent copy with the
// program's key, an attachment ("Allegati") byte for byte. On failure asks, naming `cCodice`, the
// file and the cause (the temporary folder full, access denied...): kInterrompi, kIgnora, or
// Riprova which tries again. `cDestinazione` is replaced.
int CompattaOCopiaFile(const QString& cTipo, const QString& cCodice, const QString& cOrigine,
    const QString& cDestinazione);

// The restore command: closes the archive in line, lets the engine ask for a package, rebuilds
// every archive found in it and swaps it into place, then opens the archive in line again. A
// rebuilt archive is refused, with a message, unless its archive database is there and every
// database of it opens whole with this installation's key and has the structure the program
// declares for it. Each archive is rebuilt, checked and swapped while the restore owns it; while
// another workstation has it in line, restores or backs it up, the restore asks (Interrompi /
// Riprova / Ignora) with that cause, and Ignora leaves the archive as it is.
// Stops with "Ripristino copie interrotto!" on an error or Interrompi.
void EseguiRipristino();

// Swaps the rebuilt folder "__<cCodice>" of the archives folder into place (the old folder kept
// as "<cCodice>.BAK", see core/sostituzionearchivio.h) and writes the archive's catalogue row, under
// `possesso`, the hold the restore took on the archive before its rebuild. True when done or when
// the user, asked with the cause of a failed swap, chose Ignora; false on Interrompi.
bool InstallaArchivioRipristinato(const QString& cCodice, const QString& cDescrizione,
    sostituzioneArchivio::Possesso& possesso);

// For tests only: `punto` is called, for a backup of archive <code>, with "documenti <code>" once
// its attachments are copied ahead and before it takes the archive's state, with "stato <code>"
// while it takes that state under the archive's write lock (the database copied, the attachments
// not yet aligned), and with "copia <code>" once the state is taken and before its database is
// compacted into the staging; for a restore, with "ripristino <code>" once it owns an archive, before
// its rebuild. Nothing is called unless set; an empty function takes it away.
void ImpostaPuntoDiProva(std::function<void(const QString& punto)> punto);

} // namespace mBackupRestore
