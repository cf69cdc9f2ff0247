// The password window: the current password decides what may change, the save writes only that,
// and the memorandum prints the administrator's and the reserved documents' passwords.
#include "tests/shell/prova_archivio.h"

#include "core/datiglobali.h"
#include "core/stringhe.h"
#include "platform/db/recordset.h"
#include "shell/frmgestionepassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each test gets a new window, opened with a reserved password already present in the archive's
// global data.
class GestionePassword : public ProvaArchivio
{
protected:
    void SetUp() override
    {
        ProvaArchivio::SetUp();
        // Set before the window is built, because the open decides from it whether the delete box
        // is shown.
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QStringLiteral("Riservati1"));
        m_finestra = new frmGestionePassword;
        Apri(*m_finestra);
    }
    void TearDown() override
    {
        // The window is closed before the base teardown, while the archive it uses is still
        // available.
        Chiudi(m_finestra);
        ProvaArchivio::TearDown();
    }

    // Types the current password and leaves its box.
    void Accedi(const QString& password)
    {
        // setText alone runs no check. ValidaCampo with kPwdUtente runs the check that leaving the
        // box would, and its Cancel result is ignored here.
        m_finestra->txtPwdUtente->setText(password);
        bool Cancel = false;
        m_finestra->qoExplorerBar1->ValidaCampo(Cancel, frmGestionePassword::kPwdUtente);
    }

    static QString Colonne()
    {
        // Reads the stored row with each null shown as "<null>", so null and empty can be told
        // apart. The columns come in the order administrator, operator, guest, reserved, which
        // differs from the order of the window's boxes.
        auto rs = db::Recordset::open(qoGestioneTabelle::colDatabase(QStringLiteral("dbProtocollo")),
            QStringLiteral("SELECT PwdGestore, PwdOperatore, PwdOspite, PwdRiservati FROM Configurazione"));
        QStringList valori;
        for (int i = 0; i < 4; ++i)
            valori << (rs.value(i).isNull() ? QStringLiteral("<null>") : rs.value(i).toString());
        return valori.join(u'|');
    }
    static QString PasswordRiservati()
    {
        // This is the in-memory value the session uses, which is separate from the column read by
        // Colonne.
        return mDittaInLinea::colDatiGlobali().Item(QStringLiteral("PasswordRiservati")).toString();
    }

    // QPointer becomes null if the window deletes itself, so the tests can check "!m_finestra"
    // once it closes.
    QPointer<frmGestionePassword> m_finestra;
};

TEST_F(GestionePassword, CardOpensLockedWithTheDeleteBoxOnlyWhenAReservedPasswordExists)
{
    EXPECT_TRUE(m_finestra->txtPwdUtente->isEnabled());
    // Until a current password is accepted, every box but the current-password box is locked.
    for (QWidget* casella : std::initializer_list<QWidget*>{m_finestra->txtPwdGestore, m_finestra->TxtPwdRiservati, m_finestra->txtPwdGestore1,
             m_finestra->TxtPwdRiservati1, m_finestra->chkEliminaPassword})
        EXPECT_FALSE(casella->isEnabled());
    EXPECT_TRUE(m_finestra->chkEliminaPassword->isVisible());

    Chiudi(m_finestra);
    // With no reserved password, the same window opens without the delete box.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QString());
    m_finestra = new frmGestionePassword;
    Apri(*m_finestra);
    EXPECT_FALSE(m_finestra->chkEliminaPassword->isVisible());
}

TEST_F(GestionePassword, EscWithAHeadingOfTheTaskPanelFocusedClosesTheWindow)
{
    m_finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_finestra));
    auto* intestazione = m_finestra->findChild<QPushButton*>(QStringLiteral("titleAttivita"));
    ASSERT_NE(intestazione, nullptr);
    intestazione->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), intestazione);
    QTest::keyClick(intestazione, Qt::Key_Escape);
    // The check passes whether the window was deleted or only hidden.
    EXPECT_TRUE(!m_finestra || !m_finestra->isVisible());
}

struct Accesso
{
    const char* digitata;
    std::array<bool, 5> abilitati; // administrator, reserved, operator, guest, delete box
    // A refused password must show one message and then close the window.
    bool rifiutata;
};

class PasswordAttuale : public GestionePassword, public ::testing::WithParamInterface<Accesso>
{};

