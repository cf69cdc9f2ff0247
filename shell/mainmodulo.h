#pragma once

#include "framework/elencoricerca.h"

#include <QString>
#include <QStringList>

#include <functional>

class QOUserAccounts;
class QWidget;

// The program's main module: its folders and flags, the registry of windows by name that every
// folder fills at start, and the hooks through which the shell calls the folders above it.
namespace MainModulo {

// The program folder (menu pages, help, packed archive, demo package), ending with "/".
QString CartellaProgramma();
void ImpostaCartellaProgramma(const QString& cartella);

// Development mode: "BETA4.QO" lies in the program folder (read when the main window loads).
extern bool lSviluppo;
// Set when an exit has started; the login loop and the start-up stop on it.
extern bool lChiusura;
// Set by the update notice when the user confirmed it.
extern bool lAggiorna;

// Windows by name ("frmApri", "frmProtocollo800", ...). Each folder registers its windows in its
// own registration function, which the executable calls once at start. A later registration of
// the same name (compared without regard to case) replaces the earlier one.
void RegistraFinestra(const QString& cNome, elencoRicerca::Fabbrica fabbrica);
bool FinestraRegistrata(const QString& cNome);
// The names of the registered windows, as they were registered, in alphabetical order.
QStringList FinestreRegistrate();
// A new instance, owned by the caller; nullptr when the name is not registered.
QWidget* CreaFinestra(const QString& cNome);
// The default instance of the window: made (hidden) when missing, nullptr when unregistered. It
// stays the registry's until it is destroyed (a closed default instance deletes itself).
QWidget* IstanzaPredefinita(const QString& cNome);
// Shows the default instance modeless, raised and activated when it is already open; a closed
// default instance is deleted, so the next call makes a fresh one. False when unregistered.
bool MostraFinestra(const QString& cNome);
// Forgets every registration and deletes the default windows made from them that are still there
// (tests).
void AzzeraFinestre();

// What the shell asks of the folders above it. An empty slot means that the folder has not been
// built or registered: the callers treat it as the comment of each slot says.
struct TabellaAgganci {
    // Update check (program, data root, product-line suffix, beta). True: the updater has been
    // started and the program must end at once. Empty: false.
    std::function<bool(const QString& cProgramma, QString& cPercorso, const QString& cSuffisso, bool bBeta)>
        VerificaAggiornamento;
    // Makes the next update check due.
    std::function<void()> ForzaVerifica;
    // Warning about the maker's outdated class library, at the end of every archive opening that
    // reached the archive login.
    std::function<void()> VerificaLibreriaObsoleta;
    // Start-up: the update-news window has something to show. Empty: false.
    std::function<bool()> NovitaDaMostrare;
    // Complete-copy reminder at exit: true cancels the close of the main window. Empty: false.
    std::function<bool()> PromemoriaCopiaArchivi;
    // Restore of archive copies ("RipristinoCopia"). Empty: the command is not available.
    std::function<void()> EseguiRipristino;
    // Start-up: the support window checks the server for replies.
    std::function<void()> VerificaRisposteMsg;
    // The data-folder dialog and what follows it; lAvvio true at start-up, false from the command
    // "ConfigurazioneRete". Empty: the command is not available.
    std::function<void(bool lAvvio)> LocalizzaArchivi;
};
TabellaAgganci& Agganci();

// Builds or upgrades the catalogue database, then opens it as "dbCatalogoProtocolli" (folder-table
// entry 11, "CatalogoProtocolli", daily compaction). Reports nothing; the callers go on either way.
void ApriCatalogo();
// Closes "dbCatalogoProtocolli", without compaction, when it is open.
void ChiudiCatalogo();

// The program's one user-account component. `ImpostaAccount` puts another in its place (tests;
// nullptr goes back to the program's own); the object stays the caller's.
QOUserAccounts& Account();
void ImpostaAccount(QOUserAccounts* account);
// Makes Account() the source of the user's rights (qoGestioneAccessoMenu) and of whether accounts
// are in use (finestre); the main window does it when it is made.
void CollegaAccount();

} // namespace MainModulo
