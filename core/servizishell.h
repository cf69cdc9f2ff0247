#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QOHelpViewer;
class QWidget;

// What core and the task panel need of the application shell, which sits above them: the shell
// fills these in at start (ImpostaServiziShell with its own ServiziShell, RegistraElenco for each
// pick-list launcher); tests put fakes in their place.
namespace shell {

class ServiziShell
{
public:
    virtual ~ServiziShell() = default;

    // The command dispatcher: runs the main-menu command of the key as a menu item would. The
    // second value is passed by some callers and not read.
    virtual void EseguiOpzione(const QString& chiave, std::uint8_t valore = 0) = 0;

    // The 8-digit code of the main-menu item that carries the command key (its last three digits
    // are the command's position in the rights string); 0 when no item carries it.
    virtual long CodiceVoceMenu(const QString& chiave) const = 0;

    // Builds or upgrades the catalogue database and opens it as "dbCatalogoProtocolli"; closes it.
    virtual void ApriCatalogo() = 0;
    virtual void ChiudiCatalogo() = 0;

    // Reads the data folder from the registry (storing `nuovoPercorso` there first when given) and
    // fills the folder table from it.
    virtual void LeggiPercorsoArchivi(const QString& nuovoPercorso = {}) = 0;

    // The main window: owner of every working window and parent of the controls that are added
    // to it at run time (found and removed again by object name); nullptr while it is not loaded.
    virtual QWidget* FinestraPrincipale() const = 0;

    // The status bar's "ACCESSO" panel, and the status bar's height in twips.
    virtual void PannelloAccesso(const QString& testo, bool visibile) = 0;
    virtual int AltezzaBarraStato() const = 0;

    // The program's one help viewer, attached to the help pages at start.
    virtual QOHelpViewer& Guida() = 0;
};

// The shell's services. Throws std::logic_error when nobody has filled them in.
ServiziShell& servizi();

// Puts the shell's services in place (nullptr removes them). The object stays the caller's.
void ImpostaServiziShell(ServiziShell* servizi);

// Pick-list launchers of the main window, called by name ("ElencoIndirizzi", ...) with the field's
// code and description controls. Names compare without regard to case.
using LanciatoreElenco = std::function<void(QWidget* objCodice, QWidget* objDescrizione)>;
void RegistraElenco(const QString& nome, LanciatoreElenco lanciatore);
// False when no launcher has that name.
bool ApriElenco(const QString& nome, QWidget* objCodice, QWidget* objDescrizione);
// Forgets every launcher.
void AzzeraElenchi();

} // namespace shell
