/*
 * Times printing the documents list on a temporary archive of 20,000 entries, read two ways:
 * through the list query `QueryDocumenti` with names from `NomiDallaRubrica`, and through one LEFT
 * JOIN that carries each name in a `NomeUnito` column. `main` builds the archive structure in a
 * temporary folder, opens it under `kArchivio` and fills it with `Riempi`. It also sends every
 * print to one PDF file through the output chooser. Each way is printed three times, its best time
 * kept, and the two times and their ratio are printed.
 */
#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/percorsi.h"
#include "core/tabelle.h"
#include "lookups/stampadocumenti.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/print/output_choice.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

const QString kArchivio = QStringLiteral("dbProtocollo");
// Each address ends up on 10 of the 20,000 entries.
constexpr int kIndirizzi = 2000;
constexpr int kVoci = 20000;

void Riempi()
{
    db::Connection& archivio = qoGestioneTabelle::colDatabase(kArchivio);
    // All 22,000 inserts run in this one transaction, committed only at the end.
    db::Transaction transazione(archivio);
    for (int i = 1; i <= kIndirizzi; ++i)
        archivio.execute("INSERT INTO Indirizzi (DescrizioneUtente) VALUES (?)", {QStringLiteral("Nominativo %1").arg(i)});
    const QDate inizio(2024, 1, 1);
    for (int i = 1; i <= kVoci; ++i)
        archivio.execute("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, Numero, Data, "
                         "Oggetto, Estensione, Note, Operatore) VALUES (1, ?, 0, ?, ?, ?, 'pdf', 'nota', 'MARIO')",
            {i % kIndirizzi + 1, i, inizio.addDays(i % 365), QStringLiteral("Oggetto della voce %1").arg(i)});
    transazione.commit();
}

double Stampa(QWidget& finestra, const QString& sql, const lookups::NomeNominativo& nome)
{
    // The time covers opening the recordset as well as the print itself.
    QElapsedTimer tempo;
    tempo.start();
    qoGestioneTabelle::GuardiaTabella elenco(QStringLiteral("TabElenco"));
    qoGestioneTabelle::ApriTabella(kArchivio, sql, elenco.alias());
    lookups::StampaElencoDocumenti(&finestra, qoGestioneTabelle::colTabelle(elenco.alias()), false, nome);
    // Nanoseconds to milliseconds.
    return double(tempo.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    // Path 4 is set to a DIT folder inside the temporary folder and created on the next line,
    // before the archive structure is built.
    qoSistema::Percorso(4, cartella.filePath(QStringLiteral("DIT/")));
    QDir().mkpath(qoSistema::Percorso(4));
    mStruttureMDB::StrutturaProtocollo(QStringLiteral("A1"), true);
    qoGestioneTabelle::ApriDatabase(5, QStringLiteral("Protocollo"), kArchivio);
    Riempi();
    const QString pdf = cartella.filePath(QStringLiteral("documenti.pdf"));
    // No print asks where to write: every print goes to the same PDF path and overwrites it.
    qoprint::setOutputChooser([&](const qoprint::StartRequest&) {
        return std::optional<qoprint::OutputChoice>({qoprint::OutputKind::Pdf, pdf, {}});
    });

    QWidget finestra;
    const QString perNominativo = lookups::QueryDocumenti({}, {});
    const QString unita = QStringLiteral("SELECT Protocollo.*, Indirizzi.DescrizioneUtente AS NomeUnito FROM Protocollo "
                                         "LEFT JOIN Indirizzi ON Indirizzi.ID = Protocollo.IDIndirizzo "
                                         "ORDER BY IDIndirizzo, Data, Numero");
    const lookups::NomeNominativo dallUnione = [](const db::Recordset& riga) {
        return riga.value(QStringLiteral("NomeUnito")).toString();
    };
    // Starting high lets the first `std::min` take the first measured time.
    double tempi[2] = {1e12, 1e12};
    // The two ways alternate in each round, so both see the same warm caches.
    for (int giro = 0; giro < 3; ++giro) {
        tempi[0] = std::min(tempi[0], Stampa(finestra, perNominativo, lookups::NomiDallaRubrica()));
        tempi[1] = std::min(tempi[1], Stampa(finestra, unita, dallUnione));
    }
    std::printf("documents print, names per correspondent: %.0f ms\ndocuments print, names from one join: %.0f ms\n"
                "ratio: %.2f\n",
        tempi[0], tempi[1], tempi[0] / tempi[1]);
    qoGestioneTabelle::ChiudiDatabase(kArchivio);
    return 0;
}
