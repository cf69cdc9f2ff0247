#include "bench/programma_bench.h"
#include "core/database.h"
#include "core/messaggio.h"
#include "framework/grigliacelle.h"
#include "platform/db/connection.h"
#include "register/frmprotocollo.h"
#include "shell/dittainlinea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cstdio>

namespace {

const QString kDb = QStringLiteral("dbProtocollo");

// The archive `sigla` with `voci` entries, one in ten reserved, and twice as many link rows: one
// search key per entry, one recipient on every other entry, one attachment on the others. The entry in the middle has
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
    db.execute(QStringLiteral("INSERT INTO Indirizzi (DescrizioneUtente) VALUES ('Comune')"));
    db.execute(QStringLiteral("INSERT INTO Classificazioni (Descrizione) VALUES ('Circolari')"));
    for (int i = 1; i <= voci; ++i) {
        db.execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, Data, "
                                  "Numero, Entrata, Riservato, Oggetto) VALUES (1, 0, 0, '2026-01-02 00:00:00', ?, "
                                  "True, ?, ?)"),
                   {i, i % 10 == 1, QStringLiteral("Oggetto %1").arg(i)});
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
    double aperturaProtetta = 1e9; // reserved subjects hidden
    double filtro = 1e9;           // the subject filter, reserved subjects shown or hidden
    double filtroProtetto = 1e9;
    double scheda = 1e9;
    double salvataggio = 1e9;
    double conferma = 1e9;
};

// Opens the window until the list shows its last row, then rereads it under a subject filter
// that matches a few entries, then loads the card of entry nId; with `lProtetti` while the
// archive has a reserved-documents password.
void Misura(int nId, bool lProtetti, Tempi& tempi)
{
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"),
                                      lProtetti ? QStringLiteral("riservati") : QString());
    QElapsedTimer tempo;
    tempo.start();
    QPointer<frmProtocollo> f = frmProtocollo::Crea(false);
    auto* elenco = f->findChild<QTableView*>(QStringLiteral("dbgElenco"));
    while (f->qoExplorerBar1->Visualizza() != 3)
        QCoreApplication::processEvents();
    elenco->model()->index(elenco->currentIndex().row(), 1).data();
    double& apertura = lProtetti ? tempi.aperturaProtetta : tempi.apertura;
    apertura = std::min(apertura, double(tempo.nsecsElapsed()) / 1e6);

    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral(" Instr(Oggetto,'Oggetto 123')"));
    tempo.restart();
    f->qoExplorerBar1->RileggeDatabase();
    elenco->model()->index(elenco->model()->rowCount() - 1, 1).data();
    double& filtro = lProtetti ? tempi.filtroProtetto : tempi.filtro;
    filtro = std::min(filtro, double(tempo.nsecsElapsed()) / 1e6);
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("Filtro"), QStringLiteral("True"));
    f->qoExplorerBar1->RileggeDatabase();

    f->qoExplorerBar1->PosizionaRecord(nId);
    tempo.restart();
    f->qoExplorerBar1->ButtonOK()->click();
    tempi.scheda = std::min(tempi.scheda, double(tempo.nsecsElapsed()) / 1e6);
    delete f;
}

