#include "bench/programma_bench.h"
#include "core/database.h"
#include "core/messaggio.h"
#include "framework/grigliacelle.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "register/frmprotocollo.h"
#include "register/salvataggio.h"
#include "shell/dittainlinea.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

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

Tempi MisuraArchivio(const QString& sigla, int voci, const QStringList& allegati)
{
    const int nId = CreaArchivio(sigla, voci);
    Tempi tempi;
    for (int giro = 0; giro < 5; ++giro)
        for (const bool lProtetti : {false, true})
            Misura(nId, lProtetti, tempi);
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QString());
    for (int giro = 0; giro < 5; ++giro)
        MisuraSalvataggio(allegati, tempi);
    qoGestioneTabelle::ChiudiDatabase(kDb);
    return tempi;
}

// Saves `voci` new entries, each with the three attachments `allegati` and the number the card would
// propose, into the attachments folder `cartella` through the save module, waiting for the write
// lock as long as the program does: the time of each save in ms, or -1 for a refused one.
std::vector<double> SalvaVoci(db::Connection& archivio, const QString& cartella, const QStringList& allegati, int voci)
{
    std::vector<double> tempi;
    for (int i = 0; i < voci; ++i) {
        QElapsedTimer tempo;
        tempo.start();
        salvataggioProtocollo::Voce voce;
        voce.numero = static_cast<long>(
            db::Recordset::open(archivio, QStringLiteral("SELECT Max(Numero) FROM Protocollo")).value(0).toLongLong() + 1);
        voce.numeroProposto = true;
        voce.data = QDate::currentDate();
        for (int n = 0; n < allegati.size(); ++n)
            voce.allegati.push_back({n + 1, QStringLiteral("Allegato"), QStringLiteral(".pdf"), allegati.at(n)});
        const bool salvata = salvataggioProtocollo::Salva(archivio, voce, cartella).salvato;
        tempi.push_back(salvata ? double(tempo.nsecsElapsed()) / 1e6 : -1);
    }
    return tempi;
}

double Mediana(std::vector<double> tempi)
{
    std::sort(tempi.begin(), tempi.end());
    return tempi.empty() ? 0 : tempi[tempi.size() / 2];
}

// Another workstation of the three that save at once: "postazione <database> <key> <folder> <voci>
// <attachment>...". Prints its refused saves and its longest save.
int Postazione(const QStringList& argomenti)
{
    auto archivio = db::Connection::open(argomenti.at(0), argomenti.at(1));
    const std::vector<double> tempi = SalvaVoci(archivio, argomenti.at(2), argomenti.mid(4), argomenti.at(3).toInt());
    std::printf("%d %.1f\n", int(std::count(tempi.begin(), tempi.end(), -1.0)), *std::max_element(tempi.begin(), tempi.end()));
    return 0;
}

struct TempiCartella
{
    double salvataggio = 0; // the median of a save with three attachments
    int rifiutati = 0;      // saves refused with three workstations saving at once
    int salvati = 0;
    double piuLungo = 0;    // the longest save of those
};

// An archive whose attachments folder holds `file` files: the median time of a save with three
// attachments; then three workstations (processes of this program) saving at once there.
TempiCartella MisuraCartella(int file, const QStringList& allegati)
{
    const QString sigla = QStringLiteral("F%1").arg(file);
    CreaArchivio(sigla, 1000);
    db::Connection& archivio = qoGestioneTabelle::colDatabase(kDb);
    const QString cartella = qoSistema::Percorso(4) + sigla + QStringLiteral("-Allegati/");
    QDir().mkpath(cartella);
    for (int i = 0; i < file; ++i) {
        QFile altro(cartella + QStringLiteral("%1-1").arg(1000000 + i));
        if (altro.open(QIODevice::WriteOnly))
            altro.write("allegato");
    }
    TempiCartella tempi;
    salvataggioProtocollo::PulisciCartella(archivio, cartella); // as the register opens
    tempi.salvataggio = Mediana(SalvaVoci(archivio, cartella, allegati, 21));

    constexpr int kVoci = 20;
    std::array<QProcess, 3> postazioni;
    for (QProcess& postazione : postazioni)
        postazione.start(QCoreApplication::applicationFilePath(),
                         QStringList{QStringLiteral("postazione"), archivio.path(), qoGestioneTabelle::PasswordDatabase(),
                                     cartella, QString::number(kVoci)} +
                             allegati);
    for (QProcess& postazione : postazioni) {
        postazione.waitForFinished(-1);
        const QList<QByteArray> esito = postazione.readAllStandardOutput().trimmed().split(' ');
        tempi.rifiutati += esito.value(0).toInt();
        tempi.salvati += kVoci - esito.value(0).toInt();
        tempi.piuLungo = std::max(tempi.piuLungo, esito.value(1).toDouble());
    }
    qoGestioneTabelle::ChiudiDatabase(kDb);
    return tempi;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "postazione") == 0) {
        QCoreApplication applicazione(argc, argv);
        return Postazione(applicazione.arguments().mid(2));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgrammaBench programma({QStringLiteral("mnuProtocollo.HTM")});
    qoSistema::RisposteMessaggio risposte; // the notice of a save without a main document

    QStringList allegati;
    for (int i = 1; i <= 3; ++i) {
        allegati << qoSistema::Percorso(4) + QStringLiteral("allegato%1.pdf").arg(i);
        QFile file(allegati.last());
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(200 * 1024, char('0' + i)));
    }
    const TempiCartella mille = MisuraCartella(1000, allegati);
    const TempiCartella centomila = MisuraCartella(100000, allegati);
    std::printf("save with 3 attachments of 200 KB through the save module, attachments folder of 1,000 files: %.1f ms\n",
                mille.salvataggio);
    std::printf("the same, folder of 100,000 files: %.1f ms (ratio %.2f, at most 1.5)\n", centomila.salvataggio,
                centomila.salvataggio / mille.salvataggio);
    for (const auto& [file, tempi] : {std::pair{"1,000", mille}, std::pair{"100,000", centomila}})
        std::printf("three workstations saving at once, folder of %s files: %d saved, %d refused (none expected), "
                    "longest %.1f ms\n",
                    file, tempi.salvati, tempi.rifiutati, tempi.piuLungo);

    const Tempi piccolo = MisuraArchivio(QStringLiteral("PICCOLO"), 1000, allegati);
    const Tempi grande = MisuraArchivio(QStringLiteral("GRANDE"), 100000, allegati);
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
