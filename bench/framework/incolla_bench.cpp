// A paste of 256 KB, 1 MB and 10 MB into a multi-line box bound to 255 characters, as a card's
// note box is: the time until the box is ready again and the memory the process took meanwhile.
#include "framework/limitetesto.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <sys/resource.h>

#include <cstdio>

namespace {

long PiccoMemoriaKb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString riga = QStringLiteral("una riga di testo incollato, 0123456789\n");
    for (const int kb : {256, 1024, 10 * 1024}) {
        const QString incollato = riga.repeated(kb * 1024 / riga.size());
        QApplication::clipboard()->setText(incollato);
        QPlainTextEdit casella;
        casella.resize(400, 200);
        casella.show();
        limiteTesto::Limita(&casella, 255);
        QCoreApplication::processEvents();
        const long memoriaPrima = PiccoMemoriaKb();

        QElapsedTimer tempo;
        tempo.start();
        QKeyEvent incolla(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QCoreApplication::sendEvent(&casella, &incolla);
        QCoreApplication::processEvents();
        const double millisecondi = double(tempo.nsecsElapsed()) / 1e6;

        std::printf("%6d KB pasted: %8.1f ms, %d characters kept, peak memory grew by %ld KB\n", kb, millisecondi,
                    casella.document()->characterCount() - 1, PiccoMemoriaKb() - memoriaPrima);
    }
    return 0;
}
