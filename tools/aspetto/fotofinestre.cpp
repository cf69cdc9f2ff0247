// Writes a picture of every window of the program, with each of its cards in front, into a folder:
//     fotofinestre <folder> [<program folder>]
// The windows are drawn with the demonstration archive in line. By default they are drawn offscreen on
// the 800 x 600 screen of the window check, where no window manager frames them: they are fitted with
// the program's estimate of a frame. Another platform may be given: QT_QPA_PLATFORM=offscreen:
// configfile=<file> for another screen, or QT_QPA_PLATFORM=xcb for the X display, where the windows
// are fitted to the frame its window manager draws, as in the program. Messages the windows showed
// on the way are listed on the standard error.
#include "tools/aspetto/giro.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <iostream>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" PELVORA_SCHERMO_PICCOLO);
    QApplication applicazione(argc, argv);
    const QStringList argomenti = QCoreApplication::arguments();
    if (argomenti.size() < 2) {
        std::cerr << "uso: fotofinestre <cartella> [<cartella del programma>]\n";
        return 2;
    }
    const QDir cartella(argomenti.at(1));
    if (!QDir().mkpath(cartella.path())) {
        std::cerr << "impossibile creare la cartella " << cartella.path().toStdString() << '\n';
        return 1;
    }
    QString programma = argomenti.size() > 2 ? argomenti.at(2) : QStringLiteral(PELVORA_PROGRAM_DIR);
    if (!programma.endsWith(u'/'))
        programma += u'/';

    aspetto::ProgrammaDiProva prova(programma);
    int errori = 0;
    for (const QString& nome : aspetto::FinestreDaPercorrere()) {
        aspetto::PercorriFinestra(nome, [&](const aspetto::Vista& vista) {
            const QString file = cartella.filePath(aspetto::NomeFile(vista) + QStringLiteral(".png"));
            if (!vista.radice->grab().save(file)) {
                std::cerr << "non salvata: " << file.toStdString() << '\n';
                ++errori;
            }
            return true;
        });
        for (const QString& messaggio : prova.Messaggi())
            std::cerr << nome.toStdString() << ": " << messaggio.toStdString() << '\n';
    }
    return errori == 0 ? 0 : 1;
}
