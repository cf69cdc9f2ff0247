// The program's start-up: its steps in order around a seeded data folder, the ends it can take, the
// start-up windows, and Qt's own texts in Italian.
#include "tests/shell/prova_shell.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "shell/avvio.h"

#include <QDialog>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace {

// A start-up window that records how it is shown (modal, owned by the main window); the news
// window closes itself at once.
class FinestraAvvio : public QDialog
{
public:
    // Holds the name and a reference to the fixture's log, so the log must outlive every window
    // built here; the registered factories pass the fixture's `ordine`.
    FinestraAvvio(QString nome, QStringList& registro)
        : m_nome(std::move(nome))
        , m_registro(registro)
    {
    }

protected:
    void showEvent(QShowEvent* evento) override
    {
        // The base handler runs first, and only then is the entry written. A bool passed to arg()
        // prints as 1 or 0, which gives entries such as "frmUpgrade modale:1 posseduta:1".
        QDialog::showEvent(evento);
        m_registro << QStringLiteral("%1 modale:%2 posseduta:%3")
                          .arg(m_nome)
                          .arg(isModal())
                          .arg(parentWidget() == frmMain::Istanza());
        // The accept is deferred by a zero timer so that the modal window's own event loop starts
        // before the accept ends it. A modeless window such as frmAbout is left open.
        if (isModal())
            QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    QString m_nome;
    QStringList& m_registro;
};

// The fixture seeds a data folder and wraps each start-up step and hook so that `ordine` records
// the order in which they run. Each entry also records whether the main window is visible and
// enabled at that moment.
class Avvio : public ProvaShell
{
protected:
    void SetUp() override
    {
        ProvaShell::SetUp();
        // The trailing slash lets later checks append file names directly, as in m_dati +
        // "CatalogoProtocolli.mdb".
        m_dati = m_cartella.path() + QStringLiteral("/Pelvora/");
        QDir().mkpath(m_dati);
        // The catalogue structure is prepared while path 2 points at the data folder. The paths
        // are then reset, so start-up has to find the folder again through the registry value
        // written below.
        qoSistema::Percorso(2, m_dati);
        mStruttureMDB::StrutturaCatalogo();
        qoSistema::AzzeraPercorsi();
        // This registry value is what start-up reads to find the data folder; one test blanks it
        // to take the LocalizzaArchivi branch.
        QORegistry(QStringLiteral("Software/Tavolent/Pelvora")).ScriviValore(QStringLiteral("ArchiviPath"), m_dati);

        // Every step records itself with the main window's enabled state, then does its own work.
        shell::TabellaPassiAvvio& passi = shell::PassiAvvio();
        // Each wrapper captures the real step by value in its init-capture, so calling `reale`
        // reaches the original step and not the wrapper that replaces it in the table.
        passi.LeggiPercorsoArchivi = [this, reale = passi.LeggiPercorsoArchivi](const QString& p) {
            Passo(QStringLiteral("LeggiPercorsoArchivi"));
            reale(p);
        };
        passi.AggiornaBarraStato = Registrato(QStringLiteral("AggiornaBarraStato"), passi.AggiornaBarraStato);
        passi.ConfiguraAccount = Registrato(QStringLiteral("ConfiguraAccount"), passi.ConfiguraAccount);
        passi.AccessoUtente = [this, reale = passi.AccessoUtente] {
            Passo(QStringLiteral("AccessoUtente"));
            // Short-circuit: when accessoConsentito is false the real login is never called, and
            // start-up sees a refusal.
            return accessoConsentito && reale();
        };
        passi.MostraUtente = [this, reale = passi.MostraUtente](bool bMostra) {
            Passo(QStringLiteral("MostraUtente:%1").arg(bMostra));
            reale(bMostra);
        };
        passi.ChiudiProgramma = [this, reale = passi.ChiudiProgramma](bool lForzata) {
            Passo(QStringLiteral("ChiudiProgramma forzata:%1").arg(lForzata));
            reale(lForzata);
        };

        // Hooks are replaced outright instead of wrapped. VerificaAggiornamento returning true
        // means the updater has started, which ends start-up.
        MainModulo::TabellaAgganci& agganci = MainModulo::Agganci();
        agganci.VerificaAggiornamento = [this](const QString& cProgramma, QString&, const QString& cSuffisso, bool bBeta) {
            // The entry logs the program name, suffix and beta flag, with beta printed as 0 or 1.
            Passo(QStringLiteral("VerificaAggiornamento %1 %2 %3").arg(cProgramma, cSuffisso).arg(bBeta));
            return aggiornatoreAvviato;
        };
        agganci.NovitaDaMostrare = [this] {
            Passo(QStringLiteral("NovitaDaMostrare"));
            return novita;
        };
        agganci.PromemoriaCopiaArchivi = [this] {
            Passo(QStringLiteral("PromemoriaCopiaArchivi"));
            return false;
        };
        agganci.VerificaRisposteMsg = [this] { Passo(QStringLiteral("VerificaRisposteMsg")); };
        agganci.LocalizzaArchivi = [this](bool lAvvio) {
            Passo(QStringLiteral("LocalizzaArchivi:%1").arg(lAvvio));
            // The call goes through the step table, so the ChiudiProgramma wrapper logs
            // "ChiudiProgramma forzata:1" after this entry.
            shell::PassiAvvio().ChiudiProgramma(true); // the dialog cancelled
        };

        // Both windows get factories that build a logging FinestraAvvio. A test can re-register
        // frmAbout with an empty factory to leave the splash out.
        for (const QString& nome : {QStringLiteral("frmUpgrade"), QStringLiteral("frmAbout")})
            MainModulo::RegistraFinestra(nome, [this, nome] { return new FinestraAvvio(nome, ordine); });
    }

