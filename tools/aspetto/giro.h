#pragma once

// Every window of the program as a user sees it: the program set up in a private folder with the
// demonstration archive in line, each window registered by name opened and shown with each of its
// cards in front in turn. The window check and the picture tool take the same walk.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QWidget;
namespace qoSistema {
class RisposteMessaggio;
}

namespace aspetto {

// What the walk's archive holds as its description, as the subject of the entry whose card is shown
// and as that entry's correspondent: characters of markup, which every window shows as typed.
inline const QString kDatoConMarcatori = QStringLiteral("<b>Città \"è\" dell'Ufficio & Co</b>");

// The program around the windows: private settings, a data folder holding the demonstration
// archive and its catalogue, the archive "DEMO" in line for an administrator (no login dialog),
// the program's shell services and main window, the Windows faces and style, the keyboard rules,
// every folder's registrations, a support server named. Its description, the subject of entry 12 and that entry's
// correspondent are kDatoConMarcatori. Messages are answered "No" and recorded. The program folder
// is the built one (menu pages, help, demonstration package). One object per process; it puts
// nothing back when it ends.
class ProgrammaDiProva
{
public:
    explicit ProgrammaDiProva(const QString& cartellaProgramma);
    ~ProgrammaDiProva();
    ProgrammaDiProva(const ProgrammaDiProva&) = delete;
    ProgrammaDiProva& operator=(const ProgrammaDiProva&) = delete;

    // The messages shown so far ("title: text"), emptied by each read.
    QStringList Messaggi();

private:
    QTemporaryDir m_cartella;
    std::unique_ptr<qoSistema::RisposteMessaggio> m_risposte;
};

// A window with one of its cards in front.
struct Vista
{
    QString finestra; // the registered name
    QString scheda;   // what is in front: "elenco", "corInput(0) <title>", ...; "" for a plain window
    QWidget* radice;  // the window
};

// Registers the windows of every folder by name, as the program does at start (again: harmless).
void RegistraFinestre();

// The windows to walk: the main window ("frmMain", already open), the dialogs the program opens
// by code (the data-folder dialog of a first start, the archive login, the reserved-documents
// password) and every registered window.
QStringList FinestreDaPercorrere();

// Opens the window to walk, lets it finish loading, shows it with each of its views in front
// (the browse list; each input card with its data; each internal card; each print card; each
// page of a tab widget) and calls `visita` on each; `visita` returns false to stop the walk. The
// window is closed at the end (the main window stays). False when the window could not be made.
bool PercorriFinestra(const QString& nome, const std::function<bool(const Vista&)>& visita);

// A name for a view that is safe as a file name: window, "-", card, letters and digits only.
QString NomeFile(const Vista& vista);

} // namespace aspetto
