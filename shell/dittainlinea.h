#pragma once

#include <QString>

class QOMruList;
class QWidget;

// The archive in line: the one archive ("ditta") the user works on, by code and description.
// This module alone changes it: it sets it (code, folders 5 and 10, registry), checks and upgrades
// its database, opens the connection "dbProtocollo", runs the archive login, puts it first in the
// recently-used list, enables the archive menus, names it in the status bar, and closes it again.
namespace mDittaInLinea {

// Code of the archive in line (its folder's name); empty when no archive is in line.
extern QString Codice;
// Its description as the catalogue holds it; the login replaces it with the one stored in the
// archive; "NESSUN ARCHIVIO IN LINEA" after the archive in line has been set to none.
extern QString Descrizione;
// The current year in four digits while an archive is set, a single blank when none; kept in the
// registry and read by nothing.
extern QString Esercizio;
// A month value read from the registry and written back unchanged.
extern QString Mensilita;

// What the module needs of the main window; frmMain implements it and installs itself.
class FinestraMain
{
public:
    virtual ~FinestraMain() = default;
    // The window itself: owner of the login dialog, disabled while an archive opens.
    virtual QWidget* Finestra() = 0;
    // Enables (or disables) the commands of option group nOpzione (0: the archive commands).
    virtual void AttivaOpzione(int nOpzione, bool lAttiva) = 0;
    virtual QOMruList& MRUList() = 0;
    // Shows the recently-used list in the menu, marking its first entry.
    virtual void DisplayMRUList() = 0;
    // Drops the mark that DisplayMRUList gives the first entry (menu item "MRUList1").
    virtual void TogliSegnoMRU() = 0;
    // The status-bar panel "DITTA".
    virtual void PannelloDitta(const QString& cTesto) = 0;
    // The archive label etcSpazioInfo at the top of the window: its caption and tool tip.
    virtual void EtichettaArchivio(const QString& cCaption, const QString& cToolTip) = 0;
};

// Installs the main window (not owned; nullptr removes it). Without one, the steps that touch the
// main window are skipped.
void ImpostaFinestraMain(FinestraMain* finestra);
FinestraMain* finestraMain();

// An archive code: 1 to 10 characters, letters A-Z and digits only. Nothing else ever becomes a
// folder name.
bool CodiceValido(const QString& cCodice);

// Sets the archive in line without opening it: `cCodice` a code, "" for none, "---" for the last
// code kept in the registry. An invalid code sets none. Removes every minimized-window tile.
void ImpostaDittaInLinea(const QString& cCodice);

// Opens the archive whose code is in Codice: structure check, connection "dbProtocollo", in-use
// marker, session reset, login. Afterwards either the archive is in line with a user kind, or
// no archive is in line.
void ApriArchivio(bool bMessaggio, bool bAttesa, bool bMainAbilitato);

// Closes the archive in line: the connection, the in-use marker; with `bMenu` the archive
// commands; with `bAzzera` the archive is set to none and the status bar says so.
void ChiudiArchivio(bool bAzzera, bool bMenu);

// True when the archive database of Codice exists and its structure is up to date; with
// `bMessaggio` a missing one is reported. A missing archive leaves none in line. A restore's swap
// of the archive that was stopped halfway is finished first.
bool VerificaArchivio(bool bMessaggio);

// Closes the archive in line and opens the one of a recently-used entry ("CODICE - Descrizione").
// An entry without " - " or with an invalid code opens nothing.
void ApriArchivioDaMRU(const QString& cVoce);

// Sets and opens the archive `cCodice` with the description a list shows for it, as the
// catalogue window and the recently-used list do after closing the archive in line. An invalid
// code is reported as a missing archive and leaves none in line.
void ApriArchivioScelto(const QString& cCodice, const QString& cDescrizione);

// Builds the folder and database of a new archive (folder 4 + cSigla), which becomes folder 5.
// False when it could not be built.
bool CreaArchivio(const QString& cSigla);

// Shows the archive in line in the status bar and in the archive label of the main window.
void AggiornaBarraStato();

// The recently-used entry of the archive in line: code, " - ", description with every "&"
// doubled, cut to 30 characters.
QString VoceMRU();

// The connection key of the archive in line.
inline const QString kConnessione = QStringLiteral("dbProtocollo");

} // namespace mDittaInLinea
