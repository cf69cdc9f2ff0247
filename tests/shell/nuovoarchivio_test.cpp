/*
 * Tests the new-archive card frmNuovo. Finestra creates and shows the card and waits until it is
 * ready, Casella finds its line edits by object name, and Conferma fills every field and clicks
 * OK. Configurazione reads back the Configurazione table of the archive created under the data
 * folder as one string. The tests cover input filtering, refusals that create nothing, checks run
 * as a box is left, a successful creation with its catalogue row, and clean-up after a failing
 * catalogue step. m_nuovo is a QPointer, so TearDown copes with a card that has already deleted
 * itself.
 */
#include "archivi_fixture.h"

#include "shell/frmnuovo.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {

class NuovoArchivio : public ArchiviTest
{
protected:
    frmNuovo* Finestra()
    {
        // m_nuovo is assigned before waiting, so TearDown closes the card even if FinestraPronta
        // fails.
        m_nuovo = new frmNuovo();
        m_nuovo->show();
        return FinestraPronta<frmNuovo>(QStringLiteral("frmNuovo"));
    }

    // Gives nullptr for an unknown name; callers dereference the result directly.
    QLineEdit* Casella(const char* nome) const { return m_nuovo->findChild<QLineEdit*>(QString::fromLatin1(nome)); }

    // Fills the card and presses OK.
    void Conferma(const QString& sigla, const QString& denominazione, const QString& pwd1, const QString& pwd2)
    {
        Casella("txtSigla")->setText(sigla);
        Casella("txtDenominazione")->setText(denominazione);
        // The notes are always "Le note", which is why that text appears in the successful
        // creation's Configurazione row.
        m_nuovo->findChild<QPlainTextEdit*>(QStringLiteral("txtNote"))->setPlainText(QStringLiteral("Le note"));
        Casella("txtPwd1")->setText(pwd1);
        Casella("txtPwd2")->setText(pwd2);
        m_nuovo->qoExplorerBar1->ButtonOK()->click();
    }

    // Opens the archive with the shared database password. Each row reads
    // "sigla|descrizione|note|pwdgestore|x", where x is "<null>" when PwdOperatore is NULL and
    // empty otherwise; rows are joined with ';'.
    QString Configurazione(const QString& sigla)
    {
        auto connessione = db::Connection::open(archivi() + sigla + QStringLiteral("/Protocollo.mdb"),
                                                qoGestioneTabelle::PasswordDatabase());
        auto rs = db::Recordset::open(connessione, QStringLiteral("SELECT Sigla, Descrizione, Note, PwdGestore, "
                                                                  "PwdOperatore FROM Configurazione"));
        QStringList righe;
        for (; !rs.isEOF(); rs.moveNext())
            righe << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(),
                              rs.value(3).toString(), rs.value(4).isNull() ? QStringLiteral("<null>") : QString());
        return righe.join(';');
    }

    void TearDown() override
    {
        // The QPointer is null if the card has already gone, so nothing is closed or deleted
        // twice.
        if (m_nuovo) {
            m_nuovo->close();
            delete m_nuovo.data();
        }
        ArchiviTest::TearDown();
    }

    QPointer<frmNuovo> m_nuovo;
};

TEST_F(NuovoArchivio, TypedCodeKeepsOnlyCapitalLettersAndDigits)
{
    ASSERT_NE(Finestra(), nullptr);
    // Typing "ab-1 2" leaves "AB12": letters are raised to capitals, and the hyphen and spaces are
    // dropped.
    QTest::keyClicks(Casella("txtSigla"), QStringLiteral("ab-1 2"));
    EXPECT_EQ(Casella("txtSigla")->text(), "AB12");
    // The name box drops "§" and keeps the plain letters.
    QTest::keyClicks(Casella("txtDenominazione"), QStringLiteral("a§b"));
    EXPECT_EQ(Casella("txtDenominazione")->text(), "ab");
}

