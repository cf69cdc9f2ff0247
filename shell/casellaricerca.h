#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

// The search strip of the main window ("picRicerca"): the box "txtRicerca", which shows the grey
// text "Cerca..." while it is empty and has no focus, the magnifier "imgRicerca" and the frame
// "shpRicerca". Enter in the box, or a click on the magnifier while the box holds words, runs the
// menu search ("frmRicerca") modal over the main window and then the command it chose. The strip
// itself takes the focus (Esc in the box, after a search, after each toolbar click).
class CasellaRicerca : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kSegnaposto = QStringLiteral("Cerca...");

    explicit CasellaRicerca(QWidget* principale);

    QLineEdit* txtRicerca() const { return m_txtRicerca; }
    QLabel* imgRicerca() const { return m_imgRicerca; }

    // Enter in the box.
    void Cerca();
    // The strip takes the focus; an empty box shows "Cerca..." again.
    void FuocoAllaStriscia();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    // The strip keeps the focus between searches: it shows it, framed.
    void paintEvent(QPaintEvent* evento) override;

private:
    void MostraSegnaposto();

    QFrame* m_shpRicerca;
    QLineEdit* m_txtRicerca;
    QLabel* m_imgRicerca;
};
