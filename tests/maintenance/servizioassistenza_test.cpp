// The support window: request codes, the cards, the checks before a send, and the session texts.
#include "tests/maintenance/prova_assistenza.h"

#include "framework/controlli.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

using namespace manutenzione::assistenza;

namespace {

// The largest qint64, used to push byte counts far past what an int can hold.
constexpr qint64 kEnorme = std::numeric_limits<qint64>::max();

} // namespace

// First case: 1032192 / 2644992 gives 39%. 1008 Kb over 80 s is 12.6 Kb/s. The 1612800 bytes left
// are 1575 Kb, which at that rate take 125 s, shown as "2 min 5 sec". Decimals use a comma and
// thousands a dot.
TEST(SessioneAssistenzaTest, ProgressFiguresAsTheUserReadsThem)
{
    const struct
    {
        qint64 conteggio, massimo;
        double trascorsi;
        const char* atteso;
    } casi[] = {
        {1032192, 2644992, 80, "39% (12,6 Kb/Sec) 1.575 Kb, 2 min 5 sec"},
        {1024, 10240, 2, "10% (0,5 Kb/Sec) 9 Kb"},                // no time left in the first 5 seconds
        {10240, 10240, 10, "100% (1,0 Kb/Sec) 0 Kb"},             // nothing left at the maximum
        {10240, 30720, 60, "33% (0,2 Kb/Sec) 20 Kb, 2 min "},     // whole minutes, no seconds
        {20480, 10240, 10, "100% (1,0 Kb/Sec) 0 Kb"},             // a count beyond the bar is held at its end
        {1024, 2048, 0, "1 Kb"},                                  // no elapsed time
        {1024, 0, 5, "0 Kb"},                                     // no maximum
        {kEnorme / 2, kEnorme, 1, "50% (4.503.599.627.370.496,0 Kb/Sec) 4.503.599.627.370.496 Kb"}, // near the top of qint64
    };
    // Each expected string also serves as the failure label, identifying the case.
    for (const auto& caso : casi)
        EXPECT_EQ(TestoAvanzamento(caso.conteggio, caso.massimo, caso.trascorsi), QString::fromUtf8(caso.atteso))
            << caso.atteso;
}

TEST(SessioneAssistenzaTest, TheProgressBarShowsByteCountsBeyondTheRangeOfIntScaledDown)
{
    // Massimo and Valore must give back the full qint64 figures, while the widget's int maximum
    // and value are scaled down. The scaled ratio must stay 0.25 within 1e-6.
    BarraAvanzamento barra;
    barra.ImpostaMassimo(kEnorme);
    barra.ImpostaValore(kEnorme / 4);
    EXPECT_EQ(barra.Massimo(), kEnorme);
    EXPECT_EQ(barra.Valore(), kEnorme / 4);
    ASSERT_GT(barra.maximum(), 0);
    EXPECT_NEAR(double(barra.value()) / barra.maximum(), 0.25, 1e-6);
    // A value equal to the maximum fills the bar exactly.
    barra.ImpostaValore(kEnorme);
    EXPECT_EQ(barra.value(), barra.maximum());

    // Within the range of int a step is a byte; values are held within the range.
    barra.ImpostaMassimo(10240);
    EXPECT_EQ(barra.maximum(), 10240);
    // A value above the maximum is held at it, and a negative one at 0.
    barra.ImpostaValore(20480);
    EXPECT_EQ(barra.value(), 10240);
    barra.ImpostaValore(-1);
    EXPECT_EQ(barra.value(), 0);
}

TEST(SessioneAssistenzaTest, StateTextsOfTheSession)
{
    // Codes 0 to 18 have texts; 19 and -1, outside that range, give an empty string.
    EXPECT_EQ(TestoStato(0), "Ready");
    EXPECT_EQ(TestoStato(5), "User has been logged in successfully");
    EXPECT_EQ(TestoStato(18), "Upload complete");
    EXPECT_EQ(TestoStato(19), "");
    EXPECT_EQ(TestoStato(-1), "");
}

using ServizioAssistenzaTest = ProvaAssistenza;

