#include "bench/programma_bench.h"
#include "core/database.h"
#include "platform/db/connection.h"
#include "register/frmprotocollo.h"
#include "shell/dittainlinea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cstdio>

namespace {

const QString kDb = QStringLiteral("dbProtocollo");

// The archive `sigla` with `voci` entries and twice as many link rows: one search key per entry,
// one recipient on every other entry, one attachment on the others. The entry in the middle has
// three of each kind; its id.
int CreaArchivio(const QString& sigla, int voci)
{
    mStruttureMDB::StrutturaProtocollo(sigla, true);
    qoGestioneTabelle::ApriDatabase(5, QStringLiteral("Protocollo"), kDb);
    db::Connection& db = qoGestioneTabelle::colDatabase(kDb);
    db::Transaction transazione(db);
    db.execute(QStringLiteral("INSERT INTO Configurazione (Sigla) VALUES (?)"), {sigla});
    db.execute(QStringLiteral("INSERT INTO Chiavi (Descrizione) VALUES ('Fatture'), ('Contratti'), ('Varie')"));
    db.execute(QStringLiteral("INSERT INTO Nominativi (Nominativo) VALUES ('Rossi'), ('Bianchi'), ('Verdi')"));
    for (int i = 1; i <= voci; ++i) {
        db.execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, Data, "
                                  "Numero, Entrata, Oggetto) VALUES (1, 0, 0, '2026-01-02 00:00:00', ?, True, ?)"),
                   {i, QStringLiteral("Oggetto %1").arg(i)});
        db.execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (1, ?)"), {i});
        if (i % 2 == 0)
            db.execute(QStringLiteral("INSERT INTO NominativiLink (IDNominativo, IDProtocollo) VALUES (1, ?)"), {i});
        else
            db.execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Descrizione, Estensione, "
                                      "Sequenza) VALUES (?, 'Allegato', '.pdf', 1)"),
                       {i});
    }
    const int centro = voci / 2;
    for (int k = 2; k <= 3; ++k)
        db.execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (?, ?)"), {k, centro});
    for (int k = 1; k <= 3; ++k) {
        db.execute(QStringLiteral("INSERT INTO NominativiLink (IDNominativo, IDProtocollo) VALUES (?, ?)"), {k, centro});
        db.execute(QStringLiteral("INSERT INTO ProtocolloDettagli (IDProtocollo, Descrizione, Estensione, Sequenza) "
                                  "VALUES (?, 'Allegato', '.pdf', ?)"),
                   {centro, k + 1});
    }
    transazione.commit();
    return centro;
}

struct Tempi {
    double apertura = 1e9;
    double scheda = 1e9;
};

// Opens the window until the list shows its last row, then loads the card of entry nId.
void Misura(int nId, Tempi& tempi)
{
    QElapsedTimer tempo;
    tempo.start();
    QPointer<frmProtocollo> f = frmProtocollo::Crea(false);
    auto* elenco = f->findChild<QTableView*>(QStringLiteral("dbgElenco"));
    while (f->qoExplorerBar1->Visualizza() != 3)
        QCoreApplication::processEvents();
    elenco->model()->index(elenco->currentIndex().row(), 1).data();
    tempi.apertura = std::min(tempi.apertura, double(tempo.nsecsElapsed()) / 1e6);

    f->qoExplorerBar1->PosizionaRecord(nId);
    tempo.restart();
    f->qoExplorerBar1->ButtonOK()->click();
    tempi.scheda = std::min(tempi.scheda, double(tempo.nsecsElapsed()) / 1e6);
    delete f;
}

Tempi MisuraArchivio(const QString& sigla, int voci)
{
    const int nId = CreaArchivio(sigla, voci);
    Tempi tempi;
    for (int giro = 0; giro < 5; ++giro)
        Misura(nId, tempi);
    qoGestioneTabelle::ChiudiDatabase(kDb);
    return tempi;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgrammaBench programma({QStringLiteral("mnuProtocollo.HTM")});

    const Tempi piccolo = MisuraArchivio(QStringLiteral("PICCOLO"), 1000);
    const Tempi grande = MisuraArchivio(QStringLiteral("GRANDE"), 100000);
    std::printf("window open to the last row, 1,000 entries: %.1f ms\n", piccolo.apertura);
    std::printf("window open to the last row, 100,000 entries: %.1f ms (ratio %.2f, at most 3)\n", grande.apertura,
                grande.apertura / piccolo.apertura);
    std::printf("card loaded, 2,000 link rows: %.1f ms\n", piccolo.scheda);
    std::printf("card loaded, 200,000 link rows: %.1f ms (ratio %.2f, at most 2)\n", grande.scheda,
                grande.scheda / piccolo.scheda);
    return 0;
}