    void TearDown() override
    {
        // Deleting through QPointer's data() is a no-op when no main window was created or it is
        // already gone. It runs before the catalogue is closed and the step and hook tables are
        // reset.
        delete m_principale.data();
        MainModulo::ChiudiCatalogo();
        shell::AzzeraPassiAvvio();
        MainModulo::Agganci() = {};
        qoSistema::AzzeraPercorsi();
        ProvaShell::TearDown();
    }

    // Keeps the main window in a QPointer even when Main() fails, so tests and TearDown can reach
    // it.
    bool Avvia()
    {
        const bool esito = MainModulo::Main();
        m_principale = frmMain::Istanza();
        return esito;
    }

    // Dereferences the main window with no null check, so every wrapped step must run after
    // frmMain::Istanza() exists. An example entry is "VerificaRisposteMsg [visibile, abilitata]".
    void Passo(const QString& passo)
    {
        frmMain* principale = frmMain::Istanza();
        ordine << QStringLiteral("%1 [%2%3]")
                      .arg(passo, principale->isVisible() ? QStringLiteral("visibile") : QStringLiteral("nascosta"),
                           principale->isEnabled() ? QStringLiteral(", abilitata") : QString());
    }

    // A generic wrapper for the void() steps; it logs the name, then calls the real step.
    std::function<void()> Registrato(const QString& nome, std::function<void()> reale)
    {
        return [this, nome, reale] {
            Passo(nome);
            reale();
        };
    }

    QString m_dati;
    QPointer<frmMain> m_principale;
    QStringList ordine;
    // The defaults take the successful path: no updater, news to show, and login allowed.
    bool aggiornatoreAvviato = false;
    bool novita = true;
    bool accessoConsentito = true;
};

// Checks the catalogue by its connection name, not by its file.
bool CatalogoAperto()
{
    return qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli"));
}

} // namespace

