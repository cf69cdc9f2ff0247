#pragma once

#include <QDate>
#include <QFlags>
#include <QString>

class QGroupBox;
class QTextBrowser;
class QUrl;
class QWidget;

// What the information windows of the maintenance folder share: the version text, the program's
// settings and the main window.
namespace manutenzione {

// "1.2.0034 (5 marzo 2025)": the three numbers of `versione` ("major.minor.revision", the revision
// written with four digits) and the date with the month's Italian name, whatever the locale. An
// invalid date leaves out the part in brackets; a version that is not three whole numbers gives
// the empty text.
QString VersioneConData(const QString& versione, const QDate& data);
// The about box's text: "Versione " and the above; empty when the version cannot be read.
QString TestoVersione(const QString& versione, const QDate& data);
// The last-write date of the running executable; invalid when it cannot be read.
QDate DataEseguibile();

// A setting of the program's key ("IndirizzoInternet", ...), trimmed; empty by default.
QString Impostazione(const QString& nome);
bool ScriviImpostazione(const QString& nome, const QString& valore);

// The program's main window as the shell knows it; nullptr when there is none yet.
QWidget* FinestraPrincipale();

// Pixels of a twip measure on this screen.
int Px(int twip);

// The window flags of a fixed dialog without minimise and maximise buttons.
inline constexpr Qt::WindowFlags kDialogoFisso =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// Names a fixed window, captions it and gives it its size in twips.
void ImpostaFinestra(QWidget& finestra, const QString& nome, const QString& titolo, int larghezza, int altezza);
// In development mode (MainModulo::lSviluppo) the caption gets " - " and the window's name.
void TitoloSviluppo(QWidget& finestra);
// The one input card of a task-panel window: the frame "corInput" index 0, light grey, with its
// title; the task panel places it and shows it.
QGroupBox* SchedaInput(QWidget& finestra, const QString& titolo);

// A link clicked in a page viewer: http, https and mailto addresses go to the desktop
// (apertura::ApriIndirizzo), a local HTML page (a relative link resolves against the page shown)
// is shown in the viewer, anything else is ignored.
void SeguiCollegamento(QTextBrowser& pagina, const QUrl& indirizzo);

} // namespace manutenzione
