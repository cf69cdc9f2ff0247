// The program's exit: the main window's close steps, the order in which the windows close, the
// reminder and the windows that may stop a user's exit, forced exits, the orderly-close record.
#include "prova_comandi.h"

#include "shell/uscita.h"

#include <QCloseEvent>

namespace {

// Records the windows' close events by name.
class Osservatore : public QObject
{
public:
    explicit Osservatore(QStringList& registro) : m_registro(registro) {}

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Close)
            m_registro << QStringLiteral("chiusa:") + oggetto->objectName();
        // Returning false lets every close event reach its window, so the windows still close
        // while their names are recorded.
        return false;
    }

private:
    QStringList& m_registro;
};

// A window that has a job under way and may refuse a user's exit.
class FinestraOccupata : public QWidget, public MainModulo::ConsensoUscita
{
public:
    // Each call counts one question and answers with consenti. The tests check how many times an
    // exit asked this window.
    bool ConsentiUscita() override
    {
        ++domande;
        return consenti;
    }
    bool consenti = false;
    int domande = 0;
};

const QString kPassword = QStringLiteral("Segreta-Admin1");

} // namespace

class Uscita : public ProvaComandi
{
protected:
    void SetUp() override
    {
        ProvaComandi::SetUp();
        // The reminder hook records "Promemoria" into the same list as the close events, so both
        // appear in one order. Its return value comes from promemoria, and a true answer stops a
        // user's exit.
        MainModulo::Agganci().PromemoriaCopiaArchivi = [this] {
            registro << QStringLiteral("Promemoria");
            return promemoria;
        };
        // An active, logged-in account and one MRU entry let the exit write MRU1 both at the root
        // key and under the user's own key.
        conti.AttivaAccount(QStringLiteral("Admin"), kPassword);
        EXPECT_TRUE(conti.Accedi(QStringLiteral("Admin"), kPassword));
        m_main->MRUList().Aggiungi(QStringLiteral("ABC - Uffici"));

        const struct {
            QWidget* finestra;
            const char* nome;
            bool caricata;
        } finestre[] = {{&altra, "altra", false}, {&seconda, "seconda", true}, {&prima, "prima", true}};
        m_main->show();
        m_main->installEventFilter(&osservatore);
        for (const auto& f : finestre) {
            f.finestra->setObjectName(QString::fromLatin1(f.nome));
            f.finestra->installEventFilter(&osservatore);
            f.finestra->show();
        }
        finestre::Carica(&prima);
        finestre::Carica(&seconda);
    }

    // The lookup reads a value under the program's settings key followed by the given subkey. An
    // empty subkey means the root.
    static QString Valore(const QString& chiave, const QString& nome)
    {
        return QORegistry(QStringLiteral("Software/Tavolent/Pelvora") + chiave).Valore(nome);
    }
    bool Aperte() const { return m_main->isVisible() && prima.isVisible() && seconda.isVisible() && altra.isVisible(); }

    bool promemoria = false;
    // The observer writes into the registro declared in the base fixture, which is built before
    // this member.
    Osservatore osservatore{registro};
    QWidget altra;
    FinestraOccupata seconda;
    QWidget prima;
};

TEST_F(Uscita, ExitRunsTheCloseStepsThenClosesTheMainWindowFirstAndRecordsTheOrderlyClose)
{
    // The user's id is taken before the exit, because the exit closes the session.
    const int id = conti.IdUtente();
    seconda.consenti = true;
    MainModulo::EseguiOpzione(QStringLiteral("Esci"));
    EXPECT_EQ(registro, (QStringList{"Promemoria", "chiusa:frmMain", "chiusa:prima", "chiusa:seconda", "chiusa:altra"}));
    EXPECT_FALSE(m_main->isVisible() || prima.isVisible() || seconda.isVisible() || altra.isVisible());
    EXPECT_TRUE(MainModulo::lChiusura);
    EXPECT_TRUE(conti.SessioneChiusa());
    EXPECT_EQ(Valore({}, QStringLiteral("ChiusuraRegolare")), QStringLiteral("True"));
    EXPECT_EQ(Valore({}, QStringLiteral("MRU1")), QStringLiteral("ABC - Uffici"));
    EXPECT_EQ(Valore(QStringLiteral("/") + MainModulo::NumeroConZeri(id, 5, QStringLiteral("0")), QStringLiteral("MRU1")),
              QStringLiteral("ABC - Uffici"));
    EXPECT_EQ(seconda.domande, 1);
}

TEST_F(Uscita, AnAcceptedReminderOrARefusingWindowStopsAUsersExitWithNothingClosedOrRecorded)
{
    seconda.consenti = true;
    promemoria = true;
    MainModulo::ChiudiProgramma();
    EXPECT_EQ(registro, QStringList{"Promemoria"});

    promemoria = false;
    // On this second attempt the window refuses. Nothing is recorded, so the window is asked
    // before the reminder runs. That makes two questions in total, one for each attempt. The main
    // window is disabled first and is expected to be enabled again afterwards.
    seconda.consenti = false;
    registro.clear();
    m_main->setEnabled(false);
    MainModulo::ChiudiProgramma();
    EXPECT_TRUE(registro.isEmpty()) << "refused before the reminder";
    EXPECT_EQ(seconda.domande, 2);

    EXPECT_TRUE(Aperte());
    EXPECT_TRUE(m_main->isEnabled());
    EXPECT_FALSE(MainModulo::lChiusura);
    EXPECT_FALSE(conti.SessioneChiusa());
    EXPECT_TRUE(Valore({}, QStringLiteral("ChiusuraRegolare")).isEmpty());
    EXPECT_TRUE(Valore({}, QStringLiteral("MRU1")).isEmpty());
}

TEST_F(Uscita, AForcedExitNeitherRemindsNorAsks)
{
    promemoria = true;
    // The forced exit closes every window even though the reminder would stop it and seconda still
    // refuses by default. Seconda is never asked.
    MainModulo::ChiudiProgramma(true);
    EXPECT_EQ(registro, (QStringList{"chiusa:frmMain", "chiusa:prima", "chiusa:seconda", "chiusa:altra"}));
    EXPECT_EQ(seconda.domande, 0);
    EXPECT_EQ(Valore({}, QStringLiteral("ChiusuraRegolare")), QStringLiteral("True"));
}

TEST_F(Uscita, ClosingTheMainWindowIsTheExitUnlessAWorkingWindowDisabledIt)
{
    seconda.consenti = true;
    m_main->setEnabled(false);
    // A disabled main window ignores the close. Only its close event is recorded, and no exit
    // follows.
    m_main->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(registro, QStringList{"chiusa:frmMain"});
    EXPECT_TRUE(Aperte());
    EXPECT_FALSE(MainModulo::lChiusura);

    registro.clear();
    m_main->setEnabled(true);
    m_main->close();
    // The window is still visible right after close(). The exit runs only once events are
    // processed, which is why frmMain's close event appears twice, with the reminder in between.
    EXPECT_TRUE(m_main->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(registro,
              (QStringList{"chiusa:frmMain", "Promemoria", "chiusa:frmMain", "chiusa:prima", "chiusa:seconda", "chiusa:altra"}));
    EXPECT_FALSE(m_main->isVisible());
    EXPECT_EQ(Valore({}, QStringLiteral("ChiusuraRegolare")), QStringLiteral("True"));
}
