// Stand-in of the program started by the updater: it appends the text of "versione.txt" of its own
// folder, and a line end, to the file named by PROVA_MARCATORE.
#include <QCoreApplication>
#include <QFile>

int main(int argc, char** argv)
{
    QCoreApplication applicazione(argc, argv);
    QFile versione(QCoreApplication::applicationDirPath() + QStringLiteral("/versione.txt"));
    QFile marcatore(qEnvironmentVariable("PROVA_MARCATORE"));
    if (!versione.open(QIODevice::ReadOnly) || !marcatore.open(QIODevice::Append))
        return 1;
    marcatore.write(versione.readAll().trimmed() + '\n');
    return 0;
}
