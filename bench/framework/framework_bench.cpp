#include "core/datiglobali.h"
#include "core/percorsi.h"
#include "framework/finestre.h"
#include "platform/db/connection.h"
#include "tests/framework/prova_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>

namespace {

QString CreaDatabase(const QTemporaryDir& cartella, int righe)
{
    const QString nome = cartella.path() + QStringLiteral("/Righe%1").arg(righe);
    auto connessione = db::Connection::open(nome + ".mdb", "QO-Pelvora", db::OpenMode::CreateIfMissing);
    connessione.execute("CREATE TABLE Esempi (ID COUNTER PRIMARY KEY, Codice TEXT(10), Descrizione TEXT(50))");
    connessione.execute("CREATE INDEX Descrizione ON Esempi (Descrizione)");
    db::Transaction transazione(connessione);
    for (int i = 1; i <= righe; ++i)
        connessione.execute("INSERT INTO Esempi (Codice, Descrizione) VALUES (?, ?)",
                            {QString::number(i), QStringLiteral("Voce %1").arg(i, 6, 10, QLatin1Char('0'))});
    transazione.commit();
    return nome;
}

struct Tempi
{
    double apertura = 1e9; // until the set-up has shown the list on its last row
    double rilettura = 1e9; // a reread that keeps the current row, the last one
};

Tempi Misura(const QString& database)
{
    Tempi tempi;
    QElapsedTimer tempo;
    tempo.start();
    auto* host = new ProvaHost(QStringLiteral("frmProvaHost"), database);
    auto* elenco = host->findChild<QTableView*>(QStringLiteral("dbgElenco"));
    while (host->qoExplorerBar1->Visualizza() != 3)
        QCoreApplication::processEvents();
    elenco->model()->index(elenco->currentIndex().row(), 1).data(); // the last row, as the grid shows it
    tempi.apertura = double(tempo.nsecsElapsed()) / 1e6;

    tempo.restart();
    host->qoExplorerBar1->RileggeDatabase();
    elenco->model()->index(elenco->currentIndex().row(), 1).data();
    tempi.rilettura = double(tempo.nsecsElapsed()) / 1e6;
    host->close();
    delete host;
    return tempi;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qoSistema::Percorso(0, QStringLiteral(PELVORA_SOURCE_DIR "/tests/framework/programma/"));
    mDittaInLinea::ImpostaDatoGlobale("Filtro", "Codice <> ''");
    QWidget principale;
    ShellFinta shell;
    shell.principale = &principale;
    shell::ImpostaServiziShell(&shell);
    finestre::Carica(&principale);

    QTemporaryDir cartella;
    const QString piccolo = CreaDatabase(cartella, 1000);
    const QString grande = CreaDatabase(cartella, 100000);
    Misura(piccolo); // warm-up: fonts, styles
    Tempi tempi[2];
    for (int giro = 0; giro < 5; ++giro) {
        for (int i = 0; i < 2; ++i) {
            const Tempi misura = Misura(i == 0 ? piccolo : grande);
            tempi[i].apertura = std::min(tempi[i].apertura, misura.apertura);
            tempi[i].rilettura = std::min(tempi[i].rilettura, misura.rilettura);
        }
    }
    std::printf("open on 1,000 rows: %.1f ms\nopen on 100,000 rows: %.1f ms\nratio: %.2f\n", tempi[0].apertura,
                tempi[1].apertura, tempi[1].apertura / tempi[0].apertura);
    std::printf("reread on 1,000 rows: %.1f ms\nreread on 100,000 rows: %.1f ms\nratio: %.2f\n", tempi[0].rilettura,
                tempi[1].rilettura, tempi[1].rilettura / tempi[0].rilettura);
    shell::ImpostaServiziShell(nullptr);
    return 0;
}
