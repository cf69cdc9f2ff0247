#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QOHelpViewer;

// The command dispatcher: every main-menu command is a text key, run here.
namespace MainModulo {

// Runs the command of the key: records its rights (qoGestioneAccessoMenu::cDirittiOpzione), then
// shows its window or runs its routine. A command whose menu item selects a rights position and is
// disabled is refused (no access right: "Utente non abilitato ...", else "Nessun archivio in
// linea."). Keys beginning with "mnu" are ignored; an unknown key, or one whose window is not
// registered or whose hook is empty, shows "Opzione non disponibile in questa versione!" with the
// key as title. Returns when a modeless window is shown, a modal one has closed or a routine has
// ended. `valore` is not read.
void EseguiOpzione(const QString& cOpzione, std::uint8_t valore = 0);

// The item code that gives the command its rights: that of the main-menu item carrying the key
// (0 when none does); "Protocollo800" always has the register's code 11110008.
long CodiceComando(const QString& cOpzione);

// Where the dispatcher reads the screen size in pixels; an empty function restores the primary
// screen.
using FonteSchermo = std::function<QSize()>;
void ImpostaSchermo(FonteSchermo fonte);
// A screen of at most 800 x 600 pixels (narrower than 801 or lower than 601).
bool SchermoPiccolo();

// The program's one help viewer (its folder and switch are set at start).
QOHelpViewer& Guida();
// Shows a help topic; a topic without a page says "Pagina della guida non trovata: " + topic.
void MostraArgomentoGuida(const QString& cArgomento);
// The help's cover page: the "Guida" command's topic and the main window's own.
inline const QString kArgomentoCopertina = QStringLiteral("__Copertina.htm");

} // namespace MainModulo
