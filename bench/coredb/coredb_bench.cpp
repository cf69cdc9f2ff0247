// Opens and closes an archive of 100,000 register rows 100 times through the connection registry
// (daily compaction asked for but not due), and the same number of times with a raw open of the
// SQLCipher file followed by the version-row query. Prints both times and their ratio.
//
// Usage: coredb_bench [repetitions]   (default 100)

#include "core/database.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/settings/registry.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRighe = 100000;

void creaArchivio(const QString& cartella)
{
    const QString percorso = cartella + QStringLiteral("Protocollo.mdb");
    // Both opens in the timed loops use the key from qoGestioneTabelle::PasswordDatabase, so the
    // archive is created with that same key here; the folder argument must end with a slash, as
    // the file names are appended to it directly.
    auto archivio = db::Connection::open(percorso, qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
    archivio.execute(QStringLiteral("CREATE TABLE ElencoProtocolli (ID COUNTER PRIMARY KEY, Numero LONG, "
                                    "Duplicato TEXT (1), DataProtocollo DATETIME, Oggetto TEXT (255), Note MEMO)"));
    // All 100,000 inserts run inside one transaction and are committed together further down.
    db::Transaction transazione(archivio);
    for (int i = 1; i <= kRighe; ++i)
        archivio.execute(QStringLiteral("INSERT INTO ElencoProtocolli (Numero, Duplicato, DataProtocollo, Oggetto, Note) "
                                        "VALUES (?, '', ?, ?, ?)"),
            {i, QStringLiteral("2026-03-01 00:00:00"), QStringLiteral("Oggetto della lettera numero %1").arg(i),
                QStringLiteral("Nota %1").arg(i)});
    transazione.commit();
    // The connection is closed before the copy, so the ".bak" is copied from the finished file.
    archivio.close();
    // The version row and a ".bak" of today: the daily compaction is not due.
    QFile::copy(percorso, cartella + QStringLiteral("Protocollo.bak"));
}

// Returns the total wall time in seconds of volte calls, measured with the monotonic steady_clock;
// the caller divides by volte, so 100 calls taking 0.5 s in all print as 5.0 ms each.
double secondi(int volte, const std::function<void()>& passo)
{
    const auto inizio = std::chrono::steady_clock::now();
    for (int i = 0; i < volte; ++i)
        passo();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform, so the benchmark runs without a display, but keeps a
    // platform already chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int volte = argc > 1 ? std::atoi(argv[1]) : 100;

    QTemporaryDir cartellaTemporanea;
    // The settings are written to a file in the temporary folder for this run.
    QORegistry::ImpostaArchivio(cartellaTemporanea.filePath(QStringLiteral("Pelvora.ini")));
    const QString cartella = cartellaTemporanea.path() + QLatin1Char('/');
    creaArchivio(cartella);
    // One open and close outside the timing, so the first registry open's cost is not in the
    // measured loop.
    qoGestioneTabelle::ApriDatabase(0, QStringLiteral("Protocollo"), QStringLiteral("dbProtocollo"), cartella, true);
    qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProtocollo"));

    const double registro = secondi(volte, [&] {
        // A failed open stops the run instead of being counted as a fast one.
        if (!qoGestioneTabelle::ApriDatabase(0, QStringLiteral("Protocollo"), QStringLiteral("dbProtocollo"), cartella, true))
            std::abort();
        qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProtocollo"));
    });
    const double grezzo = secondi(volte, [&] {
        auto archivio = db::Connection::open(cartella + QStringLiteral("Protocollo.mdb"), qoGestioneTabelle::PasswordDatabase());
        auto versione = db::Recordset::open(archivio, QStringLiteral("SELECT Versione FROM QOVersione"));
        // The raw side must actually read a row, or the run stops.
        if (versione.isEOF())
            std::abort();
    });
    // The run is rejected if either of these files is left in the folder after all the opens.
    if (QFile::exists(cartella + QStringLiteral("Protocollo.mdb_")) || QFile::exists(cartella + QStringLiteral("Protocollo.Flag")))
        std::abort();

    std::printf("%d opens and closes of an archive of %d rows\n", volte, kRighe);
    std::printf("  connection registry (compaction not due): %8.1f ms each\n", registro * 1000 / volte);
    std::printf("  raw open + version-row query:             %8.1f ms each\n", grezzo * 1000 / volte);
    std::printf("  ratio: %.2f (limit 2.00)\n", registro / grezzo);
    // Exit code 0 only when the registry path costs at most twice the raw path: 12 ms against 7 ms
    // gives 1.71 and passes, 15 ms against 7 ms gives 2.14 and fails.
    return registro / grezzo <= 2.0 ? 0 : 1;
}