TEST_F(NuovoArchivio, RefusedCardsCreateNothing)
{
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Esistente"), {QStringLiteral("Gestore1"), {}, {}, {}});
    struct Caso
    {
        const char* sigla;
        const char* pwd1;
        const char* pwd2;
        const char* messaggio;
    };
    // The three refusals in order: a code already in the catalogue, a password of 5 characters
    // against a minimum of 6, and a confirmation that differs only in case.
    const Caso casi[] = {
        {"ABC", "Segreta1", "Segreta1", "È già stato creato un archivio protocollo con sigla ABC."},
        {"NEW", "Corta", "Corta", "La password deve essere almeno 6 caratteri!"},
        {"NEW", "Segreta1", "segreta1", "La password di conferma non coincide!"},
    };
    ASSERT_NE(Finestra(), nullptr);
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.messaggio);
        qoSistema::RisposteMessaggio risposte;
        Conferma(QString::fromLatin1(caso.sigla), QStringLiteral("Nuovo"), QString::fromLatin1(caso.pwd1),
                 QString::fromLatin1(caso.pwd2));
        ASSERT_FALSE(risposte.mostrati().isEmpty());
        EXPECT_EQ(risposte.mostrati()[0].testo, QString::fromUtf8(caso.messaggio));
        // The card stays open after each refusal, so the next case reuses the same card.
        EXPECT_TRUE(m_nuovo->isVisible());
    }
    EXPECT_FALSE(QDir(archivi() + "NEW").exists());
    EXPECT_EQ(Catalogo(), QStringList{"ABC"});
    // The existing archive is untouched: its row still has an empty note and a NULL operator
    // password.
    EXPECT_EQ(Configurazione(QStringLiteral("ABC")), "ABC|Esistente||Gestore1|<null>");
}

TEST_F(NuovoArchivio, TheCodeAndThePasswordsAreCheckedAsTheirBoxesAreLeft)
{
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Esistente"), {QStringLiteral("Gestore1"), {}, {}, {}});
    const struct
    {
        const char* campo;
        const char* testo;
        const char* messaggio;
        const char* titolo;
    } casi[] = {
        {"txtSigla", "ABC", "È già stato creato un archivio protocollo con sigla ABC.", "Nuovo Archivio"},
        {"txtPwd1", "Corta", "La password deve essere almeno 6 caratteri!", "Password"},
        {"txtPwd2", "segreta1", "La password di conferma non coincide!", "Conferma Password"},
    };
    ASSERT_NE(Finestra(), nullptr);
    // The focus checks below only work once the card is the active window.
    m_nuovo->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_nuovo));
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.campo);
        // All boxes are reset to valid values, so only the box under test fails its check.
        Casella("txtSigla")->setText(QStringLiteral("NEW"));
        Casella("txtDenominazione")->setText(QStringLiteral("Nuovo"));
        Casella("txtPwd1")->setText(QStringLiteral("Segreta1"));
        Casella("txtPwd2")->setText(QStringLiteral("Segreta1"));
        QLineEdit* campo = Casella(caso.campo);
        campo->setFocus();
        ASSERT_TRUE(Attendi([&] { return campo->hasFocus(); }));
        campo->clear();
        QTest::keyClicks(campo, QString::fromUtf8(caso.testo));
        qoSistema::RisposteMessaggio risposte;
        // Tab leaves the box and runs its check; each box shows its message under its own title
        // and keeps the focus.
        QTest::keyClick(campo, Qt::Key_Tab);
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo, QString::fromUtf8(caso.messaggio));
        EXPECT_EQ(risposte.mostrati()[0].titolo, QString::fromUtf8(caso.titolo));
        EXPECT_TRUE(campo->hasFocus()) << "the focus stays in the box";
    }
    // Enter in the confirmation hands the focus to OK, which the box's check keeps: one message,
    // and OK is not pressed.
    {
        qoSistema::RisposteMessaggio risposte;
        // txtPwd2 still holds "segreta1" from the last case, so its check fires again.
        QTest::keyClick(Casella("txtPwd2"), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo, "La password di conferma non coincide!");
    }
    EXPECT_FALSE(QDir(archivi() + "NEW").exists());
}