// Saves a new entry with two recipients and the three attachments `allegati` through the card's OK,
// then another through the window's save alone (without the list reread that follows the OK).
void MisuraSalvataggio(const QStringList& allegati, Tempi& tempi)
{
    QPointer<frmProtocollo> f = frmProtocollo::Crea(false);
    while (f->qoExplorerBar1->Visualizza() != 3)
        QCoreApplication::processEvents();
    const auto riga = [](GrigliaCelle* griglia, const QStringList& celle) {
        griglia->AddRow();
        for (int c = 0; c < celle.size(); ++c)
            griglia->setCellText(griglia->Rows(), c + 1, celle.at(c));
    };
    const auto compila = [&] {
        f->qoExplorerBar1->AggiungiScheda();
        f->Controllo<QLineEdit>("txtMittente")->setText(QStringLiteral("1"));
        f->Controllo<QLineEdit>("txtClassificazione")->setText(QStringLiteral("1"));
        for (const char* nominativo : {"1", "2"})
            riga(f->Controllo<GrigliaCelle>("grdInput", 2), {QLatin1String(nominativo), QString(), QStringLiteral("0")});
        for (int i = 0; i < allegati.size(); ++i)
            riga(f->Controllo<GrigliaCelle>("grdInput", 3),
                 {QString::number(i + 1), QStringLiteral("Allegato"), QStringLiteral(".pdf"), QString(),
                  QStringLiteral("0"), allegati.at(i)});
    };
    compila();
    QElapsedTimer tempo;
    tempo.start();
    f->qoExplorerBar1->ButtonOK()->click();
    tempi.salvataggio = std::min(tempi.salvataggio, double(tempo.nsecsElapsed()) / 1e6);
    compila();
    std::int32_t id = 0;
    tempo.restart();
    f->SchedaConferma(f->qoExplorerBar1->aDatis(), id);
    tempi.conferma = std::min(tempi.conferma, double(tempo.nsecsElapsed()) / 1e6);
    delete f;
}

Tempi MisuraArchivio(const QString& sigla, int voci)
{
    const int nId = CreaArchivio(sigla, voci);
    Tempi tempi;
    for (int giro = 0; giro < 5; ++giro)
        for (const bool lProtetti : {false, true})
            Misura(nId, lProtetti, tempi);
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QString());
    QStringList allegati;
    for (int i = 1; i <= 3; ++i) {
        allegati << qoSistema::Percorso(4) + QStringLiteral("allegato%1.pdf").arg(i);
        QFile file(allegati.last());
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(200 * 1024, char('0' + i)));
    }
    for (int giro = 0; giro < 5; ++giro)
        MisuraSalvataggio(allegati, tempi);
    qoGestioneTabelle::ChiudiDatabase(kDb);
    return tempi;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgrammaBench programma({QStringLiteral("mnuProtocollo.HTM")});
    qoSistema::RisposteMessaggio risposte; // the notice of a save without a main document

    const Tempi piccolo = MisuraArchivio(QStringLiteral("PICCOLO"), 1000);
    const Tempi grande = MisuraArchivio(QStringLiteral("GRANDE"), 100000);
    std::printf("window open to the last row, 1,000 entries: %.1f ms\n", piccolo.apertura);
    std::printf("window open to the last row, 100,000 entries: %.1f ms (ratio %.2f, at most 3)\n", grande.apertura,
                grande.apertura / piccolo.apertura);
    std::printf("the same with reserved subjects hidden: %.1f ms on 1,000 entries, %.1f ms on 100,000 (ratio to shown "
                "%.2f)\n",
                piccolo.aperturaProtetta, grande.aperturaProtetta, grande.aperturaProtetta / grande.apertura);
    std::printf("subject filter reread, 100,000 entries: %.1f ms shown, %.1f ms hidden (ratio %.2f)\n", grande.filtro,
                grande.filtroProtetto, grande.filtroProtetto / grande.filtro);
    std::printf("card loaded, 2,000 link rows: %.1f ms\n", piccolo.scheda);
    std::printf("card loaded, 200,000 link rows: %.1f ms (ratio %.2f, at most 2)\n", grande.scheda,
                grande.scheda / piccolo.scheda);
    std::printf("new entry saved with 3 attachments of 200 KB and 2 recipients, 1,000 entries: %.1f ms\n",
                piccolo.salvataggio);
    std::printf("new entry saved with 3 attachments of 200 KB and 2 recipients, 100,000 entries: %.1f ms (ratio %.2f, "
                "at most 1.5)\n",
                grande.salvataggio, grande.salvataggio / piccolo.salvataggio);
    std::printf("of which the save itself: %.1f ms on 1,000 entries, %.1f ms on 100,000 (ratio %.2f)\n",
                piccolo.conferma, grande.conferma, grande.conferma / piccolo.conferma);
    return 0;
}
