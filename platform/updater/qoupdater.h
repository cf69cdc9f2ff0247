#pragma once

#include <QDate>
#include <QString>

// The online update component: fetches the update package of a product from the update source
// into the update folder of the data root, where the version check finds it.
//
// Settings of the program's registry key "Software\Tavolent\<NomeProgramma>":
// - `OrigineAggiornamenti`: "ftp://host[:port]/folder/", "ftps://host[:port]/folder/" (explicit
//   TLS, authorities in `CertificatiAggiornamenti`, a PEM file, else the system's) or a local
//   folder; empty: no online step.
// - `UtenteAggiornamenti` / `PasswordAggiornamenti`: FTP login (default anonymous).
// - `TimeoutAggiornamenti`: seconds an FTP operation may wait (default 20).
// - `ChiaveAggiornamenti`: the public key that signs packages (see firma.h).
// The source holds "<CodiceProdotto>.MSI" and its signature "<CodiceProdotto>.MSI.sig" (beta
// versions: "<CodiceProdotto>-BETA.MSI"); they are placed as "<NomeProgramma>.MSI" and
// "<NomeProgramma>.MSI.sig" in the update folder.
//
// The source is contacted only when a check is due: when `UltimaVerifica` ("dd/mm/yyyy") of
// UPDATE.INI in the update folder lies `FrequenzaVerifica` days (default 1) or more before Oggi,
// or is missing. `UltimaVerifica` becomes Oggi once the source has answered. The signature comes
// first: one equal to the placed one, which verifies, means nothing new. Otherwise the package is
// downloaded into a private folder, verified and placed only when it is newer than
// VersioneProgramma. Any failure, time-out or cancel places nothing and leaves no file behind;
// nothing is shown but the modal window "Verifica aggiornamenti in corso..." with "Annulla"
// while the source is contacted, and the offer of a newer package (below). Passwords are never
// shown or logged.
//
// The window's check box "Scarica file (aggiornamento manuale)" can be ticked from the moment the
// window shows. When a newer signed package has arrived, the window waits SecondiScelta seconds
// (less when the user presses "Prosegui", none when the box is ticked already) before it places the
// package; "Annulla" then places nothing. With the box ticked, the package and its signature go as
// "<NomeProgramma>.MSI" and "<NomeProgramma>.MSI.sig" into a folder the user chooses, not into the
// update folder, so nothing is installed; a package placed by an earlier check (the source's
// signature is the placed one) is saved there too while it is newer than the running version.
class QOUpdater
{
public:
    enum class Risultato {
        NonEseguito,       // Verifica() has not run
        NessunaOrigine,    // no source
        NessunaChiave,     // a source, but no key to trust its packages with
        NonDovuta,         // the last check is recent enough: the source was not contacted
        OrigineNonRaggiunta,
        NessunPacchetto,   // the source holds no package for the product
        GiaCollocato,      // the source's signature is the placed one
        FirmaNonValida,
        NonPiuRecente,
        Annullato,         // cancelled by the user, or no folder chosen for a manual download
        NonScritto,        // the update folder cannot be written
        Collocato,         // a newer package has been placed
        Scaricato,         // a newer package has been saved in the folder the user chose
    };

    // In the order the version check hands them over.
    QString NomeProgramma;        // "Pelvora"
    QString CodiceProdotto;       // "PelvoraZW"
    QString CartellaAggiornamenti; // the update folder, ending with "/"
    QString CartellaArchivi;      // the data root, ending with "/"
    QString VersioneProgramma;    // the running version as 12 digits
    bool Beta = false;
    // Seconds the window gives the user to choose before a newer package is placed.
    int SecondiScelta = 15;

    // Today, for the due date and `UltimaVerifica`.
    QDate Oggi = QDate::currentDate();

    // Runs the check; returns when it has finished (the user-interface thread processes events
    // meanwhile).
    void Verifica();
    // How the last Verifica() ended.
    Risultato Esito() const { return m_esito; }
    // The package saved by a manual download (Scaricato).
    QString FileScaricato() const { return m_fileScaricato; }

private:
    bool dovuta() const;

    Risultato m_esito = Risultato::NonEseguito;
    QString m_fileScaricato;
};
