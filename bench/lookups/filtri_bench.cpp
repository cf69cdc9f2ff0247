// The every-key filter of the register on 100,000 entries with 300,000 key links over 200 keys, a
// key carried by 50,000 entries ticked: the dialog's OK (which also writes the entries-by-key
// query) plus counting the entries its condition selects through the database layer, against the
// same count on the same file with raw SQLCipher calls, in the same run. Target: ratio at most 3.
#include "bench/programma_bench.h"
#include "core/database.h"
#include "core/tabelle.h"
#include "lookups/filtri.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeWidget>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

const QString kDb = QStringLiteral("dbProtocollo");
constexpr int kVoci = 100000;
constexpr int kChiavi = 200;

void Riempi()
{
    db::Connection& archivio = qoGestioneTabelle::colDatabase(kDb);
    db::Transaction transazione(archivio);
    for (int k = 1; k <= kChiavi; ++k)
        archivio.execute(QStringLiteral("INSERT INTO Chiavi (Descrizione) VALUES (?)"), {QStringLiteral("chiave%1").arg(k)});
    const auto collega = [&](int chiave, int voce) {
        archivio.execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (?, ?)"), {chiave, voce});
    };
    for (int i = 1; i <= kVoci; ++i) {
        archivio.execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, "
                                        "Numero, Oggetto) VALUES (1, 0, 0, ?, ?)"),
            {i, QStringLiteral("Oggetto %1").arg(i)});
        // Key 1 on the first half; two other keys on every entry, a third on the first half.
        collega(2 + (i * 7) % (kChiavi - 1), i);
        collega(2 + (i * 13 + 5) % (kChiavi - 1), i);
        if (i <= kVoci / 2) {
            collega(1, i);
            collega(2 + (i * 31 + 11) % (kChiavi - 1), i);
        }
    }
    transazione.commit();
}

double Millisecondi(const QElapsedTimer& tempo)
{
    return double(tempo.nsecsElapsed()) / 1e6;
}

// Confirms the key dialog with key 1 ticked and counts the entries of its condition.
double ConfermaEConta(int& trovate)
{
    QPointer<frmChiaviRicercaF4> finestra = new frmChiaviRicercaF4;
    finestra->show();
    while (finestra && finestra->lswChiavi->topLevelItemCount() == 0)
        QCoreApplication::processEvents();
    finestra->lswChiavi->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QElapsedTimer tempo;
    tempo.start();
    finestra->qoExplorerBar1->ButtonOK()->click();
    const QString filtro = mDittaInLinea::colDatiGlobali().Item(QStringLiteral("Filtro")).toString();
    trovate = db::Recordset::open(qoGestioneTabelle::colDatabase(kDb),
        QStringLiteral("SELECT Count(*) FROM Protocollo WHERE (") + filtro + u')')
                  .value(0)
                  .toInt();
    const double ms = Millisecondi(tempo);
    delete finestra.data();
    return ms;
}

// The same count with raw SQLCipher calls on the archive file, once it is open with its key.
double ContaDiretto(const QString& file, const QString& filtro, int& trovate)
{
    sqlite3* handle = nullptr;
    const auto verifica = [&](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(handle));
    };
    verifica(sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr));
    const QByteArray chiave = qoGestioneTabelle::PasswordDatabase().toUtf8();
    verifica(sqlite3_key(handle, chiave.constData(), int(chiave.size())));
    verifica(sqlite3_exec(handle, "SELECT Count(*) FROM sqlite_master", nullptr, nullptr, nullptr)); // the key is derived here
    QElapsedTimer tempo;
    tempo.start();
    const QByteArray sql = (QStringLiteral("SELECT Count(*) FROM Protocollo WHERE (") + filtro + u')').toUtf8();
    sqlite3_stmt* istruzione = nullptr;
    verifica(sqlite3_prepare_v2(handle, sql.constData(), -1, &istruzione, nullptr));
    verifica(sqlite3_step(istruzione));
    trovate = sqlite3_column_int(istruzione, 0);
    sqlite3_finalize(istruzione);
    const double ms = Millisecondi(tempo);
    sqlite3_close_v2(handle);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgrammaBench programma({QStringLiteral("mnuChiaviRicercaF4.HTM")});
    mStruttureMDB::StrutturaProtocollo(QStringLiteral("A1"), true);
    qoGestioneTabelle::ApriDatabase(5, QStringLiteral("Protocollo"), kDb);
    Riempi();

    double strato = 1e12, diretto = 1e12;
    int trovateStrato = 0, trovateDiretto = 0;
    for (int giro = 0; giro < 3; ++giro) {
        strato = std::min(strato, ConfermaEConta(trovateStrato));
        const QString filtro = mDittaInLinea::colDatiGlobali().Item(QStringLiteral("Filtro")).toString();
        diretto = std::min(diretto, ContaDiretto(qoSistema::Percorso(5) + QStringLiteral("Protocollo.mdb"), filtro,
                                        trovateDiretto));
    }
    std::printf("every-key filter, OK and count (%d entries): %.1f ms\n", trovateStrato, strato);
    std::printf("raw SQLCipher count (%d entries): %.1f ms\n", trovateDiretto, diretto);
    std::printf("ratio %.2f (at most 3)\n", strato / diretto);
    qoGestioneTabelle::ChiudiDatabase(kDb);
    return trovateStrato == trovateDiretto ? 0 : 1;
}
