#pragma once

// The program's users on MainModulo::Account(): set-up, login, rights applied to the main window's
// menu and toolbar, the user panel of the status bar, the per-user settings under
// Software/Tavolent/Pelvora/<5-digit user id>. They work on the loaded main window (frmMain).
namespace MainModulo {

// The component's set-up run: users' database "CatalogoProtocolli.mdb" in the data folder (folder
// table entry 2) under the program's database key, program name and description, the main menu's
// items, then Inizializza. A failure is shown with the component's text (style 16); the component
// then allows nothing.
void ConfiguraAccount();

// The login loop (not shown while accounts are off); then the user's recently-used list loaded and
// shown, "UltimoAccesso" written, the rights applied and the set-up run again. False, after
// "Utente non riconosciuto." when the login was refused and not retried, or without a message once
// an exit has started (lChiusura); the caller then ends the program.
bool AccessoUtente();

// Enables every menu item whose code selects a rights position exactly when the user has its
// access right, each main-toolbar button as its menu item, then the archive-dependent states.
void AbilitaMenuUtente();

// Hides the status bar's "USER" panel; with `bMostra` and accounts in use fills and shows it.
void MostraUtente(bool bMostra);

// Writes the recently-used list under the user's subkey.
void SalvaSessione();

// "Utente non abilitato ad eseguire questa operazione. Contattare l'amministratore !" (64, "Avviso").
void AvvisoNonAbilitato();

// The command "AccountUtenti": user management, and a new login while it changed the session.
void GestioneAccount();

} // namespace MainModulo
