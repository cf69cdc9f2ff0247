// Two workstations on one archive: saving new entries at the same time, and one's register list while
// the other saves.
#include "prova_documenti.h"

#include "framework/datielenco.h"

#include <QProcess>
#include <QSet>
#include <QTableView>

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

// The register list of one workstation while another saves entries: the rows as of its reading stay
// whole, and its own save and delete bring in what the other saved meanwhile.
TEST_F(ProtocolloPostazioni, TheRegisterListLosesNoEntryWhileAnotherWorkstationSaves)
{
    const auto altraSalva = [&](int voci) {
        QProcess altra;
        altra.start(QStringLiteral(POSTAZIONE_PROVA),
                    {db().path(), qoGestioneTabelle::PasswordDatabase(), QString::number(voci), Allegati()});
        ASSERT_TRUE(altra.waitForFinished(60000));
        ASSERT_EQ(altra.exitCode(), 0) << altra.readAllStandardOutput().toStdString();
    };
    const auto numeriInArchivio = [&] {
        std::vector<long> numeri;
        for (db::Recordset righe = db::Recordset::open(db(), QStringLiteral("SELECT Numero FROM Protocollo ORDER BY Numero"));
             !righe.isEOF(); righe.moveNext())
            numeri.push_back(static_cast<long>(righe.value(0).toLongLong()));
        return numeri;
    };
    for (const int voci : {12, 2500}) {
        SCOPED_TRACE(voci);
        db().execute(QStringLiteral("DELETE * FROM Protocollo"));
        {
            db::Transaction transazione(db());
            for (int numero = 1; numero <= voci; ++numero)
                Inserisci({numero});
            transazione.commit();
        }
        frmProtocollo& f = Apri();
        auto* griglia = f.findChild<QTableView*>(QStringLiteral("dbgElenco"));
        auto* elenco = qobject_cast<DatiElenco*>(griglia->model());
        ASSERT_NE(elenco, nullptr);
        // The list "per numero", read from its end as a grid scrolled upwards reads it.
        const auto numeriInElenco = [&] {
            std::vector<long> numeri(std::size_t(elenco->RecordCount()));
            for (int riga = int(numeri.size()) - 1; riga >= 0; --riga)
                numeri[std::size_t(riga)] = static_cast<long>(elenco->Valore(riga, QStringLiteral("Numero")).toLongLong());
            return numeri;
        };
        const std::vector<long> letti = numeriInArchivio();
        ASSERT_EQ(elenco->RecordCount(), voci);

        altraSalva(2);
        EXPECT_EQ(numeriInElenco(), letti) << "another workstation saved after the list was read";

        NuovaScheda(f, voci + 10);
        altraSalva(2);
        Conferma(f);
        f.qoExplorerBar1->ButtonANNULLA()->click();
        EXPECT_EQ(numeriInElenco(), numeriInArchivio()) << "after this workstation's save";

        altraSalva(1);
        ASSERT_TRUE(f.qoExplorerBar1->PosizionaRecord(Valore(QStringLiteral("SELECT ID FROM Protocollo WHERE Numero=?"),
                                                             {static_cast<qlonglong>(voci / 2)})
                                                          .toInt()));
        {
            qoSistema::RisposteMessaggio si({qoSistema::kSI});
            f.qoExplorerBar1->KeyUp(Qt::Key_Delete, Qt::NoModifier);
            EXPECT_EQ(si.mostrati().size(), 1);
        }
        EXPECT_EQ(numeriInElenco(), numeriInArchivio()) << "after this workstation's delete";
        m_finestra->close();
        delete m_finestra;
    }
}