TEST_F(Avvio, RunsItsStepsInOrderWithTheMainWindowDisabledUntilTheEnd)
{
    // Captures message boxes; the empty list at the end proves start-up showed none.
    qoSistema::RisposteMessaggio risposte;
    ASSERT_TRUE(Avvia());

    // Only the last entry has the main window enabled, so the window stays disabled through every
    // step until the final one. frmUpgrade appears because `novita` is true.
    EXPECT_EQ(ordine, (QStringList{
                          QStringLiteral("LeggiPercorsoArchivi [visibile]"),
                          QStringLiteral("VerificaAggiornamento Pelvora ZW 0 [visibile]"),
                          QStringLiteral("AggiornaBarraStato [visibile]"),
                          QStringLiteral("NovitaDaMostrare [visibile]"),
                          QStringLiteral("frmUpgrade modale:1 posseduta:1"),
                          QStringLiteral("ConfiguraAccount [visibile]"),
                          QStringLiteral("AccessoUtente [visibile]"),
                          QStringLiteral("frmAbout modale:0 posseduta:1"),
                          QStringLiteral("MostraUtente:1 [visibile]"),
                          QStringLiteral("VerificaRisposteMsg [visibile, abilitata]"),
                      }));
    EXPECT_TRUE(CatalogoAperto());
    EXPECT_TRUE(QFile::exists(m_dati + QStringLiteral("CatalogoProtocolli.mdb")));
    EXPECT_TRUE(QFile::exists(qoSistema::Percorso(9) + QStringLiteral("Supporto.mdb")));
    EXPECT_TRUE(shell::servizi().Guida().Attivo());
    EXPECT_EQ(shell::servizi().Guida().CartellaGuida(), m_programma + QStringLiteral("help/"));
    EXPECT_EQ(shell::servizi().FinestraPrincipale(), m_principale.data());
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

// With the updater started, the forced close follows the check at once: no login, no windows, and
// the catalogue stays closed.
TEST_F(Avvio, EndsBeforeTheLoginWhenTheUpdaterHasBeenStarted)
{
    aggiornatoreAvviato = true;
    EXPECT_FALSE(Avvia());
    EXPECT_EQ(ordine, (QStringList{
                          QStringLiteral("LeggiPercorsoArchivi [visibile]"),
                          QStringLiteral("VerificaAggiornamento Pelvora ZW 0 [visibile]"),
                          QStringLiteral("ChiudiProgramma forzata:1 [visibile]"),
                      }));
    EXPECT_FALSE(CatalogoAperto());
}

TEST_F(Avvio, EndsAfterARefusedLoginWithoutOpeningTheCatalogue)
{
    accessoConsentito = false;
    EXPECT_FALSE(Avvia());
    // Guards the mid() call below. Only the last two entries are compared because the earlier
    // steps are covered by the first test.
    ASSERT_GE(ordine.size(), 2);
    EXPECT_EQ(ordine.mid(ordine.size() - 2), (QStringList{
                                                  QStringLiteral("AccessoUtente [visibile]"),
                                                  QStringLiteral("ChiudiProgramma forzata:1 [visibile]"),
                                              }));
    // Joining with '|' lets one substring search cover every entry.
    EXPECT_FALSE(ordine.join(u'|').contains(QStringLiteral("frmAbout")));
    EXPECT_FALSE(CatalogoAperto());
}

// A blank folder makes LocalizzaArchivi run with lAvvio true, before the update check. The hook's
// forced close then ends start-up.
TEST_F(Avvio, WithoutADataFolderAsksForItBeforeTheUpdateCheckAndEndsWhenCancelled)
{
    QORegistry(QStringLiteral("Software/Tavolent/Pelvora")).ScriviValore(QStringLiteral("ArchiviPath"), QString());
    EXPECT_FALSE(Avvia());
    EXPECT_EQ(ordine, (QStringList{
                          QStringLiteral("LeggiPercorsoArchivi [visibile]"),
                          QStringLiteral("LocalizzaArchivi:1 [visibile]"),
                          QStringLiteral("ChiudiProgramma forzata:1 [visibile]"),
                      }));
    EXPECT_FALSE(CatalogoAperto());
}

// With no news, NovitaDaMostrare is still asked but frmUpgrade is never shown. The empty factory
// leaves frmAbout out, and the main window still ends up enabled.
TEST_F(Avvio, ShowsTheNewsOnlyWhenThereAreAnyAndLeavesOutAnUnregisteredSplash)
{
    qoSistema::RisposteMessaggio risposte;
    novita = false;
    MainModulo::RegistraFinestra(QStringLiteral("frmAbout"), {});
    EXPECT_TRUE(Avvia());
    EXPECT_TRUE(ordine.contains(QStringLiteral("NovitaDaMostrare [visibile]")));
    EXPECT_FALSE(ordine.join(u'|').contains(QStringLiteral("frmUpgrade")));
    EXPECT_FALSE(ordine.join(u'|').contains(QStringLiteral("frmAbout")));
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    EXPECT_TRUE(m_principale->isEnabled());
}

TEST(AvvioLingua, QtsOwnTextsAreItalian)
{
    // After the language is set, both a standard button's text and the default locale's month name
    // come out in Italian.
    shell::ImpostaLingua();
    QDialogButtonBox pulsanti(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(pulsanti.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 1), QStringLiteral("MMMM")), QStringLiteral("marzo"));

    // The print dialog, with the texts that Qt's catalogue leaves out.
    QPrinter stampante;
    QPrintDialog stampa(&stampante);
    // These are the object names of QPrintDialog's child buttons. The '&' mnemonic markers are
    // removed before the texts are compared.
    const std::pair<const char*, const char*> attesi[] = {
        {"pagesRadioButton", "Pagine"}, {"printAll", "Stampa tutto"}, {"printCurrentPage", "Pagina corrente"}};
    for (const auto& [nome, testo] : attesi) {
        const auto* scelta = stampa.findChild<QAbstractButton*>(QString::fromLatin1(nome));
        ASSERT_NE(scelta, nullptr) << nome;
        EXPECT_EQ(scelta->text().remove(u'&'), QString::fromUtf8(testo)) << nome;
    }
}
