#include "core/datiglobali.h"
#include "core/percorsi.h"
#include "framework/datielenco.h"
#include "framework/finestre.h"
#include "platform/db/connection.h"
#include "tests/framework/prova_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <iterator>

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
    double totale = 0;     // until the list knows its rows (counted after it is shown)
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
    const auto* dati = qobject_cast<const DatiElenco*>(elenco->model());
    while (dati->ConteggioInCorso())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tempi.totale = double(tempo.nsecsElapsed()) / 1e6;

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
    constexpr int righe[] = {1000, 100000, 1000000};
    QString database[std::size(righe)];
    for (std::size_t i = 0; i < std::size(righe); ++i)
        database[i] = CreaDatabase(cartella, righe[i]);
    Misura(database[0]); // warm-up: fonts, styles
    Tempi tempi[std::size(righe)];
    Tempi primaApertura[std::size(righe)]; // the first in the process: the rows are counted after it
    for (int giro = 0; giro < 5; ++giro) {
        for (std::size_t i = 0; i < std::size(righe); ++i) {
            const Tempi misura = Misura(database[i]);
            if (giro == 0)
                primaApertura[i] = misura;
            tempi[i].apertura = std::min(tempi[i].apertura, misura.apertura);
            tempi[i].rilettura = std::min(tempi[i].rilettura, misura.rilettura);
        }
    }
    for (std::size_t i = 0; i < std::size(righe); ++i)
        std::printf("%9d rows: open %7.1f ms (ratio %5.2f)   first open %7.1f ms (ratio %5.2f, total known at "
                    "%7.1f ms)   reread %6.1f ms (ratio %5.2f)\n",
                    righe[i], tempi[i].apertura, tempi[i].apertura / tempi[0].apertura, primaApertura[i].apertura,
                    primaApertura[i].apertura / primaApertura[0].apertura, primaApertura[i].totale,
                    tempi[i].rilettura, tempi[i].rilettura / tempi[0].rilettura);
    shell::ImpostaServiziShell(nullptr);
    return 0;
}
