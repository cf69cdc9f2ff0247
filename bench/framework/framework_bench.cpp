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
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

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

// Another workstation: a connection of its own that commits a new entry every 200 ms while it lives.
class AltraPostazione
{
public:
    explicit AltraPostazione(const QString& database)
        : m_scrive([this, file = database + ".mdb"] {
            db::Connection connessione = db::Connection::open(file, "QO-Pelvora");
            std::unique_lock blocco(m_guardia);
            while (!m_basta.wait_for(blocco, std::chrono::milliseconds(200), [this] { return m_fine; }))
                connessione.execute("INSERT INTO Esempi (Codice, Descrizione) VALUES ('Z', 'Voce altrui')");
        })
    {
    }
    ~AltraPostazione()
    {
        {
            const std::lock_guard blocco(m_guardia);
            m_fine = true;
        }
        m_basta.notify_one();
        m_scrive.join();
    }
    AltraPostazione(const AltraPostazione&) = delete;
    AltraPostazione& operator=(const AltraPostazione&) = delete;

private:
    std::mutex m_guardia;
    std::condition_variable m_basta;
    bool m_fine = false;
    std::thread m_scrive;
};

// The list's query under a name of its own (`giro`), so that no reading in the process serves it.
QString QueryGiro(int giro)
{
    return QStringLiteral("SELECT ID, Codice, Descrizione FROM Esempi WHERE Codice <> 'giro %1' ORDER BY Descrizione")
        .arg(giro);
}

struct TempiCondivisi
{
    double totale = 0;   // from the reread until the list knows its rows, through the event loop
    double successivo = 0; // one move to the next entry near the end, as the "next" command does it
};

// The list of the host window, read anew (a query no count in the process knows yet), then moved
// entry by entry over the last rows.
TempiCondivisi MisuraCondivisa(const QString& database, int giro)
{
    constexpr int kMosse = 200;
    TempiCondivisi tempi;
    DatiElenco dati;
    dati.ImpostaConnessione(database + ".mdb", "QO-Pelvora");
    dati.setRecordSource(QueryGiro(giro));
    QElapsedTimer tempo;
    tempo.start();
    dati.Refresh();
    dati.MoveLast();
    while (dati.ConteggioInCorso())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tempi.totale = double(tempo.nsecsElapsed()) / 1e6;

    // The moves come as a user's keys come, a few milliseconds apart: some of them after another
    // workstation's commit, which the list's next reading sees.
    const auto pausa = [](int ms) {
        QElapsedTimer attesa;
        attesa.start();
        while (attesa.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    };
    pausa(250); // a commit the count held up goes through before the first key
    dati.setRigaCorrente(dati.RecordCount() - kMosse - 1);
    qint64 mosse = 0;
    for (int mossa = 0; mossa < kMosse; ++mossa) {
        pausa(5);
        tempo.restart();
        dati.setRigaCorrente(std::min(dati.RigaCorrente() + 1, dati.RecordCount() - 1));
        dati.ValoreCorrente(QStringLiteral("Codice"));
        dati.ValoreCorrente(QStringLiteral("Descrizione"));
        mosse += tempo.nsecsElapsed();
    }
    tempi.successivo = double(mosse) / 1e6 / kMosse;
    return tempi;
}

// The time until a list read anew knows its total.
double TotaleDi(DatiElenco& dati, const QString& sql)
{
    QElapsedTimer tempo;
    tempo.start();
    dati.setRecordSource(sql);
    dati.Refresh();
    dati.RecordCount();
    return double(tempo.nsecsElapsed()) / 1e6;
}

struct TempiAbbandono
{
    double sola = 0;      // a new query alone
    double dopo = 0;      // the same right after the list gave up the reading of another
    double accanto = 0;   // the same while another list reads
};

// A reading given up, and another list's reading, against the new query alone.
TempiAbbandono MisuraAbbandono(const QString& database, int& giro)
{
    const auto apri = [&](DatiElenco& dati) { dati.ImpostaConnessione(database + ".mdb", QStringLiteral("QO-Pelvora")); };
    TempiAbbandono tempi;
    {
        DatiElenco sola;
        apri(sola);
        tempi.sola = TotaleDi(sola, QueryGiro(++giro));
    }
    {
        DatiElenco dati;
        apri(dati);
        dati.setRecordSource(QueryGiro(++giro));
        dati.Refresh(); // its reading starts, and is given up at once by the next query
        tempi.dopo = TotaleDi(dati, QueryGiro(++giro));
    }
    {
        DatiElenco altra;
        apri(altra);
        altra.setRecordSource(QueryGiro(++giro));
        altra.Refresh();
        DatiElenco dati;
        apri(dati);
        tempi.accanto = TotaleDi(dati, QueryGiro(++giro));
    }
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

    // With another workstation committing every 200 ms, against the same figures without it: the
    // median of five runs each.
    std::printf("\nWhile another connection commits every 200 ms (median of 5 runs, against none):\n");
    int giro = 0;
    for (std::size_t i = 1; i < std::size(righe); ++i) {
        std::vector<TempiCondivisi> soli;
        std::vector<TempiCondivisi> condivisi;
        for (int volta = 0; volta < 5; ++volta) {
            soli.push_back(MisuraCondivisa(database[i], ++giro));
            const AltraPostazione altra(database[i]);
            condivisi.push_back(MisuraCondivisa(database[i], ++giro));
        }
        const auto mediana = [](std::vector<TempiCondivisi> misure, double TempiCondivisi::*campo) {
            std::nth_element(misure.begin(), misure.begin() + 2, misure.end(),
                             [&](const auto& a, const auto& b) { return a.*campo < b.*campo; });
            return misure[2].*campo;
        };
        const double totale = mediana(soli, &TempiCondivisi::totale);
        const double totaleCondiviso = mediana(condivisi, &TempiCondivisi::totale);
        const double mossa = mediana(soli, &TempiCondivisi::successivo);
        const double mossaCondivisa = mediana(condivisi, &TempiCondivisi::successivo);
        std::printf("%9d rows: total known at %7.1f ms (alone %7.1f, ratio %4.2f)   next entry %6.3f ms (alone "
                    "%6.3f, ratio %4.2f)\n",
                    righe[i], totaleCondiviso, totale, totaleCondiviso / totale, mossaCondivisa, mossa,
                    mossaCondivisa / mossa);
    }

    // On 1,000,000 rows: the median of five runs each.
    std::vector<TempiAbbandono> abbandoni;
    for (int volta = 0; volta < 5; ++volta)
        abbandoni.push_back(MisuraAbbandono(database[std::size(righe) - 1], giro));
    const auto mediana = [&](double TempiAbbandono::*campo) {
        std::vector<double> misure;
        for (const TempiAbbandono& tempi : abbandoni)
            misure.push_back(tempi.*campo);
        std::nth_element(misure.begin(), misure.begin() + 2, misure.end());
        return misure[2];
    };
    const double sola = mediana(&TempiAbbandono::sola);
    std::printf("\n%9d rows (median of 5 runs): a new query alone, total known at %7.1f ms; right after the list "
                "gave up another reading %7.1f ms (ratio %4.2f); while another list reads %7.1f ms (ratio %4.2f)\n",
                righe[std::size(righe) - 1], sola, mediana(&TempiAbbandono::dopo), mediana(&TempiAbbandono::dopo) / sola,
                mediana(&TempiAbbandono::accanto), mediana(&TempiAbbandono::accanto) / sola);
    shell::ImpostaServiziShell(nullptr);
    return 0;
}
