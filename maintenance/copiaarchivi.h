#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The complete copy of the folder "ARCHIVI.QO" (the data of every program kept there) into a
// dated folder, and the reminder offered at every close of the main window.
namespace qoGestioneStringheProgrammi {

// The reminder: when the last complete copy (table CopiaArchiviQO of the support database) is
// as old as the period `Giorni` (30 when missing or empty; 0 or less: never), asks whether to copy
// now and, on SI, runs "CopiaArchiviQo" and answers true (the close is then cancelled). False when
// the updater has been started, the support folder is missing or empty, or its database will not open.
bool PromemoriaCopiaArchivi();

} // namespace qoGestioneStringheProgrammi

namespace copiaArchivi {

// The source of the copy: the data folder "<chosen>/ARCHIVI.QO/Pelvora/" without its last part,
// "<chosen>/ARCHIVI.QO" (no final "/").
QString CartellaOrigine(const QString& cartellaDati);
// "<destination>/Archivi.QO yyyy-mm-dd hhmm/".
QString CartellaCopia(const QString& destinazione, const QDateTime& momento);
// True when `destinazione` is `origine` or lies inside it.
bool DentroOrigine(const QString& origine, const QString& destinazione);
// Whole minutes from `inizio` to `fine`.
qint64 Minuti(const QDateTime& inizio, const QDateTime& fine);

// The one row of CopiaArchiviQO as the reminder and the copy window read it.
struct UltimaCopia {
    QDateTime inizio;  // invalid when never recorded
    QDateTime fine;
    int giorni = 30;
};
// Reads the row from the support database of folder 9 ("dbSupporto"); nullopt when the database
// or the table cannot be opened. A missing row reads as the default.
std::optional<UltimaCopia> LeggiUltimaCopia();
// Writes the row (made with `Giorni` 30 when missing); with `inizio` and `fine` valid also the
// times, to the minute. False when the database cannot be written.
bool ScriviUltimaCopia(const QDateTime& inizio, const QDateTime& fine);

// Copies a folder tree file by file, letting the window events run between files. Folders are
// made only when a file lands in them; links are left out and listed; existing files are replaced;
// files keep their modification times. A ".mdb" file that opens with the program's key is copied
// consistently through the database layer. `Annulla` (from an event handler) stops it at the next file.
class CopiaAlbero : public QObject
{
    Q_OBJECT
public:
    // True when every file was copied; otherwise Motivo() says why.
    bool Esegui(const QString& origine, const QString& destinazione);
    void Annulla() { m_annulla = true; }
    bool InCorso() const { return m_inCorso; }
    QString Motivo() const { return m_motivo; }
    QStringList Collegamenti() const { return m_collegamenti; }

signals:
    // The file being copied, counted from 1.
    void Avanzamento(int nFile, const QString& percorso);

private:
    bool CopiaFile(const QString& origine, const QString& destinazione);

    bool m_annulla = false;
    bool m_inCorso = false;
    QString m_motivo;
    QStringList m_collegamenti;
};

} // namespace copiaArchivi
