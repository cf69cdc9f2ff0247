// Another workstation writing the entries of a list, a step every fifth of a second, until it is
// killed: opens the file named first (key second) and commits in each step a new entry, a new
// description for one of the first entries (which moves it in an order by description) and the
// removal of the entry it added two steps before; the first entries are never removed. The third argument names it
// and seeds its choices, the fourth is the number of first entries. Prints "pronta" once it has
// written each of the three.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <deque>
#include <random>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    auto archivio = db::Connection::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const QString nome = QString::fromLocal8Bit(argv[3]);
    const int prime = QString::fromLocal8Bit(argv[4]).toInt();
    std::mt19937 caso(nome.toUInt());
    std::uniform_int_distribution<int> prima(1, prime);
    std::deque<int> aggiunte;
    for (int passo = 0;; ++passo) {
        try {
            db::Transaction transazione(archivio);
            const QString descrizione = QStringLiteral("W%1-%2").arg(nome).arg(passo);
            archivio.execute("INSERT INTO Voci (Codice, Descrizione, Numero) VALUES ('W', ?, 1)", {descrizione});
            const int nuova =
                db::Recordset::open(archivio, "SELECT ID FROM Voci WHERE Descrizione = ?", {descrizione}).value(0).toInt();
            archivio.execute("UPDATE Voci SET Descrizione = ? WHERE ID = ?",
                             {QStringLiteral("%1-%2-%3").arg(QChar(u'A' + int(caso() % 26))).arg(nome).arg(passo),
                              prima(caso)});
            const bool togliePrima = aggiunte.size() == 2;
            if (togliePrima)
                archivio.execute("DELETE FROM Voci WHERE ID = ?", {aggiunte.front()});
            transazione.commit();
            if (togliePrima)
                aggiunte.pop_front();
            aggiunte.push_back(nuova);
        } catch (const db::Error& errore) {
            std::fprintf(stderr, "%s\n", errore.what()); // a lock held too long: the next step tries again
        }
        if (passo == 2) {
            std::puts("pronta");
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a busy workstation's pace
    }
}
