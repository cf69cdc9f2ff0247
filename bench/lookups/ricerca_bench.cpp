// Times a whole menu search on the built menu-search database (working copy present: the delivered
// file check, the copy check, the open under the database key, the weights, the view read and the
// close) against the same work in raw SQLCipher calls on the copy, in the same run. Target: a
// ratio of at most 3.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPELVORA_BENCH=ON -DPELVORA_TESTS=OFF
//   cmake --build build-bench --target ricerca_bench ricerca_menu && build-bench/bench/lookups/ricerca_bench

#include "core/database.h"
#include "core/percorsi.h"
#include "lookups/archivioricerca.h"
#include "lookups/paginaricerca.h"
#include "platform/db/collation.h"
#include "platform/settings/registry.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kGiri = 20;
const QString kTesto = QStringLiteral("stampa registro indirizzi");

void Verifica(int rc, sqlite3* handle)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(handle));
}

// Open with the key, the weights, every row of the view, close.
int CercaDiretta(const QString& file, const QByteArray& chiave, const QByteArray& aggiornamento)
{
    sqlite3* handle = nullptr;
    Verifica(sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr), handle);
    Verifica(sqlite3_key(handle, chiave.constData(), int(chiave.size())), handle);
    Verifica(sqlite3_create_collation(handle, "JET", SQLITE_UTF8, nullptr,
                 [](void*, int lunghezzaA, const void* a, int lunghezzaB, const void* b) {
                     return db::compareText({static_cast<const char*>(a), std::size_t(lunghezzaA)},
                         {static_cast<const char*>(b), std::size_t(lunghezzaB)});
                 }),
        handle);
    Verifica(sqlite3_exec(handle, aggiornamento.constData(), nullptr, nullptr, nullptr), handle);
    sqlite3_stmt* lettura = nullptr;
    Verifica(sqlite3_prepare_v2(handle, "SELECT * FROM Risultati", -1, &lettura, nullptr), handle);
    int righe = 0;
    while (sqlite3_step(lettura) == SQLITE_ROW)
        ++righe;
    sqlite3_finalize(lettura);
    sqlite3_close_v2(handle);
    return righe;
}

double Mediana(const std::function<void()>& lavoro)
{
    std::vector<double> tempi;
    for (int i = 0; i < kGiri; ++i) {
        QElapsedTimer tempo;
        tempo.start();
        lavoro();
        tempi.push_back(double(tempo.nsecsElapsed()) / 1e6);
    }
    std::nth_element(tempi.begin(), tempi.begin() + kGiri / 2, tempi.end());
    return tempi[kGiri / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    QORegistry::ImpostaArchivio(cartella.filePath(QStringLiteral("Pelvora.ini")));
    const QString programma = cartella.filePath(QStringLiteral("programma/"));
    QDir().mkpath(programma);
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../../program/Pelvora.mdb"),
            programma + QStringLiteral("Pelvora.mdb"))) {
        std::fprintf(stderr, "build the target ricerca_menu first\n");
        return 1;
    }
    qoSistema::Percorso(0, programma);
    archivioRicerca::ImpostaCartellaCopia(cartella.filePath(QStringLiteral("copia/")));

    std::size_t trovate = 0;
    const auto intera = [&] { trovate = archivioRicerca::Cerca(kTesto).value_or(QList<paginaRicerca::RigaRisultato>{}).size(); };
    intera(); // makes the working copy
    const double programmaMs = Mediana(intera);
    const QString copia = archivioRicerca::CartellaCopia() + QStringLiteral("Pelvora.mdb");
    const QByteArray chiave = qoGestioneTabelle::PasswordDatabase().toUtf8();
    const QByteArray aggiornamento = paginaRicerca::SqlPesi(kTesto).toUtf8();
    int dirette = 0;
    const double direttaMs = Mediana([&] { dirette = CercaDiretta(copia, chiave, aggiornamento); });
    std::printf("rows: program %zu, raw %d\nwhole search %.1f ms   raw SQLCipher %.1f ms   ratio %.2f\n", trovate, dirette,
        programmaMs, direttaMs, programmaMs / direttaMs);
    return 0;
}