TEST_F(NuovoArchivio, CreationWritesTheArchiveAndItsCatalogueRowAndKeepsTheArchiveInLine)
{
    mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("INLINEA"));
    // An existing folder with no database in it does not count as an archive, so creating NEW is
    // allowed.
    QDir().mkpath(archivi() + "NEW"); // a folder without a database is taken
    ASSERT_NE(Finestra(), nullptr);
    qoSistema::RisposteMessaggio risposte;
    Conferma(QStringLiteral("NEW"), QStringLiteral("Comune di Roma - Ufficio 2"), QStringLiteral("Segreta1"),
             QStringLiteral("Segreta1"));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, "Archivio protocollo NEW - Comune di Roma - Ufficio 2 creato con successo!");
    // Success is reported with code 64.
    EXPECT_EQ(risposte.mostrati()[0].codice, 64);
    EXPECT_TRUE(Attendi([&] { return !m_nuovo || !m_nuovo->isVisible(); }));
    EXPECT_EQ(Configurazione(QStringLiteral("NEW")), "NEW|Comune di Roma - Ufficio 2|Le note|Segreta1|<null>");
    auto rs = db::Recordset::open(qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli")),
                                  QStringLiteral("SELECT Codice, Descrizione, Chiave FROM ElencoProtocolli"));
    ASSERT_FALSE(rs.isEOF());
    // Chiave is the description in capitals with the spaces and hyphen dropped: "Comune di Roma -
    // Ufficio 2" becomes "COMUNEDIROMAUFFICIO2".
    EXPECT_EQ(rs.value(0).toString() + "|" + rs.value(1).toString() + "|" + rs.value(2).toString(),
              "NEW|Comune di Roma - Ufficio 2|COMUNEDIROMAUFFICIO2");
    // The folder table and the code in line still point at INLINEA, and the temporary connection
    // is closed: creating an archive does not put it in line.
    EXPECT_EQ(qoSistema::Percorso(5), archivi() + "INLINEA/");
    EXPECT_EQ(qoSistema::Percorso(10), archivi() + "INLINEA/Allegati/");
    EXPECT_EQ(mDittaInLinea::Codice, "INLINEA");
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("tmpProtocollo")));
}

TEST_F(NuovoArchivio, FailedCatalogueStepRemovesOnlyWhatTheRunCreated)
{
    // PRE exists beforehand and holds an unrelated file; NEW does not exist.
    QDir().mkpath(archivi() + "PRE");
    QFile altro(archivi() + "PRE/altro.txt");
    ASSERT_TRUE(altro.open(QIODevice::WriteOnly));
    altro.close();
    for (const QString& sigla : {QStringLiteral("PRE"), QStringLiteral("NEW")}) {
        SCOPED_TRACE(sigla.toStdString());
        ASSERT_NE(Finestra(), nullptr);
        // With the catalogue closed, the catalogue step fails after the archive's database has
        // been made.
        m_shell.ChiudiCatalogo();
        qoSistema::RisposteMessaggio risposte;
        Conferma(sigla, QStringLiteral("Prova"), QStringLiteral("Segreta1"), QStringLiteral("Segreta1"));
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo,
                  "Creazione archivio protocollo NON effettuata: errore durante la creazione dei dati!");
        EXPECT_FALSE(QFileInfo::exists(archivi() + sigla + "/Protocollo.mdb"));
        EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("tmpProtocollo")));
        // The catalogue is reopened and the card deleted, so the next code starts from the same
        // state.
        m_shell.ApriCatalogo();
        Attendi([&] { return !m_nuovo || !m_nuovo->isVisible(); });
        delete m_nuovo.data();
    }
    // Only what the run made is removed: PRE keeps its file, while the NEW folder is gone
    // entirely.
    EXPECT_TRUE(QFileInfo::exists(archivi() + "PRE/altro.txt"));
    EXPECT_FALSE(QDir(archivi() + "NEW").exists());
    EXPECT_TRUE(Catalogo().isEmpty());
}

} // namespace
