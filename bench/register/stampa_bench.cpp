// The register print of 2,000 entries chosen by date out of 100,000 (with 200,000 search-key
// links), written to PDF in portrait and in landscape; landscape also reads each entry's
// classification and keys, and may take at most 1.5 times the portrait print.
#include "bench/ambiente_bench.h"
#include "core/database.h"
#include "core/datiglobali.h"
#include "core/tabelle.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/print/output_choice.h"
#include "register/selezionestampa.h"
#include "register/stamparegistro.h"
#include "shell/dittainlinea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Connection key the benchmark archive is opened under; Misura opens its query on the same key, so
// both must name the same connection.
const QString kDb = QStringLiteral("dbProtocollo");
// With kPerGiorno this gives 100000 / 2000 = 50 days of entries, counted from kInizio.
constexpr int kVoci = 100000;
constexpr int kPerGiorno = 2000; // entries registered on each day
// First registration date. Entry i falls on kInizio plus (i - 1) / kPerGiorno days, so entries 1
// to 2000 fall on day 0 and 2001 to 4000 on day 1.
const QDate kInizio(2024, 1, 1);

// Builds the "GRANDE" archive with its relations and opens it under kDb from folder-table entry 5.
// It fills the archive inside one transaction: one configuration row, 50 rows each of keys,
// classifications and correspondents, then kVoci entries with two key links each.
void CreaArchivio()
{
    // Unless NoteTecniche holds, StrutturaProtocollo also stores the GRANDE archive folder as
    // folder-table entry 5, which the open on the next line reads.
    mStruttureMDB::StrutturaProtocollo(QStringLiteral("GRANDE"), true);
    qoGestioneTabelle::ApriDatabase(5, QStringLiteral("Protocollo"), kDb);
    db::Connection& db = qoGestioneTabelle::colDatabase(kDb);
    // Every insert below becomes visible together at the commit at the end of this function.
    db::Transaction transazione(db);
    db.execute(QStringLiteral("INSERT INTO Configurazione (Sigla, Prefisso1) VALUES ('GRANDE', 'P/')"));
    const char* const chiavi[] = {"Fatture", "Contratti", "Urgente", "Personale", "Forniture"};
    // k % 5 cycles the five words, so key 1 is "Contratti1", key 5 "Fatture5" and key 50
    // "Fatture50".
    for (int k = 1; k <= 50; ++k) {
        db.execute(QStringLiteral("INSERT INTO Chiavi (Descrizione) VALUES (?)"),
                   {QString::fromLatin1(chiavi[k % 5]) + QString::number(k)});
        db.execute(QStringLiteral("INSERT INTO Classificazioni (Descrizione) VALUES (?)"),
                   {QStringLiteral("Categoria %1").arg(k)});
        db.execute(QStringLiteral("INSERT INTO Indirizzi (DescrizioneUtente) VALUES (?)"),
                   {QStringLiteral("Corrispondente %1").arg(k)});
    }
    // Entry i gets correspondent and classification i % 50 + 1 (entry 1 gets 2, entry 50 gets 1),
    // number i, Entrata true for even i, and day (i - 1) / kPerGiorno.
    for (int i = 1; i <= kVoci; ++i) {
        db.execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, Data, "
                                  "Numero, Entrata, Oggetto) VALUES (1, ?, ?, ?, ?, ?, ?)"),
                   {i % 50 + 1, i % 50 + 1, kInizio.addDays((i - 1) / kPerGiorno), i, i % 2 == 0,
                    QStringLiteral("Oggetto della registrazione %1").arg(i)});
        // Keys (i % 50) + 1 and ((i + 1) % 50) + 1 for each entry, which makes 2 × 100,000 =
        // 200,000 ChiaviLink rows.
        for (int k = 0; k < 2; ++k)
            db.execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (?, ?)"),
                       {(i + k) % 50 + 1, i});
    }
    transazione.commit();
}

// Milliseconds of the print of one day's entries, from the query to the written PDF.
double Misura(QWidget& finestra, bool lOrizzontale)
{
    // Selects by date only, over a single day: kInizio plus 25 days, which holds entries 50,001 to
    // 52,000, that is 2,000 entries.
    registro::OpzioniStampa opzioni;
    opzioni.lData = true;
    opzioni.dataDal = opzioni.dataAl = kInizio.addDays(25);
    const registro::Selezione selezione = registro::SelezioneStampa(opzioni);
    // The timer starts after the selection is built, so it measures the table open and the print
    // only.
    QElapsedTimer tempo;
    tempo.start();
    qoGestioneTabelle::GuardiaTabella tabella(QStringLiteral("TabProtocollo"));
    qoGestioneTabelle::ApriTabella(kDb, selezione.sql, tabella.alias(), false, selezione.parametri);
    registro::StampaRegistro(&finestra, qoGestioneTabelle::colTabelle(tabella.alias()), lOrizzontale, false);
    // Nanoseconds divided by 1e6 give milliseconds with a fraction, e.g. 1,234,500,000 ns gives
    // 1234.5 ms.
    return double(tempo.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteBench ambiente;
    // The same archive code that CreaArchivio builds and fills.
    mDittaInLinea::Codice = QStringLiteral("GRANDE");
    CreaArchivio();

    const QString pdf = ambiente.cartella.filePath(QStringLiteral("registro.pdf"));
    // Every print start request is answered with PDF output to one path in the bench folder, so
    // each of the ten runs prints there.
    qoprint::setOutputChooser([pdf](const qoprint::StartRequest&) {
        return std::optional<qoprint::OutputChoice>({qoprint::OutputKind::Pdf, pdf, {}});
    });
    QWidget finestra;
    finestra.setWindowTitle(QStringLiteral("Stampa Protocollo"));
    // The best of five runs each, taken in turns so that a busy machine weighs on both alike.
    double verticale = 1e12;
    // Both minima start at 1e12 so that the first run always replaces them.
    double orizzontale = 1e12;
    for (int giro = 0; giro < 5; ++giro) {
        verticale = std::min(verticale, Misura(finestra, false));
        orizzontale = std::min(orizzontale, Misura(finestra, true));
    }
    std::printf("register print of 2,000 of 100,000 entries (200,000 key links), portrait: %.1f ms\n", verticale);
    // The ratio is only printed, e.g. 300 ms portrait and 420 ms landscape print 1.40. main
    // returns 0 whatever the ratio.
    std::printf("the same in landscape with classifications and keys: %.1f ms (ratio %.2f, at most 1.5)\n", orizzontale,
                orizzontale / verticale);
    qoGestioneTabelle::ChiudiDatabase(kDb);
    return 0;
}