TEST_P(PasswordAttuale, OpensWhatItAllowsOrClosesTheWindow)
{
    qoSistema::RisposteMessaggio risposte;
    Accedi(QString::fromUtf8(GetParam().digitata));
    const std::array<bool, 5> abilitati{m_finestra->txtPwdGestore->isEnabled(), m_finestra->TxtPwdRiservati->isEnabled(),
        m_finestra->txtPwdOperatore->isEnabled(), m_finestra->txtPwdOspite->isEnabled(),
        m_finestra->chkEliminaPassword->isEnabled()};
    EXPECT_EQ(abilitati, GetParam().abilitati);
    // The current-password box always locks after an attempt, and the administrator's confirmation
    // box stays locked even when the administrator box opens.
    EXPECT_FALSE(m_finestra->txtPwdUtente->isEnabled());
    EXPECT_FALSE(m_finestra->txtPwdGestore1->isEnabled());
    if (GetParam().rifiutata) {
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().front().testo, "Password non corretta");
        EXPECT_EQ(risposte.mostrati().front().codice, 48);
        // Attendi waits, so the close may happen after ValidaCampo has returned.
        EXPECT_TRUE(Attendi([&] { return !m_finestra || !m_finestra->isVisible(); }));
    } else {
        EXPECT_TRUE(risposte.mostrati().isEmpty());
        // Pending events run first, so a deferred close would show up before the visibility check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_finestra->isVisible());
    }
}

// The administrator opens everything, the operator opens the operator and guest boxes, and the
// guest opens only its own. The check is case-sensitive, so "gestore1" is refused.
INSTANTIATE_TEST_SUITE_P(GestionePassword, PasswordAttuale,
    ::testing::Values(Accesso{"Gestore1", {true, true, true, true, true}, false},
        Accesso{"Operatore1", {false, false, true, true, false}, false},
        Accesso{"Ospite1", {false, false, false, true, false}, false},
        Accesso{"gestore1", {false, false, false, false, false}, true},
        Accesso{"Sconosciuta", {false, false, false, false, false}, true}));

struct Salvataggio
{
    const char* nome;
    const char* accesso;
    // An empty string leaves both boxes of that pair untouched.
    std::array<const char*, 4> nuove; // administrator, reserved, operator, guest (typed twice)
    bool elimina;
    // The expected Colonne() text, in its own column order.
    const char* colonne;
    // The expected report, where an empty string means no message at all.
    const char* resoconto;
    // The expected in-memory reserved password after the save.
    const char* riservati;
};

// gtest prints each case by its name instead of dumping the struct's bytes.
void PrintTo(const Salvataggio& caso, std::ostream* out)
{
    *out << caso.nome;
}

class SalvataggioPassword : public GestionePassword, public ::testing::WithParamInterface<Salvataggio>
{};

TEST_P(SalvataggioPassword, WritesWhatTheCurrentPasswordAllows)
{
    const Salvataggio& caso = GetParam();
    Accedi(QString::fromUtf8(caso.accesso));
    const std::array<std::pair<QLineEdit*, QLineEdit*>, 4> coppie{{{m_finestra->txtPwdGestore, m_finestra->txtPwdGestore1},
        {m_finestra->TxtPwdRiservati, m_finestra->TxtPwdRiservati1},
        {m_finestra->txtPwdOperatore, m_finestra->txtPwdOperatore1},
        {m_finestra->txtPwdOspite, m_finestra->txtPwdOspite1}}};
    for (std::size_t i = 0; i < coppie.size(); ++i)
        if (*caso.nuove[i]) {
            coppie[i].first->setText(QString::fromUtf8(caso.nuove[i]));
            coppie[i].second->setText(QString::fromUtf8(caso.nuove[i]));
        }
    m_finestra->chkEliminaPassword->setChecked(caso.elimina);
    qoSistema::RisposteMessaggio risposte;
    m_finestra->qoExplorerBar1->Conferma();

    EXPECT_EQ(Colonne(), QString::fromUtf8(caso.colonne));
    EXPECT_EQ(PasswordRiservati(), QString::fromUtf8(caso.riservati));
    // The register's lists hide reserved subjects exactly while that password exists.
    EXPECT_EQ(mDittaInLinea::colDatiGlobali().Item(QStringLiteral("ProtocolloVisibile")) == "Protocollo", !*caso.riservati);
    // The report has one line per changed password, each ending in CR LF, in the order
    // administrator, reserved, operator, guest.
    if (*caso.resoconto) {
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().front().testo, QString::fromUtf8(caso.resoconto));
        EXPECT_EQ(risposte.mostrati().front().titolo, "Gestione password");
    } else {
        EXPECT_TRUE(risposte.mostrati().isEmpty());
    }
}

