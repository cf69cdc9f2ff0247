// The register-entry pick-list: F4 through the main window's launcher, what it returns, and the
// reserved subjects it hides.
#include "prova_tabelle.h"

#include "lookups/frmprotocollof4.h"
#include "lookups/registra.h"
#include "shell/elenchiprincipali.h"
#include "shell/mainmodulo.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

// Two register entries in Protocollo, with this folder's windows and every main-window list
// registered under its launcher name for shell::ApriElenco.
class ElencoProtocolli : public ProvaTabelle
{
protected:
    void SetUp() override
    {
        ProvaTabelle::SetUp();
        // Clearing the windows before and after each test stops one test's window from being found
        // by the next.
        MainModulo::AzzeraFinestre();
        lookups::Registra();
        for (const shell::ElencoPrincipale& elenco : shell::ElenchiPrincipali())
            shell::RegistraElenco(elenco.cLanciatore, shell::LanciatorePrincipale(elenco));
        // Entry 7 is reserved; entry 5 comes first by number.
        const struct
        {
            int numero;
            const char* data;
            const char* oggetto;
            bool riservato;
        } voci[] = {{7, "2026-02-10", "Contratto del personale", true}, {5, "2026-03-01", "Fattura", false}};
        for (const auto& voce : voci)
            m_id[voce.numero] = Inserisci("Protocollo",
                {"IDConfigurazione", "IDIndirizzo", "IDClassificazione", "Numero", "Data", "Duplicato", "Oggetto", "Riservato"},
                {1, 0, 0, voce.numero, QDate::fromString(QString::fromLatin1(voce.data), Qt::ISODate), "", voce.oggetto,
                    voce.riservato});
    }
    void TearDown() override
    {
        MainModulo::AzzeraFinestre();
        ProvaTabelle::TearDown();
    }

    // PosizionaRecord takes an Id, and the Ids come from the inserts, so they are kept by entry
    // number.
    std::map<int, int> m_id; // Id by number
};

TEST_F(ElencoProtocolli, F4PutsTheChosenNumberIntoTheFieldAndItsDateIntoTheLabel)
{
    QWidget stampa; // the register print's number range
    auto* numero = new QLineEdit(&stampa);
    auto* etichetta = new QLabel(&stampa);
    // The list opens on 7, the first number from 6 on. That row is the one chosen, so the field
    // gets "7" and the label gets the entry's date as day/month/year.
    numero->setText(QStringLiteral("6")); // the list opens on the first entry from that number on
    ScegliAllApertura("frmProtocolloF4");
    ASSERT_TRUE(shell::ApriElenco("ElencoProtocolliF4", numero, etichetta));
    EXPECT_EQ(numero->text(), "7");
    EXPECT_EQ(etichetta->text(), "10/02/2026");
}

TEST_F(ElencoProtocolli, AReservedSubjectIsHiddenOnlyWhileTheArchiveHasAPasswordForIt)
{
    // With a password set, the reserved entry's subject column shows "Documento riservato". With
    // an empty password it shows the real subject.
    for (const auto& [password, oggetto] :
        {std::pair{"segreta", "Documento riservato"}, std::pair{"", "Contratto del personale"}}) {
        SCOPED_TRACE(password);
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QString::fromLatin1(password));
        qoSistema::RisposteMessaggio messaggi;
        QPointer<frmProtocolloF4> finestra =
            dynamic_cast<frmProtocolloF4*>(MainModulo::CreaFinestra(QStringLiteral("frmProtocolloF4")));
        finestra->show();
        // The wait ends when set-up is over or the window has gone. A vanished window then fails
        // the next assertion, which prints the first message shown.
        ASSERT_TRUE(Attendi([&] { return !finestra || ProvaExplorerBar::SetupConcluso(*finestra->qoExplorerBar1); }));
        ASSERT_TRUE(finestra) << messaggi.mostrati().value(0).testo.toStdString();
        ASSERT_TRUE(finestra->qoExplorerBar1->PosizionaRecord(m_id[7]));
        auto* griglia = finestra->findChild<QTableView*>("dbgElenco");
        const QModelIndex corrente = griglia->currentIndex();
        ASSERT_TRUE(corrente.isValid());
        // In the grid, column 0 holds the number and column 3 the subject.
        EXPECT_EQ(griglia->model()->index(corrente.row(), 0).data().toString(), "7");
        EXPECT_EQ(griglia->model()->index(corrente.row(), 3).data().toString(), oggetto);
        finestra->close();
        Scorri();
    }
}