TEST_F(ServizioAssistenzaTest, RequestCodeIsTheDateAndTheWholeHundredthsSinceMidnight)
{
    const QDate giorno(2026, 12, 14);
    // The code is yyyyMMdd, a dash, then whole hundredths of a second since midnight. 0.5 s gives
    // 50; 23:59:59.990 is 86399.99 s, giving 8639999; midnight gives 0.
    EXPECT_EQ(CodiceRichiesta(QDateTime(giorno, QTime(0, 0, 0, 500))), "20261214-50");
    EXPECT_EQ(CodiceRichiesta(QDateTime(giorno, QTime(23, 59, 59, 990))), "20261214-8639999");
    EXPECT_EQ(CodiceRichiesta(QDateTime(giorno, QTime(0, 0))), "20261214-0");
}

TEST_F(ServizioAssistenzaTest, TheRequestCardKeepsItsCodeAndTheHistoryDropsIt)
{
    // The window opens on card 2, where OK stays hidden.
    frmServizioAssistenza& f = Apri();
    EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), 2);
    EXPECT_FALSE(f.qoExplorerBar1->ButtonOK()->isVisible());

    f.qoExplorerBar1->setSchedaInput(1);
    // 3600000 hundredths is 36000 s, so the fixture's clock reads 10:00:00 on that day.
    EXPECT_EQ(f.cCodiceRichiesta, "20261214-3600000");
    EXPECT_EQ(f.txtOggetto->toolTip(), "Protocollo: 20261214-3600000");
    EXPECT_EQ(f.qoExplorerBar1->ButtonOK()->text(), "&Invia");
    EXPECT_TRUE(f.qoExplorerBar1->ButtonOK()->isVisible());
    EXPECT_FALSE(f.chkProva->isVisible());

    // Moving the clock forward and going to card 2 and back keeps the code already made.
    m_adesso = m_adesso.addSecs(1);
    f.qoExplorerBar1->setSchedaInput(2);
    f.qoExplorerBar1->setSchedaInput(1);
    EXPECT_EQ(f.cCodiceRichiesta, "20261214-3600000");

    // Only the history card clears the code; the next visit to card 1 takes the new time,
    // 10:00:01, that is 3600100.
    f.qoExplorerBar1->setSchedaInput(0);
    EXPECT_EQ(f.cCodiceRichiesta, "");
    EXPECT_TRUE(f.etcNessunaRichiesta->isVisible());
    f.qoExplorerBar1->setSchedaInput(1);
    EXPECT_EQ(f.cCodiceRichiesta, "20261214-3600100");

    // The test link ticks the test box and shows it on the request card.
    f.qoExplorerBar1->setSchedaInput(2);
    // The test link from card 2 opens the request card with the test box shown and ticked.
    f.etcLabel_Click(2);
    EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), 1);
    EXPECT_TRUE(f.chkProva->isVisible());
    EXPECT_TRUE(f.chkProva->isChecked());
}

TEST_F(ServizioAssistenzaTest, OpensCentredAndTabGoesThroughTheRequestCardAsItReads)
{
    m_codiceInLinea = QStringLiteral("ABC");
    Catalogo({{QStringLiteral("ABC"), QStringLiteral("ARCHIVIO DI PROVA")}});
    frmServizioAssistenza& f = Apri();
    const QRect area = f.screen()->availableGeometry();
    // Centred as the program centres its windows, frame and all, give or take the frame's border.
    EXPECT_LE((f.frameGeometry().center() - area.center()).manhattanLength(), 8)
        << f.x() << ',' << f.y() << ' ' << f.width() << 'x' << f.height();

    f.qoExplorerBar1->setSchedaInput(1);
    // Focus and key clicks act only on the active window, so the test waits for it to become
    // active before tabbing.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.txtMittente->setFocus();
    // Starting at txtMittente, each Tab must land on the next box in reading order.
    for (QWidget* atteso : std::initializer_list<QWidget*>{
             f.txtUtente, f.chkInviaArchivi, f.txtCodice, f.txtOggetto, f.txtProblema}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), atteso) << QApplication::focusWidget()->metaObject()->className();
    }
    // The archive's code, checked on the way, keeps its description.
    EXPECT_EQ(f.etcDescrizione->text(), "ARCHIVIO DI PROVA");
}

TEST_F(ServizioAssistenzaTest, EnterOnNuovaRichiestaInTheHistoryOpensTheRequestCard)
{
    frmServizioAssistenza& f = Apri();
    f.qoExplorerBar1->setSchedaInput(0);
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.cmdButton[2]->setFocus();
    // Return on the history card's button [2] must open the request card.
    QTest::keyClick(f.cmdButton[2], Qt::Key_Return);
    EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), 1);
}

