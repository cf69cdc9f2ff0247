#pragma once

#include <QDialog>

#include <array>

class QLabel;

// The about box: the program's name, subtitle and version, the maker's notice and two links (the
// settings `IndirizzoInternet` and `IndirizzoEMail`), which Tab reaches and Enter or Space runs;
// without its address a link is plain text, and the logo runs nothing without the site's. It
// is the start-up splash and the window of "Informazioni". A click on its background, name or
// subtitle, a key (but Tab to a link, and a key that only modifies another) or the loss of the focus closes
// it, but never while the main window is disabled, so the splash stays up for the whole start-up.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* etcVersione() const { return m_etcVersione; }
    QLabel* etcLabel(int indice) const { return m_etcLabel.at(indice); }
    QLabel* etcTavolent(int indice) const { return m_etcTavolent.at(indice); }
    QLabel* imgQOLogo() const { return m_imgQOLogo; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    // "Home page: " or "E-mail: " with its address: with the address set a link that opens
    // `destinazione`; without it plain text that a click leaves alone, as the notice lines.
    QLabel* Indirizzo(int indice, const QString& didascalia, const QString& indirizzo, const QString& suggerimento,
        const QString& destinazione);

    QLabel* m_etcVersione = nullptr;
    std::array<QLabel*, 2> m_etcLabel{};
    std::array<QLabel*, 4> m_etcTavolent{};
    QLabel* m_imgQOLogo = nullptr;
};
