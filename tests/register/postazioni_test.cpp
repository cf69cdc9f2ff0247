// Two workstations saving new entries on one archive at the same time.
#include "prova_documenti.h"

#include <QProcess>
#include <QSet>

using ProtocolloPostazioni = ProtocolloConDocumenti;

TEST_F(ProtocolloPostazioni, TwoWorkstationsSavingAtOnceGetEveryNumberOnce)
{
    const QString percorso = db().path();
    std::array<QProcess, 2> postazioni;
    for (QProcess& postazione : postazioni)
        postazione.start(QStringLiteral(POSTAZIONE_PROVA),
                         {percorso, qoGestioneTabelle::PasswordDatabase(), QStringLiteral("50"), Allegati()});
    for (QProcess& postazione : postazioni) {
        ASSERT_TRUE(postazione.waitForFinished(240000));
        EXPECT_EQ(postazione.exitCode(), 0) << postazione.readAllStandardOutput().toStdString();
    }
    QSet<long> numeri;
    for (db::Recordset righe = db::Recordset::open(db(), QStringLiteral("SELECT Numero FROM Protocollo"));
         !righe.isEOF(); righe.moveNext())
        numeri.insert(static_cast<long>(righe.value(0).toLongLong()));
    EXPECT_EQ(Conta(QStringLiteral("Protocollo")), 100);
    EXPECT_EQ(numeri.size(), 100);
    EXPECT_EQ(*std::min_element(numeri.begin(), numeri.end()), 1);
    EXPECT_EQ(*std::max_element(numeri.begin(), numeri.end()), 100);
}