// In "eliminazione" the checked delete box wins over the typed reserved password. The column
// becomes an empty string, not null, so nothing follows the last bar. In "operatore" and "ospite"
// only the boxes that password opens are written.
INSTANTIATE_TEST_SUITE_P(GestionePassword, SalvataggioPassword,
    ::testing::Values(
        Salvataggio{"tutte", "Gestore1", {"NuovoG", "NuovoR", "NuovoO", "NuovoS"}, false, "NuovoG|NuovoO|NuovoS|NuovoR",
            "Password archivio modificata!\r\nPassword per documenti riservati modificata!\r\n"
            "Password operatore modificata!\r\nPassword ospite modificata!\r\n",
            "NuovoR"},
        Salvataggio{"nessuna", "Gestore1", {"", "", "", ""}, false, "Gestore1|Operatore1|Ospite1|Riservati1", "",
            "Riservati1"},
        Salvataggio{"eliminazione", "Gestore1", {"", "NuovoR", "", ""}, true, "Gestore1|Operatore1|Ospite1|",
            "Password per documenti riservati eliminata!\r\n", ""},
        Salvataggio{"operatore", "Operatore1", {"", "", "NuovoO", "NuovoS"}, false,
            "Gestore1|NuovoO|NuovoS|Riservati1", "Password operatore modificata!\r\nPassword ospite modificata!\r\n",
            "Riservati1"},
        Salvataggio{"ospite", "Ospite1", {"", "", "", "NuovoS"}, false, "Gestore1|Operatore1|NuovoS|Riservati1",
            "Password ospite modificata!\r\n", "Riservati1"}));

struct Conferma
{
    // Pointers to members pick each new/confirmation pair, so one loop covers all four.
    QLineEdit* frmGestionePassword::*nuova;
    QLineEdit* frmGestionePassword::*conferma;
    const char* messaggio;
};

TEST_F(GestionePassword, DifferentConfirmationIsRefusedWithThePairsMessage)
{
    const Conferma casi[] = {
        {&frmGestionePassword::txtPwdGestore, &frmGestionePassword::txtPwdGestore1, "La password di conferma non coincide!"},
        {&frmGestionePassword::TxtPwdRiservati, &frmGestionePassword::TxtPwdRiservati1,
            "Documenti riservati: La password di conferma non coincide!"},
        {&frmGestionePassword::txtPwdOperatore, &frmGestionePassword::txtPwdOperatore1,
            "Operatore: La password di conferma non coincide!"},
        {&frmGestionePassword::txtPwdOspite, &frmGestionePassword::txtPwdOspite1, "Ospite: La password di conferma non coincide!"},
    };
    Accedi(QStringLiteral("Gestore1"));
    // Each round matches its pair again after the refusal, so the next round's refusal can come
    // only from the next pair.
    for (const Conferma& caso : casi) {
        SCOPED_TRACE(caso.messaggio);
        (m_finestra->*caso.nuova)->setText(QStringLiteral("Diversa1"));
        (m_finestra->*caso.conferma)->setText(QStringLiteral("Diversa2"));
        qoSistema::RisposteMessaggio risposte;
        m_finestra->qoExplorerBar1->Conferma();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().front().testo, caso.messaggio);
        EXPECT_EQ(risposte.mostrati().front().titolo, "Conferma Password");
        (m_finestra->*caso.conferma)->setText(QStringLiteral("Diversa1"));
    }
    // No refused save wrote anything.
    EXPECT_EQ(Colonne(), "Gestore1|Operatore1|Ospite1|Riservati1");
}

TEST_F(GestionePassword, ShortPasswordAndErasedPasswordWithItsConfirmationAreRefused)
{
    Accedi(QStringLiteral("Gestore1"));
    m_finestra->txtPwdGestore->setText(QStringLiteral("Corta"));
    {
        qoSistema::RisposteMessaggio risposte;
        bool Cancel = false;
        // Five characters fail the six-character minimum on leaving the box. This sets Cancel and
        // shows a code-16 message.
        m_finestra->qoExplorerBar1->ValidaCampo(Cancel, frmGestionePassword::kPwdGestore);
        EXPECT_TRUE(Cancel);
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().front().testo, "La password deve essere almeno 6 caratteri!");
        EXPECT_EQ(risposte.mostrati().front().codice, 16);
    }
    m_finestra->txtPwdGestore1->setText(QStringLiteral("Corta1"));
    // With the new password erased but its confirmation filled, the save reports a mismatch rather
    // than the length rule.
    m_finestra->txtPwdGestore->clear();
    qoSistema::RisposteMessaggio risposte;
    m_finestra->qoExplorerBar1->Conferma();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().front().testo, "La password di conferma non coincide!");
    EXPECT_EQ(Colonne(), "Gestore1|Operatore1|Ospite1|Riservati1");
}

