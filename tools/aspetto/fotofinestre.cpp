// Writes a picture of every window of the program, with each of its cards in front, into a folder:
//     fotofinestre <folder> [<program folder>]
// The windows are drawn offscreen, with the demonstration archive in line, on a screen of 800 x 600
// unless the platform is given another (QT_QPA_PLATFORM=offscreen:configfile=<file>, as the window
// check's build does). Messages the windows showed on the way are listed on the standard error.
#include "tools/aspetto/giro.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <iostream>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