TEST_F(ServizioAssistenzaTest, TheHomeCardOpensOnItsFirstLinkAndTabAndEnterOrSpaceRunTheOthers)
{
    frmServizioAssistenza& f = Apri();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_EQ(f.qoExplorerBar1->SchedaInput(), 2);
    // Focus starts on the first link of the home card; two Tabs must reach link 2.
    EXPECT_EQ(QApplication::focusWidget(), f.etcLabel[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.etcLabel[2]) << "Test di trasmissione";
    QTest::keyClick(f.etcLabel[2], Qt::Key_Return);
    EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), 1);
    EXPECT_TRUE(f.chkProva->isChecked());

    f.qoExplorerBar1->setSchedaInput(2);
    f.etcLabel[3]->setFocus(Qt::TabFocusReason);
    // Space on link 3 runs it like Return, opening the history card.
    QTest::keyClick(f.etcLabel[3], Qt::Key_Space);
    EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), 0) << "Cronologia";
}

TEST_F(ServizioAssistenzaTest, WithoutAServerTabReachesEveryLinkOfTheHomeCardAndOneThatCannotRunSaysWhy)
{
    // An empty server address is the only thing left that keeps the remote links from running.
    Imposta(QStringLiteral("ServerAssistenza"), QString());
    // A request awaits its reply: only the missing server keeps the reception from running.
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("A"), QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    frmServizioAssistenza& f = Apri();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const QString manca = QStringLiteral("Il Servizio Assistenza non è configurato: manca l'indirizzo del server.");
    const struct
    {
        // Link 1 is the index of the link under test; the previous link is focused first, so that
        // Tab must then reach it.
        std::size_t collegamento;
        QStringList messaggi;
        std::uint8_t scheda;
    } casi[] = {
        {1, {manca}, 2}, // "Messaggi in arrivo"
        {2, {manca}, 2}, // "Test di trasmissione"
        {3, {}, 0},      // "Cronologia": the history is the program's own
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(f.etcLabel[caso.collegamento]->text().toStdString());
        ASSERT_EQ(f.qoExplorerBar1->SchedaInput(), 2);
        f.etcLabel[caso.collegamento - 1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f.etcLabel[caso.collegamento]);
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
        QTest::keyClick(f.etcLabel[caso.collegamento], Qt::Key_Return);
        QStringList messaggi;
        for (const auto& messaggio : risposte.mostrati())
            messaggi << messaggio.testo;
        EXPECT_EQ(messaggi, caso.messaggi);
        // Links 1 and 2 must report the missing server once and stay on card 2; link 3 must open
        // the history card without any message.
        EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), caso.scheda);
    }
}

TEST_F(ServizioAssistenzaTest, UntickingTheArchiveCopyKeepsTheCodeForLater)
{
    m_codiceInLinea = QStringLiteral("ABC");
    frmServizioAssistenza& f = Apri();
    f.qoExplorerBar1->setSchedaInput(1);
    EXPECT_EQ(f.txtCodice->text(), "ABC");
    // Unticking the archive copy empties and disables the code box; ticking it again restores
    // "ABC" and re-enables it.
    f.chkInviaArchivi->click();
    EXPECT_EQ(f.txtCodice->text(), "");
    EXPECT_FALSE(f.txtCodice->isEnabled());
    f.chkInviaArchivi->click();
    EXPECT_EQ(f.txtCodice->text(), "ABC");
    EXPECT_TRUE(f.txtCodice->isEnabled());
}

TEST_F(ServizioAssistenzaTest, ChecksBeforeASend)
{
    frmServizioAssistenza& f = Apri();
    f.qoExplorerBar1->setSchedaInput(1);
    f.txtCodice->setText(QStringLiteral("ABC"));
    // The consent sentence names the typed code, ABC, and ends the confirmation only when the
    // archive copy is ticked.
    const QString consenso = QStringLiteral("\r\nInsieme alla richiesta verrà inviata una copia completa dell'archivio "
                                            "ABC, con i dati e i documenti che contiene.");
    const struct
    {
        int lunghezza;
        bool archivio;
        std::uint8_t risposta;
        const char* inizio;
        bool conConsenso;
        bool annullato;
    } casi[] = {
        {49, false, qoSistema::kAnnulla, "Le informazioni inserite potrebbero", false, true},
        {50, false, qoSistema::kOK, "Si stanno per inviare informazioni", false, false},
        {50, true, qoSistema::kOK, "Si stanno per inviare informazioni", true, false}, // no archive in line: no probe
        {50, true, qoSistema::kAnnulla, "Si stanno per inviare informazioni", true, true},
    };
    for (const auto& caso : casi) {
        f.txtProblema->setPlainText(QString(caso.lunghezza, u'x'));
        f.chkInviaArchivi->setChecked(caso.archivio);
        qoSistema::RisposteMessaggio risposte({caso.risposta});
        bool annulla = false;
        std::uint8_t campo = 255;
        // SchedaValidate is called directly, and its cancel flag is read from annulla.
        f.SchedaValidate(f.qoExplorerBar1->aDatis(), annulla, campo);
        ASSERT_EQ(risposte.mostrati().size(), 1) << caso.lunghezza << caso.archivio;
        EXPECT_TRUE(risposte.mostrati()[0].testo.startsWith(QString::fromUtf8(caso.inizio)));
        EXPECT_EQ(risposte.mostrati()[0].testo.endsWith(consenso), caso.conConsenso);
        EXPECT_EQ(annulla, caso.annullato);
    }
}

