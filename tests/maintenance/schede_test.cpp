// The maintenance windows on the task panel: the tutorial, the program's properties and remote
// assistance.
#include "tests/maintenance/prova_schede.h"
#include "tests/support/percorsi_di_prova.h"

#include "core/database.h"
#include "core/percorsi.h"
#include "maintenance/archivioinlinea.h"
#include "maintenance/frmelencotutorial.h"
#include "maintenance/frmproprieta.h"
#include "maintenance/frmteleassistenza.h"
#include "maintenance/frmwizardbackup.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/page/document.h"
#include "platform/page/element.h"
#include "shell/comandi.h"
#include "shell/teleassistenza.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QDateTime>

#include <csignal>

// ---- opened from the menu ----

using MenuManutenzioneTest = ProvaSchede;

// Each pair is a command key run through EseguiOpzione and the name under which IstanzaPredefinita
// must then find that command's window, open and visible, with no message shown.
TEST_F(MenuManutenzioneTest, CommandsOpenTheirWindows)
{
    for (const auto& [chiave, nome] : {std::pair{"ElencoTutorial", "frmElencoTutorial"},
             std::pair{"TeleAssistenza", "frmTeleAssistenza"}, std::pair{"Informazioni", "frmAbout"}}) {
        // A fresh recorder for each command, so the emptiness check below sees only the messages
        // of that command.
        qoSistema::RisposteMessaggio risposte;
        MainModulo::EseguiOpzione(QString::fromLatin1(chiave));
        QWidget* finestra = MainModulo::IstanzaPredefinita(QString::fromLatin1(nome));
        ASSERT_NE(finestra, nullptr) << chiave;
        // Only a window holding an explorer bar waits for the bar's setup to finish; any other
        // window is checked at once.
        if (const auto* barra = finestra->findChild<qoExplorerBar*>()) {
            EXPECT_TRUE(Attendi([barra] { return ProvaExplorerBar::SetupConcluso(*barra); })) << chiave;
        }
        EXPECT_TRUE(finestra->isVisible()) << chiave;
        EXPECT_TRUE(risposte.mostrati().isEmpty()) << chiave;
        // Closing the window and then delivering deferred deletions ensures a window scheduled for
        // deletion is gone before the next command opens its own.
        finestra->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- tutorial ----

class TutorialTest : public ProvaSchede
{
protected:
    void SetUp() override
    {
        ProvaSchede::SetUp();
        // QFile::copy creates no folders and fails when the target folder is missing, so the
        // Tutorial folder under the program folder must exist first.
        QDir().mkpath(m_programma + QStringLiteral("Tutorial"));
        ASSERT_TRUE(QFile::copy(PercorsoProgramma(QStringLiteral("Tutorial/Tutorial.htm")),
            m_programma + QStringLiteral("Tutorial/Tutorial.htm")));
    }
};

// The same three checks run twice: once on the first display and once after the card is shown
// again through its page command. Each time OK must be hidden and only "&Chiudi" shown, with
// focus.
TEST_F(TutorialTest, ShowsTheProgramsPageWithChiudiAloneAfterEveryCardDisplay)
{
    auto& tutorial = Apri<frmElencoTutorial>(QStringLiteral("frmElencoTutorial"));
    EXPECT_EQ(tutorial.windowTitle(), "Elenco Tutorial On Line");
    EXPECT_TRUE(tutorial.www->toPlainText().contains("Elenco Tutorial"));
    EXPECT_TRUE(tutorial.www->isVisible());
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_FALSE(tutorial.qoExplorerBar1->ButtonOK()->isVisible()) << volta;
        EXPECT_EQ(tutorial.qoExplorerBar1->ButtonANNULLA()->text(), "&Chiudi") << volta;
        EXPECT_TRUE(tutorial.qoExplorerBar1->ButtonANNULLA()->hasFocus()) << volta;
        // The card shown again from its page entry.
        tutorial.qoExplorerBar1->HTMLMenu()->setTitle(QStringLiteral("#CMD:Scheda1"));
        // Lets the "#CMD:Scheda1" title be handled before the second round checks the buttons
        // again.
        QCoreApplication::processEvents();
    }
    // Chiudi alone must close the window.
    tutorial.qoExplorerBar1->ButtonANNULLA()->click();
    EXPECT_FALSE(Aperta());
}

TEST_F(TutorialTest, TheBackupStepsChooseTheFolderAsTheWizardTakesIt)
{
    auto& tutorial = Apri<frmElencoTutorial>(QStringLiteral("frmElencoTutorial"));
    // The step is cut from the page's plain text, from the phrase that starts it up to the next
    // line break.
    const QString pagina = tutorial.www->toPlainText();
    const qsizetype inizio = pagina.indexOf(QStringLiteral("Cartella di destinazione del backup"));
    ASSERT_GE(inizio, 0);
    const QString passo = pagina.mid(inizio, pagina.indexOf(u'\n', inizio) - inizio);
    EXPECT_TRUE(passo.contains(QStringLiteral("Sfoglia"))) << passo.toStdString();
    // Neither word stem may appear in the step in any case, so the tutorial never tells the user
    // to type the folder.
    for (const char* scrivere : {"scriv", "digit"})
        EXPECT_FALSE(passo.contains(QLatin1String(scrivere), Qt::CaseInsensitive)) << passo.toStdString();
    // The wizard's box indeed takes nothing typed.
    frmWizardBackup wizard;
    // Keys typed into the wizard's target box must leave its text as it was, which matches the
    // tutorial sending the user to Sfoglia.
    const QString prima = wizard.txtTarget()->text();
    QTest::keyClicks(wizard.txtTarget(), QStringLiteral("/tmp/copie"));
    EXPECT_EQ(wizard.txtTarget()->text(), prima);
}

// ---- properties ----

class ProprietaTest : public ProvaSchede
{
protected:
    void SetUp() override
    {
        // The paths under 9 and 2 are pointed at folders inside the test's temporary folder, so
        // the support database is created there and label 12 can be compared with Percorso(2).
        ProvaSchede::SetUp();
        m_supporto = m_cartella.path() + QStringLiteral("/supporto/");
        QDir().mkpath(m_supporto);
        qoSistema::Percorso(9, m_supporto);
        qoSistema::Percorso(2, m_cartella.path() + QStringLiteral("/dati/"));
        // The first Esegui creates Supporto.mdb, because Esegui opens with CreateIfMissing, and it
        // gives the window an empty CopiaArchiviQO table.
        Esegui(QStringLiteral("CREATE TABLE CopiaArchiviQO (ID COUNTER PRIMARY KEY, DataOraInizio DATETIME,"
                              " DataOraFine DATETIME, Giorni LONG)"));
    }

    void TearDown() override
    {
        // Ripristina undoes any recorder installed by a test before the base teardown runs.
        manutenzione::ArchivioInLinea::Ripristina();
        ProvaSchede::TearDown();
        // Once the base teardown has run, the window must have left no "dbSupporto" database open.
        EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbSupporto")));
    }

    void Esegui(const QString& sql, const QVariantList& parametri = {}) const
    {
        // Each call opens its own connection, which ends when the call returns, so the window
        // never shares it.
        auto supporto = db::Connection::open(m_supporto + QStringLiteral("Supporto.mdb"),
            qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
        supporto.execute(sql, parametri);
    }

    // The rows as "inizio|fine|giorni", the dates as yyyy-MM-dd.
    QStringList Righe() const
    {
        // Opened without CreateIfMissing: reading the rows presumes that SetUp has already created
        // the file.
        auto supporto = db::Connection::open(m_supporto + QStringLiteral("Supporto.mdb"), qoGestioneTabelle::PasswordDatabase());
        auto rs = db::Recordset::open(supporto, QStringLiteral("SELECT DataOraInizio, DataOraFine, Giorni FROM CopiaArchiviQO"));
        QStringList righe;
        // A row with null dates yields invalid QDates, whose ISO text is empty; so a row holding
        // only 45 days reads "||45".
        for (; !rs.isEOF(); rs.moveNext())
            righe << QStringLiteral("%1|%2|%3")
                         .arg(rs.value(0).toDate().toString(Qt::ISODate), rs.value(1).toDate().toString(Qt::ISODate),
                             rs.value(2).toString());
        return righe;
    }

    // Ends with a slash, so file names are appended to it directly.
    QString m_supporto;
};

// For each case the table starts empty, at most one row is inserted, the window is checked for the
// days it reads, and new days are saved with OK. No message may appear, the window must close, and
// the table must hold exactly the one expected row.
TEST_F(ProprietaTest, SavesOnlyTheDaysOfTheOneRow)
{
    const struct
    {
        // With no row the window reads 30 and saving creates a row with no dates ("||45"); with a
        // row its dates survive the save.
        bool riga;      // a row with the times of the last copy already stored
        QVariant giorni; // its days
        // The text expected in the days box on opening; with a row whose days are null it is also
        // 30.
        const char* letto;
        // The days typed before OK: 0 and 999 are both accepted.
        const char* scritto;
        // The single row the table must hold after the save, in Righe's format.
        const char* atteso;
    } casi[] = {
        {false, {}, "30", "45", "||45"},
        {true, 7, "7", "0", "2025-03-01|2025-03-02|0"},
        {true, {}, "30", "999", "2025-03-01|2025-03-02|999"},
    };
    for (const auto& caso : casi) {
        // Each case starts from an empty table, since the previous case's save left a row behind.
        Esegui(QStringLiteral("DELETE FROM CopiaArchiviQO"));
        if (caso.riga)
            Esegui(QStringLiteral("INSERT INTO CopiaArchiviQO (DataOraInizio, DataOraFine, Giorni) VALUES (?, ?, ?)"),
                {QDateTime(QDate(2025, 3, 1), QTime(9, 0)), QDateTime(QDate(2025, 3, 2), QTime(9, 0)), caso.giorni});
        auto& proprieta = Apri<frmProprieta>(QStringLiteral("frmProprieta"));
        EXPECT_EQ(proprieta.txtNumGiorni->text(), caso.letto) << caso.scritto;
        proprieta.txtNumGiorni->setText(QString::fromLatin1(caso.scritto));
        // Created after the window opens, so it records only the messages that follow OK.
        qoSistema::RisposteMessaggio risposte;
        proprieta.qoExplorerBar1->ButtonOK()->click();
        EXPECT_TRUE(risposte.mostrati().isEmpty()) << caso.scritto;
        EXPECT_FALSE(Aperta()) << caso.scritto;
        EXPECT_EQ(Righe(), QStringList{QString::fromLatin1(caso.atteso)}) << caso.scritto;
    }
}

// A fourth typed digit is dropped ("1000" becomes "100"). Then negative, non-numeric, decimal and
// empty days must each show one message, keep the window open, and write no row.
TEST_F(ProprietaTest, DaysOutsideTheRangeAreRefusedAndNothingIsWritten)
{
    {
        auto& proprieta = Apri<frmProprieta>(QStringLiteral("frmProprieta"));
        proprieta.txtNumGiorni->clear();
        QTest::keyClicks(proprieta.txtNumGiorni, QStringLiteral("1000"));
        EXPECT_EQ(proprieta.txtNumGiorni->text(), "100"); // three digits at most
        proprieta.close();
        // The window is closed and its deferred deletion delivered before each reopening, so every
        // round gets a fresh window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const char* valore : {"-1", "abc", "1,5", ""}) {
        auto& proprieta = Apri<frmProprieta>(QStringLiteral("frmProprieta"));
        proprieta.txtNumGiorni->setText(QString::fromLatin1(valore));
        qoSistema::RisposteMessaggio risposte;
        proprieta.qoExplorerBar1->ButtonOK()->click();
        EXPECT_EQ(risposte.mostrati().size(), 1) << valore;
        EXPECT_TRUE(Aperta()) << valore;
        // The table was left empty by SetUp; after a refused save it must still hold no rows at
        // all.
        EXPECT_TRUE(Righe().isEmpty()) << valore;
        proprieta.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProprietaTest, LabelsNameTheProgramTheFoldersAndTheArchiveInLine)
{
    for (const auto& [codice, atteso] : {std::pair{"", "** NESSUN ARCHIVIO IN LINEA **"},
             std::pair{"ABC", "ABC - Ufficio tecnico"}}) {
        // The first member supplies the code and the second the description; the code is copied
        // into the lambda, so each round's recorder keeps its own value.
        manutenzione::ArchivioInLinea::Installa({[c = QString::fromLatin1(codice)] { return c; },
            [] { return QStringLiteral("Ufficio tecnico"); }, {}, {}});
        auto& proprieta = Apri<frmProprieta>(QStringLiteral("frmProprieta"));
        EXPECT_EQ(proprieta.etcLabel(13)->text(), atteso);
        EXPECT_EQ(proprieta.etcLabel(11)->text(), m_programma);
        EXPECT_EQ(proprieta.etcLabel(12)->text(), qoSistema::Percorso(2));
        // Label 9 must begin with digits, a dot, digits, a dot, four digits, a space, then "("
        // followed by a digit.
        EXPECT_TRUE(proprieta.etcLabel(9)->text().contains(QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d{4} \(\d)"))))
            << proprieta.etcLabel(9)->text().toStdString();
        proprieta.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ProprietaTest, AFailedSaveIsReportedAndKeepsTheCard)
{
    auto& proprieta = Apri<frmProprieta>(QStringLiteral("frmProprieta"));
    proprieta.txtNumGiorni->setText(QStringLiteral("12"));
    // The table is gone and no structure builder is there to create it again.
    qoGestioneTabelle::colDatabase(QStringLiteral("dbSupporto")).execute(QStringLiteral("DROP TABLE CopiaArchiviQO"));
    // Two OK answers are ready; only the last message shown is checked, and it must report the
    // save as not done with code 16.
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    proprieta.qoExplorerBar1->ButtonOK()->click();
    ASSERT_FALSE(risposte.mostrati().isEmpty());
    EXPECT_TRUE(risposte.mostrati().back().testo.startsWith("Impostazione NON salvata: "));
    EXPECT_EQ(risposte.mostrati().back().codice, 16);
    EXPECT_TRUE(Aperta());
    // After the failure the card stays open with the typed days unchanged.
    EXPECT_EQ(proprieta.txtNumGiorni->text(), "12");
}

TEST_F(ProprietaTest, ASupportDatabaseThatWillNotOpenIsReportedAndTheWindowCloses)
{
    // With Supporto.mdb removed before opening, the window must report the failure once and then
    // close.
    QFile::remove(m_supporto + QStringLiteral("Supporto.mdb"));
    qoSistema::RisposteMessaggio risposte;
    Apri<frmProprieta>(QStringLiteral("frmProprieta"));
    // The window closes some time after Apri returns, not at once, so the test waits for it.
    EXPECT_TRUE(Attendi([this] { return !Aperta(); }));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, "Impossibile aprire il database di supporto.");
    EXPECT_EQ(risposte.mostrati()[0].codice, 16);
    EXPECT_EQ(risposte.mostrati()[0].titolo, "Proprietà");
}

// ---- remote assistance ----

class TeleAssistenzaTest : public ProvaSchede
{
protected:
    void SetUp() override
    {
        ProvaSchede::SetUp();
        // The launcher only records the program, adding " con sessione" when the sleep copy is
        // still running with no SIGTERM pending at launch time. It returns true, so every launch
        // counts as a success.
        MainModulo::ImpostaAvviatoreTeleAssistenza([this](const QString& programma, const QStringList&) {
            m_avviati << programma + (SessioneAttiva() ? QStringLiteral(" con sessione") : QString());
            return true;
        });
        // /bin/true exists, so a program-existence check passes without any real remote-assistance
        // program.
        Imposta(QStringLiteral("ProgrammaTeleAssistenza"), QStringLiteral("/bin/true"));
        Imposta(QStringLiteral("IndirizzoTeleAssistenza"), QStringLiteral("https://www.tavolent.example/TeleAssistenza2.exe"));
    }

    void TearDown() override
    {
        MainModulo::ImpostaAvviatoreTeleAssistenza({});
        // SIGTERM is blocked in the child, so kill, which sends SIGKILL on Unix, is needed to end
        // it before the base teardown.
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.kill();
            m_processo.waitForFinished();
        }
        ProvaSchede::TearDown();
    }

    // A running session of the outside program: a copy of sleep under a name of this test alone. It
    // blocks SIGTERM, so that an end asked of it stays pending where SessioneAttiva sees it at once.
    void Sessione()
    {
        // The name includes the test process's pid, so only this run's copy bears it; it is what
        // gets stored under ProcessoTeleAssistenza.
        const QString nome = QStringLiteral("sessione-%1").arg(QCoreApplication::applicationPid());
        const QString copia = m_cartella.filePath(nome);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copia));
        // Owner read, write and execute are set explicitly, so the copied file can be run.
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The modifier runs in the child before exec, and a blocked signal mask survives exec, so
        // sleep itself keeps SIGTERM blocked.
        m_processo.setChildProcessModifier([] {
            sigset_t termina;
            ::sigemptyset(&termina);
            ::sigaddset(&termina, SIGTERM);
            ::sigprocmask(SIG_BLOCK, &termina, nullptr);
        });
        m_processo.start(copia, {QStringLiteral("infinity")});
        ASSERT_TRUE(m_processo.waitForStarted());
        Imposta(QStringLiteral("ProcessoTeleAssistenza"), nome);
    }

    // Whether the session runs and nobody asked it to end (SIGTERM is not pending).
    bool SessioneAttiva() const
    {
        // This reads the child's /proc status file; if the child is not running or the file cannot
        // be opened, there is no active session.
        QFile stato(QStringLiteral("/proc/%1/status").arg(m_processo.processId()));
        if (m_processo.state() != QProcess::Running || !stato.open(QIODevice::ReadOnly))
            return false;
        const QByteArray testo = stato.readAll();
        const qsizetype inizio = testo.indexOf("\nShdPnd:");
        if (inizio < 0)
            return false;
        const qsizetype fine = testo.indexOf('\n', inizio + 1);
        // The offset 8 is the length of "\nShdPnd:"; the rest of the line is a hex mask of shared
        // pending signals.
        const qulonglong pendenti = testo.mid(inizio + 8, fine - inizio - 8).trimmed().toULongLong(nullptr, 16);
        // SIGTERM is 15 on Linux, so its bit is 1 << 14 = 0x4000. A line reading
        // "0000000000004000" therefore means an end was asked, and the result is false.
        return (pendenti & (1ULL << (SIGTERM - 1))) == 0;
    }

    frmTeleAssistenza& Apri() { return ProvaSchede::Apri<frmTeleAssistenza>(QStringLiteral("frmTeleAssistenza")); }

    // One entry per launch the window asks for, as built by the launcher set in SetUp.
    QStringList m_avviati;
    QProcess m_processo;
};

TEST_F(TeleAssistenzaTest, TheConsentBoxEnablesOkAndCtrlF12OnlyChangesItsCaption)
{
    frmTeleAssistenza& tele = Apri();
    QPushButton* ok = tele.qoExplorerBar1->ButtonOK();
    EXPECT_EQ(ok->text(), "&Connetti");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(tele.rtfInfo->isReadOnly());
    EXPECT_TRUE(tele.rtfInfo->toHtml().contains("font-weight:700;\">mai oscurato"));
    // Four clicks alternate the box, and OK follows it each time; the last click leaves it
    // unticked.
    for (bool barrata : {true, false, true, false}) {
        tele.chkAccetto->click();
        EXPECT_EQ(ok->isEnabled(), barrata);
    }
    // With the box unticked, Ctrl+F12 changes the caption to "&Collega" but OK stays disabled.
    QTest::keyClick(tele.chkAccetto, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(ok->text(), "&Collega");
    EXPECT_FALSE(ok->isEnabled());
}

TEST_F(TeleAssistenzaTest, CollegaOpensTheDownloadAddressAndStartsNothing)
{
    Sessione();
    frmTeleAssistenza& tele = Apri();
    tele.chkAccetto->click();
    // Ctrl+F12 is sent to the window itself this time, not to the box.
    QTest::keyClick(&tele, Qt::Key_F12, Qt::ControlModifier);
    qoSistema::RisposteMessaggio risposte;
    tele.qoExplorerBar1->ButtonOK()->click();
    // Collega opens only the download address: nothing is launched, no question is asked, and the
    // running session is left alone.
    EXPECT_EQ(m_aperti, QStringList{"https://www.tavolent.example/TeleAssistenza2.exe"});
    EXPECT_TRUE(m_avviati.isEmpty());
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    EXPECT_TRUE(SessioneAttiva());
}

TEST_F(TeleAssistenzaTest, ARunningSessionIsEndedOnlyWhenTheUserAgrees)
{
    Sessione();
    {
        frmTeleAssistenza& tele = Apri();
        tele.chkAccetto->click();
        // NO to the question must change nothing: nothing launched, the window open, the box still
        // ticked, the session untouched.
        qoSistema::RisposteMessaggio risposte({qoSistema::kNO});
        tele.qoExplorerBar1->ButtonOK()->click();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_TRUE(risposte.mostrati()[0].testo.endsWith("Vuoi continuare?"));
        // 36 is the code the window gives this question.
        EXPECT_EQ(risposte.mostrati()[0].codice, 36);
        EXPECT_TRUE(m_avviati.isEmpty());
        EXPECT_TRUE(Aperta());
        EXPECT_TRUE(tele.chkAccetto->isChecked());
        EXPECT_TRUE(SessioneAttiva());
    }
    // The earlier reference went out of scope with its block, so the same window is fetched again
    // from m_finestra.
    frmTeleAssistenza& tele = dynamic_cast<frmTeleAssistenza&>(*m_finestra);
    qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
    tele.qoExplorerBar1->ButtonOK()->click();
    // The entry lacks " con sessione", so the launcher ran only after SIGTERM had been requested
    // of the session.
    EXPECT_EQ(m_avviati, QStringList{"/bin/true"}); // the session was told to end first
    EXPECT_FALSE(SessioneAttiva());
}

TEST_F(TeleAssistenzaTest, ThePageCommandAsksForConsentAndEndsNothing)
{
    Sessione();
    frmTeleAssistenza& tele = Apri();
    // The page's own command element, found by its id in the explorer bar's HTML menu.
    platform::page::Element* comando = tele.qoExplorerBar1->HTMLMenu()->elementById(QStringLiteral("mnuTeleAssistenza"));
    ASSERT_NE(comando, nullptr);
    {
        qoSistema::RisposteMessaggio risposte;
        comando->click();
        // Lets any handling queued by the click run before the messages are read.
        QCoreApplication::processEvents();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        // Without the box ticked, the page command only asks for consent, with code 48, and
        // launches nothing.
        EXPECT_EQ(risposte.mostrati()[0].testo, "Per avviare la TeleAssistenza barrare la casella di autorizzazione.");
        EXPECT_EQ(risposte.mostrati()[0].codice, 48);
        EXPECT_TRUE(m_avviati.isEmpty());
    }
    tele.chkAccetto->click();
    qoSistema::RisposteMessaggio risposte;
    comando->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    // With consent the page command launches at once, with no question, while the session is still
    // running, and then leaves it running.
    EXPECT_EQ(m_avviati, QStringList{"/bin/true con sessione"});
    EXPECT_TRUE(SessioneAttiva());
}

TEST_F(TeleAssistenzaTest, AProgramThatCannotBeStartedIsReportedByWhatIsMissing)
{
    const struct
    {
        const char* programma;
        const char* motivo;
    } casi[] = {
        {"", "nessun programma è impostato."},
        {"/percorso/mancante/tv", "il file /percorso/mancante/tv non esiste."},
        {"relativo/tv", "il file relativo/tv non esiste."},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.programma);
        // The setting is changed before opening, since the previous round's window has already
        // closed.
        Imposta(QStringLiteral("ProgrammaTeleAssistenza"), QString::fromUtf8(caso.programma));
        frmTeleAssistenza& tele = Apri();
        tele.chkAccetto->click();
        qoSistema::RisposteMessaggio risposte;
        tele.qoExplorerBar1->ButtonOK()->click();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo,
            QStringLiteral("Programma di TeleAssistenza non disponibile: ") + QString::fromUtf8(caso.motivo));
        EXPECT_EQ(risposte.mostrati()[0].codice, 48);
        EXPECT_TRUE(m_avviati.isEmpty());
        // After the message the window closes, which lets the next round open a fresh one.
        EXPECT_FALSE(Aperta());
    }
}

TEST_F(TeleAssistenzaTest, TheCloseBoxClosesWithOkDisabled)
{
    frmTeleAssistenza& tele = Apri();
    ASSERT_FALSE(tele.qoExplorerBar1->ButtonOK()->isEnabled());
    // The window's close box must work even while OK is disabled.
    ChiudiDaBox(tele);
    EXPECT_FALSE(Aperta());
}

// ---- the archive in line as the maintenance windows see it ----

using ArchivioInLineaTest = ProvaSchede;

TEST_F(ArchivioInLineaTest, TheShellsOwnUntilARecorderReplacesSomeOfItsMembers)
{
    // With no recorder installed, ArchivioInLinea reads the shell's mDittaInLinea values.
    mDittaInLinea::Codice = QStringLiteral("ABC");
    mDittaInLinea::Descrizione = QStringLiteral("Ufficio tecnico");
    EXPECT_EQ(manutenzione::ArchivioInLinea::Codice(), "ABC");
    EXPECT_EQ(manutenzione::ArchivioInLinea::Descrizione(), "Ufficio tecnico");

    QStringList registro;
    // Empty members ({}) keep the shell's own behaviour: the code still comes from mDittaInLinea,
    // while the description and Chiudi go to the recorder.
    manutenzione::ArchivioInLinea::Installa({{}, [] { return QStringLiteral("Registrata"); },
        [&registro] { registro << QStringLiteral("Chiudi"); }, {}});
    EXPECT_EQ(manutenzione::ArchivioInLinea::Codice(), "ABC");
    EXPECT_EQ(manutenzione::ArchivioInLinea::Descrizione(), "Registrata");
    manutenzione::ArchivioInLinea::Chiudi();
    EXPECT_EQ(registro, QStringList{"Chiudi"});
    // The recorder's Chiudi leaves the shell's code untouched.
    EXPECT_EQ(mDittaInLinea::Codice, "ABC");

    // After Ripristina every member is the shell's again; the shell's Chiudi clears the code and
    // sets the "NESSUN ARCHIVIO IN LINEA" description.
    manutenzione::ArchivioInLinea::Ripristina();
    EXPECT_EQ(manutenzione::ArchivioInLinea::Descrizione(), "Ufficio tecnico");
    manutenzione::ArchivioInLinea::Chiudi();
    EXPECT_EQ(mDittaInLinea::Codice, "");
    EXPECT_EQ(manutenzione::ArchivioInLinea::Descrizione(), "NESSUN ARCHIVIO IN LINEA");
}
