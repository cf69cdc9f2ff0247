#pragma once

#include <QDate>
#include <QFlags>
#include <QString>

class QDialog;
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
// Names a fixed dialog, captions it and gives it its size in twips.
void ImpostaDialogo(QDialog& dialogo, const QString& nome, const QString& titolo, int larghezza, int altezza);

} // namespace manutenzione