TEST_F(ServizioAssistenzaTest, AnEmptyRequiredBoxIsNamedByItsLabel)
{
    m_codiceInLinea = QStringLiteral("ABC");
    Catalogo({{QStringLiteral("ABC"), QStringLiteral("ARCHIVIO DI PROVA")}});
    frmServizioAssistenza& f = Apri();
    const struct
    {
        QWidget* casella;
        const char* nome;
    } casi[] = {{f.txtMittente, "Azienda"}, {f.txtUtente, "Utente"}, {f.txtOggetto, "Oggetto"},
        {f.txtProblema, "Descrizione"}, {f.txtCodice, "Codice archivio"}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Every box is refilled each round, since the previous round emptied one of them; only the
        // box under test is left empty.
        f.qoExplorerBar1->setSchedaInput(1);
        f.txtMittente->setText(QStringLiteral("Studio Rossi"));
        f.txtUtente->setText(QStringLiteral("Mario"));
        f.txtOggetto->setText(QStringLiteral("Stampa bloccata"));
        f.txtProblema->setPlainText(QString(60, u'x'));
        f.txtCodice->setText(QStringLiteral("ABC"));
        // controlli::ImpostaTesto empties both the line boxes and the plain-text description with
        // the same call.
        controlli::ImpostaTesto(caso.casella, QString());
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
        f.qoExplorerBar1->ButtonOK()->click();
        ASSERT_FALSE(risposte.mostrati().isEmpty());
        EXPECT_EQ(risposte.mostrati()[0].testo.toStdString(),
            QStringLiteral("Il campo \"%1\" è obbligatorio!").arg(caso.nome).toStdString());
        EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), 1);
    }
}

TEST_F(ServizioAssistenzaTest, AnArchiveHeldByAnotherUserStopsTheSendUntilItIsFree)
{
    m_codiceInLinea = QStringLiteral("ABC");
    const QString file = m_dati + QStringLiteral("ABC/Protocollo.mdb");
    // A second connection to the archive's Protocollo.mdb keeps a transaction open; this is the
    // other user the send must wait for.
    db::Connection altro = db::Connection::open(file, qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
    altro.execute(QStringLiteral("CREATE TABLE Prova (ID LONG)"));
    altro.beginTrans();

    frmServizioAssistenza& f = Apri();
    f.qoExplorerBar1->setSchedaInput(1);
    f.txtProblema->setPlainText(QString(50, u'x'));
    f.chkInviaArchivi->setChecked(true);
    bool annulla = false;
    std::uint8_t campo = 255;
    {
        // OK is answered with the same message again while the archive is held; Annulla then ends
        // the check with a cancel.
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kAnnulla});
        f.SchedaValidate(f.qoExplorerBar1->aDatis(), annulla, campo);
        ASSERT_EQ(risposte.mostrati().size(), 2);
        for (const auto& mostrato : risposte.mostrati())
            EXPECT_TRUE(mostrato.testo.startsWith(QStringLiteral("Per inviare gli archivi al Servizio Assistenza")));
        EXPECT_TRUE(annulla);
    }
    // Once the transaction is rolled back, the check passes straight to the send confirmation
    // without cancelling.
    altro.rollbackTrans();
    annulla = false;
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
    f.SchedaValidate(f.qoExplorerBar1->aDatis(), annulla, campo);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_TRUE(risposte.mostrati()[0].testo.startsWith(QStringLiteral("Si stanno per inviare")));
    EXPECT_FALSE(annulla);
}