TEST_F(GestionePassword, FailedSaveLeavesTheSessionAndKeepsTheCard)
{
    Accedi(QStringLiteral("Gestore1"));
    m_finestra->chkEliminaPassword->setChecked(true);
    // Closing the database makes the save fail. The session's reserved password survives despite
    // the checked delete box, no message appears and the card stays open.
    qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProtocollo"));
    qoSistema::RisposteMessaggio risposte;
    m_finestra->qoExplorerBar1->Conferma();
    EXPECT_TRUE(m_finestra->qoExplorerBar1->ConfermaFallita);
    EXPECT_EQ(PasswordRiservati(), "Riservati1");
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_finestra && m_finestra->isVisible());
}

class MemorandumPassword : public GestionePassword
{
protected:
    // Panels 2 then 4 are selected before printing. The password box must start empty on each
    // call.
    void Stampa(const QString& password)
    {
        m_finestra->qoExplorerBar1->setVisualizza(2);
        m_finestra->qoExplorerBar1->setVisualizza(4);
        EXPECT_TRUE(m_finestra->txtPwd->text().isEmpty());
        m_finestra->txtPwd->setText(password);
        m_finestra->qoExplorerBar1->StampaScheda();
    }
};

TEST_F(MemorandumPassword, PrintsTheArchiveTheNotesAndTheTwoPasswords)
{
    // The only label beside the password box asks for the administrator password.
    const auto* etichetta = m_finestra->txtPwd->parentWidget()->findChild<QLabel*>();
    ASSERT_NE(etichetta, nullptr);
    EXPECT_EQ(etichetta->text(), "Inserire password Amministratore");
    Stampa(QStringLiteral("Gestore1"));
    // TestoStampato returns the text of the printed output.
    const QString testo = TestoStampato();
    EXPECT_TRUE(testo.contains(QRegularExpression(QStringLiteral("Archivio:\\s+ABC - Ufficio tecnico")))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Password registrate")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Note: Cassaforte")));
    EXPECT_TRUE(testo.contains(QRegularExpression(QStringLiteral("Password Archivio\\s+Gestore1"))));
    EXPECT_TRUE(testo.contains(QRegularExpression(QStringLiteral("Password Documenti Riservati\\s+Riservati1"))));
    EXPECT_TRUE(testo.contains(qoGestioneStringhe::DataBreve(QDate::currentDate())));
    // The operator and guest passwords never appear on the memorandum.
    EXPECT_FALSE(testo.contains(QStringLiteral("Operatore1")));
    EXPECT_FALSE(testo.contains(QStringLiteral("Ospite1")));
}

TEST_F(MemorandumPassword, ReservedPasswordNeverSetOrDeleted)
{
    Esegui(QStringLiteral("UPDATE Configurazione SET PwdRiservati = NULL, [Note] = NULL"));
    Stampa(QStringLiteral("Gestore1"));
    QString testo = TestoStampato();
    // A null reserved password prints "<Non inserita>", and null notes print nothing after the
    // label.
    EXPECT_TRUE(testo.contains(QRegularExpression(QStringLiteral("Password Documenti Riservati\\s+<Non inserita>"))));
    EXPECT_TRUE(testo.contains(QRegularExpression(QStringLiteral("Note:\\s*\\n"))));

    Esegui(QStringLiteral("UPDATE Configurazione SET PwdRiservati = ''"));
    // The previous output is removed, so the text read next comes only from this print.
    QFile::remove(m_pdf);
    Stampa(QStringLiteral("Gestore1"));
    testo = TestoStampato();
    // An empty-string reserved password prints blank, not "<Non inserita>".
    EXPECT_TRUE(testo.contains(QRegularExpression(QStringLiteral("Password Documenti Riservati\\s*\\n"))));
    EXPECT_FALSE(testo.contains(QStringLiteral("<Non inserita>")));
}

TEST_F(MemorandumPassword, OnlyTheAdministratorPasswordPrints)
{
    // Any password other than the exact administrator one is refused with a code-16 message.
    for (const char* password : {"Operatore1", "Ospite1", "gestore1"}) {
        SCOPED_TRACE(password);
        qoSistema::RisposteMessaggio risposte;
        Stampa(QString::fromUtf8(password));
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati().front().testo, "Password errata: stampa non consentita!");
        EXPECT_EQ(risposte.mostrati().front().codice, 16);
    }
    // None of the refusals requested a print or produced an output file.
    EXPECT_EQ(m_richiesteStampa, 0);
    EXPECT_FALSE(QFile::exists(m_pdf));
}

} // namespace
