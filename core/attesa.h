#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// The wait window: a small borderless modeless window with one line of text above an animated bar,
// shown while a long step runs on the user-interface thread. The caller makes it (with an owner
// window), calls Msg, shows it, calls Msg again to change the text, and deletes it at the end; the
// user cannot close it.
class frmAttesa : public QWidget
{
public:
    explicit frmAttesa(QWidget* proprietario = nullptr);

    // Writes the wait page "working.htm" in the temporary folder (the message put in unchanged,
    // `nSize` the HTML font size 1 to 7), shows it, and lets pending events run so that the text is
    // on screen before the caller's work goes on. The bar is "working.gif" of the temporary folder;
    // without it the text shows alone. False when the page cannot be written (the text still shows).
    bool Msg(const QString& cMessaggio, bool lProgress = false, int nSize = 2);

    // The page text for a message: one line, ended by CR LF.
    static QString Pagina(const QString& cMessaggio, int nSize);

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    QLabel* m_testo;
    QLabel* m_barra;
    QMovie* m_animazione = nullptr;
};
