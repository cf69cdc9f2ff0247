#pragma once

#include <QLabel>

namespace dialoghi {

// A label that works as a link, for the mouse and the keyboard alike: a click with the left button,
// or Enter or Space while it has the focus, runs it (`clicked`). Tab reaches it (a click does not
// take the focus from the field the user is in) and a dotted frame round its text shows that it has
// the focus. Its look (colour, underline, font) is its maker's. A disabled link runs nothing.
class Collegamento : public QLabel
{
    Q_OBJECT
public:
    explicit Collegamento(const QString& testo = {}, QWidget* padre = nullptr);

    // A click on `immagine` (a picture beside the link, owned by the same window) runs the link.
    // The picture takes no focus of its own: the link is the keyboard's way to the same command.
    void AggiungiImmagine(QWidget* immagine);

    // Runs the link as a click would, when it is enabled.
    void click();

    // The look of a link that its maker leaves plain: blue and underlined.
    static void AspettoCollegamento(QLabel* etichetta);

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
};

} // namespace dialoghi
