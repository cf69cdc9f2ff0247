// The update commands of the menu with the real notice and the real forced check: only the notice's
// confirm runs the check, after yesterday's date has been written as the last one.
#include "tests/shell/prova_comandi.h"

#include "maintenance/frmavvertenzaaggiornamento.h"
#include "maintenance/manutenzione.h"
#include "platform/settings/inifile.h"

#include <QFontInfo>
#include <QLabel>
#include <QTest>

namespace {

// Runs the real notice and the real maintenance commands, with the update check replaced by a
// logger.
class AvvertenzaTest : public ProvaComandi
{
protected:
    void SetUp() override
    {
        ProvaComandi::SetUp();
        // Registra makes the maintenance commands, including Aggiornamento and AggiornaBeta,
        // available to EseguiOpzione.
        m_main->AttivaOpzione(0, true);
        manutenzione::Registra();
        m_aggiornamenti = m_cartella.path() + QStringLiteral("/aggiornamenti/");
        qoSistema::Percorso(3, m_aggiornamenti);
        // The fixed clock makes the expected last-check date the day before this one.
        manutenzione::ImpostaOrologio([] { return QDateTime(QDate(2026, 5, 10), QTime(12, 0)); });
        MainModulo::Agganci().VerificaAggiornamento = [this](const QString&, QString&, const QString&, bool beta) {
            // The last-check date is read at the moment of the check, so the log proves the date
            // was written before the check ran.
            registro << QStringLiteral("Verifica:beta=%1,ultima=%2").arg(beta).arg(UltimaVerifica());
            // m_avviato stands for a started updater; true should end the program.
            return m_avviato;
        };
    }

    void TearDown() override
    {
        // The clock is reset before the base tear-down.
        manutenzione::ImpostaOrologio({});
        ProvaComandi::TearDown();
    }

    QString UltimaVerifica() const
    {
        return QOIniFile(m_aggiornamenti + QStringLiteral("UPDATE.INI")).Valore(QStringLiteral("Configurazione"), QStringLiteral("UltimaVerifica"));
    }

    QString m_aggiornamenti;
    bool m_avviato = false;
};

} // namespace

TEST_F(AvvertenzaTest, OnlyTheConfirmRunsTheCheckAfterYesterdayIsWritten)
{
    // Four ways out of the notice: Escape, the close button, the window's close box and the
    // confirm button; only the last runs the check.
    const std::vector<std::pair<const char*, std::function<void(QWidget&)>>> modi = {
        {"Esc", [](QWidget& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Chiu&di", [](QWidget& f) { Premi(f, "cmdAnnulla"); }},
        {"close box", [](QWidget& f) { f.close(); }},
        {"Aggiorna &Programma", [](QWidget& f) { Premi(f, "cmdOK"); }},
    };
    for (const auto& [nome, azione] : modi) {
        registro.clear();
        // The queued action runs on the notice when it shows.
        Rispondi({azione});
        MainModulo::EseguiOpzione(QStringLiteral("Aggiornamento"));
        const bool conferma = QString::fromUtf8(nome) == QLatin1String("Aggiorna &Programma");
        EXPECT_EQ(registro, conferma ? QStringList{"Verifica:beta=0,ultima=09/05/2026"} : QStringList{}) << nome;
        EXPECT_EQ(UltimaVerifica(), conferma ? "09/05/2026" : "") << nome;
        // A notice, confirmed or not, never ends the program when the check starts no updater.
        EXPECT_FALSE(MainModulo::lChiusura) << nome;
    }
}

TEST_F(AvvertenzaTest, TheHeadingsAreBoldTahomaAtTheirFullSize)
{
    const frmAvvertenzaAggiornamento avviso;
    // Labels 0 and 4 are the headings, expected at 18 and 13.5 points.
    for (const auto& [indice, punti] : {std::pair{0, 18.0}, std::pair{4, 13.5}}) {
        const QLabel* titolo = avviso.etcLabel(indice);
        // QFontInfo gives the family and weight actually resolved, not just those asked for.
        const QFontInfo carattere(titolo->font());
        EXPECT_EQ(carattere.family(), "Tahoma") << indice;
        EXPECT_TRUE(carattere.bold()) << indice;
        // Not lowered to fit: the heading reads whole at its size.
        EXPECT_EQ(titolo->font().pointSizeF(), punti) << indice;
    }
}

TEST_F(AvvertenzaTest, TheBetaCheckShowsNoNoticeAndAStartedUpdaterEndsTheProgram)
{
    m_avviato = true;
    MainModulo::EseguiOpzione(QStringLiteral("AggiornaBeta"));
    // The beta check gets beta=1 with no date written, since no notice ran.
    EXPECT_EQ(registro, QStringList{"Verifica:beta=1,ultima="});
    EXPECT_EQ(UltimaVerifica(), "");
    EXPECT_TRUE(MainModulo::lChiusura);
}
