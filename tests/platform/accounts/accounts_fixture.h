#pragma once

#include "platform/accounts/qouseraccounts.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

inline const QString kChiave = QStringLiteral("QO-Prova");
inline const QString kPasswordAdmin = QStringLiteral("Admin-segreta1");

// A data folder with an empty catalogue database and the component set up on it; the waits of
// refused logins are recorded and move a clock of the test instead of being spent.
class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::Connection::open(catalogo(), kChiave, db::OpenMode::CreateIfMissing).close();
        configura(conti);
        conti.ImpostaNomeProgramma("Pelvora");
        conti.ImpostaDescrizioneProgramma("Archiviazione Documenti");
        conti.ImpostaMenu({{"&Apri Archivio", "Apri", 10000002},
                           {"&Rubrica Indirizzi", "Indirizzi", 11110007},
                           {"&Archivio Documenti", "Protocollo", 11110008},
                           {"&Archivio Documenti Altra Risoluzione", "Protocollo800", 11110008},
                           {"&Esci", "Esci", 0}});
        conti.ImpostaUsaMenu(true);
        conti.Inizializza();
    }

    // Another copy of the component (another workstation, or the program started again) on the
    // same database, unless a file name or key is given; its waits are recorded too.
    void configura(QOUserAccounts& copia, const QString& nomeFile = QStringLiteral("CatalogoProtocolli.mdb"),
                   const QString& chiave = kChiave)
    {
        copia.ImpostaNomeDatabase(nomeFile);
        copia.ImpostaPercorsoDatabase(m_cartella.path());
        copia.ImpostaChiaveDatabase(chiave);
        copia.ImpostaAttesa([this](std::chrono::milliseconds durata) {
            attese.push_back(durata);
            if (primaDellAttesa)
                primaDellAttesa();
            adesso = adesso.addMSecs(durata.count());
        });
        copia.ImpostaOrologio([this] { return adesso; });
    }

    QString catalogo() const { return m_cartella.filePath("CatalogoProtocolli.mdb"); }

    // Accounts on, with the administrator "Admin" logged in.
    void accediComeAmministratore()
    {
        conti.AttivaAccount("Admin", kPasswordAdmin);
        ASSERT_TRUE(conti.Accedi("Admin", kPasswordAdmin));
    }

    int creaUtente(const QString& nome, const QString& password, QByteArray diritti = {})
    {
        return conti.SalvaUtente({0, nome, {}, false, diritti, 0, {}}, password);
    }

    // One column of a table of the catalogue, row by row.
    QStringList colonna(const QString& sql)
    {
        auto connessione = db::Connection::open(catalogo(), kChiave);
        auto righe = db::Recordset::open(connessione, sql);
        QStringList valori;
        for (; !righe.isEOF(); righe.moveNext())
            valori << righe.value(0).toString();
        return valori;
    }

    QOUserAccounts conti;
    std::vector<std::chrono::milliseconds> attese;
    QDateTime adesso{QDate(2026, 3, 2), QTime(9, 0)};
    std::function<void()> primaDellAttesa;  // runs as a wait begins; may throw to end the program there

private:
    QTemporaryDir m_cartella;
};

// Runs `passo` and gives the refusal's text, or "" when it went through.
template <typename Passo>
QString rifiuto(Passo passo)
{
    try {
        passo();
    } catch (const utenti::ErroreAccount& errore) {
        return QString::fromStdString(errore.what());
    }
    return {};
}
