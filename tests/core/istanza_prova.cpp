// A stand-in for the program's start: the single-instance guard, then a main window with the
// program's caption. It prints "pronto" once its window is up and "massimizzata" when another copy
// has brought it forward, answers each character on its standard input with the line "eco" (what
// it printed before came before), and lives until its standard input closes: as long as the test
// that started it, whatever the test's pace.
#include "core/istanzaunica.h"

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>

#include <unistd.h>

namespace {

class FinestraPrincipale : public QWidget
{
protected:
    void changeEvent(QEvent* evento) override
    {
        if (evento->type() == QEvent::WindowStateChange && isMaximized()) {
            std::puts("massimizzata");
            std::fflush(stdout);
        }
        QWidget::changeEvent(evento);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString titolo = QStringLiteral("Pelvora - Archiviazione Documenti");
    if (!qoSistema::IstanzaUnica(titolo))
        return 3;
    FinestraPrincipale finestra;
    finestra.setWindowTitle(titolo);
    finestra.show();
    std::puts("pronto");
    std::fflush(stdout);
    QSocketNotifier entrata(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrata, &QSocketNotifier::activated, &app, [&] {
        char carattere = 0;
        if (::read(STDIN_FILENO, &carattere, 1) <= 0) {
            app.quit();
            return;
        }
        std::puts("eco");
        std::fflush(stdout);
    });
    return app.exec();
}
