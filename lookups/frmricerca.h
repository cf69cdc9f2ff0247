#pragma once

#include "lookups/paginaricerca.h"
#include "shell/ricercamenu.h"

#include <QDialog>

class QLineEdit;
class QTextBrowser;
class QUrl;

// The menu search "Trova Menù": while it is made it cuts the text of the main window's search box
// (writing the cut text back), searches the menu-search database, writes the result page
// "Pelvora.htm" into the temporary folder (Windows ANSI) and shows it in "webRicerca". A click on a
// link keeps the command key after its "#" in cMenu() and hides the window; Esc and the title-bar
// close hide it with cMenu() empty. The caller runs it modal and deletes it.
class frmRicerca : public QDialog, public shell::RicercaMenu
{
    Q_OBJECT
public:
    // `txtRicerca` must outlive the window; `statoVoce` tells what the main menu holds under a key.
    frmRicerca(QLineEdit& txtRicerca, paginaRicerca::StatoVoceFn statoVoce, QWidget* parent = nullptr);

    // The window over the main window's search box and menu (made when missing).
    static frmRicerca* Crea();

    QString cMenu() const override { return m_cMenu; }
    QTextBrowser* webRicerca() const { return m_webRicerca; }

    // Returns Rejected at once, showing nothing, when the search could not run (the message box has
    // said so).
    int exec() override;

private:
    bool Carica(QLineEdit& txtRicerca, const paginaRicerca::StatoVoceFn& statoVoce);
    void Segui(const QUrl& indirizzo);

    QTextBrowser* m_webRicerca;
    QString m_cMenu;
    bool m_caricata = false;
};
