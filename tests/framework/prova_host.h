#pragma once

#include "tests/support/percorsi_di_prova.h"

#include "core/datiglobali.h"
#include "core/diritti.h"
#include "core/percorsi.h"
#include "core/servizishell.h"
#include "framework/finestre.h"
#include "framework/minimize.h"
#include "framework/qoexplorerbar.h"
#include "platform/help/helpviewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QWidget>

#include <array>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

// Reads the control's state for the tests.
struct ProvaExplorerBar
{
    static void ComandoDopoChiusura(qoExplorerBar& barra, const QString& comando) { barra.cComandoDopoChiusura = comando; }
    static std::array<bool, 3> Diritti(const qoExplorerBar& barra)
    {
        return {barra.lDirittoAggiungi, barra.lDirittoModifica, barra.lDirittoElimina};
    }
    static bool SetupFatto(const qoExplorerBar& barra) { return barra.nTotaleSchedeInput != 255; }
    // The set-up has run to its end, the order a pick-list asks for at its opening included: both
    // let events run on their way, so a step taken earlier would run in the middle of them.
    static bool SetupConcluso(const qoExplorerBar& barra)
    {
        return SetupFatto(barra) && !barra.m_puntatoreAttesa && !barra.lOrdineRicerca;
    }
    static std::int32_t OperazioneInterna(const qoExplorerBar& barra) { return barra.nOperazioneInterna; }
    static const QString& Operazione(const qoExplorerBar& barra) { return barra.cOperazione; }
    static void ModoRicerca(qoExplorerBar& barra) { barra.lRicerca = true; }
    static void EliminaRecord(qoExplorerBar& barra) { barra.EliminaRecord(); }
    static std::int32_t IdMemorizzato(const qoExplorerBar& barra) { return barra.m_IDRecord; }
};

// Event lists read as text in failure messages.
inline void PrintTo(const QStringList& voci, std::ostream* uscita)
{
    *uscita << '{' << voci.join(QStringLiteral(", ")).toStdString() << '}';
}

// Lets events run until the condition holds, for at most a minute (a bound for a fault, far above
// what a loaded machine takes); the condition's last value.
inline bool Attendi(const std::function<bool()>& condizione)
{
    QElapsedTimer tempo;
    tempo.start();
    while (!condizione() && tempo.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condizione();
}

// The shell as the task-panel control sees it: a main window, a dispatcher that records what it
// is asked to run, menu codes by command key, the status bar's rights panel.
class ShellFinta : public shell::ServiziShell
{
public:
    void EseguiOpzione(const QString& chiave, std::uint8_t valore) override
    {
        comandi.emplace_back(chiave, valore);
        if (dopoComando)
            dopoComando(chiave);
    }
    long CodiceVoceMenu(const QString& chiave) const override { return codici.value(chiave, 0); }
    void ApriCatalogo() override {}
    void ChiudiCatalogo() override {}
    void LeggiPercorsoArchivi(const QString&) override {}
    QWidget* FinestraPrincipale() const override { return principale; }
    void PannelloAccesso(const QString& testo, bool visibile) override { pannello = {testo, visibile}; }
    int AltezzaBarraStato() const override { return 0; }
    QOHelpViewer& Guida() override { return guida; }

    QWidget* principale = nullptr;
    QHash<QString, long> codici;
    std::vector<std::pair<QString, std::uint8_t>> comandi;
    std::function<void(const QString&)> dopoComando; // what running a command does besides
    std::pair<QString, bool> pannello;
    QOHelpViewer guida;
};

// A list-and-card window for the tests: one input card with an internal card, and a browse list
// bound to the database `database` (a path without extension).
class ProvaHost : public QWidget, public qoExplorerBarEventi
{
public:
    ProvaHost(const QString& nome, QString database, QWidget* parent = nullptr)
        : QWidget(parent, Qt::Window)
        , m_database(std::move(database))
    {
        setObjectName(nome);
        resize(800, 560);
        auto* elenco = new QTableView(this);
        elenco->setObjectName(QStringLiteral("dbgElenco"));
        auto* scheda = new QGroupBox(this);
        scheda->setObjectName(QStringLiteral("corInput"));
        scheda->setProperty("index", 0);
        codice = new QLineEdit(scheda);
        auto* righe = new QGroupBox(scheda);
        righe->setObjectName(QStringLiteral("corScheda"));
        righe->setProperty("index", 0);
        righe->hide();
        qoExplorerBar1 = new qoExplorerBar(this, *this);
    }

    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override
    {
        eventi << QStringLiteral("InizializzaForm");
        cDatabase = m_database;
        nInput = 2;
    }
    void InizializzaInput(DatiScheda& aDati) override
    {
        eventi << QStringLiteral("InizializzaInput:%1").arg(aDati.size());
        aDati[0]->setControllo(codice);
    }
    void VisualizzaBrowse(bool& Visible) override
    {
        eventi << QStringLiteral("VisualizzaBrowse:%1").arg(Visible);
        Visible = mostraElenco;
    }

    qoExplorerBar* qoExplorerBar1 = nullptr;
    QLineEdit* codice = nullptr;
    QStringList eventi;
    bool mostraElenco = true;

private:
    QString m_database;
};

// The program around a test window: the tests' program folder, and the shell with its main window
// loaded first; the shared state is put back afterwards.
class ProgrammaDiProva : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qoSistema::Percorso(0, PercorsoSorgenti(QStringLiteral("tests/framework/programma/")));
        m_shell.principale = &m_principale;
        shell::ImpostaServiziShell(&m_shell);
        finestre::Carica(&m_principale);
    }

    void TearDown() override
    {
        finestre::Azzera();
        qoMinimize::Azzera();
        finestre::ImpostaAccountInUso({});
        qoGestioneAccessoMenu::ImpostaFonteDiritti({});
        qoGestioneAccessoMenu::cDirittiOpzione.clear();
        shell::ImpostaServiziShell(nullptr);
        mDittaInLinea::colDatiGlobali().Svuota();
        qoSistema::AzzeraPercorsi();
    }

    QTemporaryDir m_cartella;
    QWidget m_principale;
    ShellFinta m_shell;
};
