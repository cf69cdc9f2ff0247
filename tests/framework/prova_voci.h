#pragma once

// A list-and-card window over a small table of entries whose codes, descriptions, search keys and
// numbers exercise the list's search: two input cards (the second with internal rows), a print
// card, macros and a variable, five order options.
#include "prova_host.h"
#include "tests/support/oggetti_del_test.h"

#include "core/messaggio.h"
#include "platform/db/connection.h"
#include "platform/page/document.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTableWidget>
#include <QTimer>

class HostVoci : public ProvaHost
{
public:
    explicit HostVoci(const QString& database, QWidget* parent = nullptr)
        : ProvaHost(QStringLiteral("frmProvaVoci"), database, parent)
    {
        // Created before the control's set-up, which runs from the event loop.
        auto* scheda = new QGroupBox(this);
        scheda->setObjectName(QStringLiteral("corInput"));
        scheda->setProperty("index", 1);
        primoCampo = new QLineEdit(scheda);
        secondoCampo = new QLineEdit(scheda);
        secondoCampo->setProperty("Tag", QStringLiteral("*"));
        auto* righe = new QTableWidget(scheda);
        righe->setObjectName(QStringLiteral("grdInput1"));
        righe->setGeometry(10, 60, 300, 120);
        auto* riga = new QGroupBox(scheda);
        riga->setObjectName(QStringLiteral("corScheda"));
        riga->setProperty("index", 1);
        riga->hide();
        campoRiga = new QLineEdit(riga);
        auto* stampa = new QGroupBox(this);
        stampa->setObjectName(QStringLiteral("corStampa"));
        stampa->setProperty("index", 0);
        new QLineEdit(stampa);
    }

    void MenuComando(std::int32_t& nTipo, QString& cComando, std::uint8_t& nScheda, bool&) override
    {
        eventi << QStringLiteral("MenuComando:%1:%2:%3").arg(nTipo).arg(cComando).arg(nScheda);
        if (tipoImposto)
            nTipo = *tipoImposto;
    }
    void SchedaVisualizza(DatiScheda&, std::int32_t& nTipo, std::uint8_t& nScheda) override
    {
        eventi << QStringLiteral("SchedaVisualizza:%1:%2").arg(nTipo).arg(nScheda);
    }
    void SchedaInternaVisualizza(DatiScheda&, std::uint8_t& nScheda, std::int32_t& nOperazione, bool&) override
    {
        eventi << QStringLiteral("SchedaInternaVisualizza:%1:%2").arg(nScheda).arg(nOperazione);
    }
    void F2Conferma(QString& cReturn, bool& lTabKey) override
    {
        eventi << QStringLiteral("F2Conferma:") + cReturn;
        if (scelte)
            *scelte << cReturn;
        lTabKey = tabDopoScelta;
    }

    platform::page::Document& Pagina() const { return *qoExplorerBar1->HTMLMenu(); }
    platform::page::Element& Elemento(const QString& id) const
    {
        platform::page::Element* elemento = Pagina().elementById(id);
        EXPECT_NE(elemento, nullptr) << id.toStdString();
        return *elemento;
    }

    QLineEdit* primoCampo = nullptr;
    QLineEdit* secondoCampo = nullptr;
    QLineEdit* campoRiga = nullptr;
    std::optional<std::int32_t> tipoImposto;
    bool tabDopoScelta = true;
    QStringList* scelte = nullptr; // the codes F2Conferma received, kept beyond the window's life
};

class ProvaVoci : public ProgrammaDiProva
{
protected:
    void SetUp() override
    {
        ProgrammaDiProva::SetUp();
        m_database = m_cartella.path() + "/Voci";
        auto connessione = db::Connection::open(m_database + ".mdb", "QO-Pelvora", db::OpenMode::CreateIfMissing);
        connessione.execute("CREATE TABLE Voci (ID COUNTER PRIMARY KEY, Codice TEXT(6), Descrizione TEXT(50), "
                            "Chiave TEXT(20), Numero LONG)");
        const struct
        {
            const char* codice;
            const char* descrizione;
            const char* chiave;
            int numero;
        } voci[] = {{"     5", "Bianchi", "AB1C", 10},
                    {"    12", "D'Amico", "AB2", 20},
                    {"    30", "Dell'Orto", "XY", 30},
                    {"A1", "Esposito", "ZZ", 40},
                    {"B2", "Rossi", "AB1D", 50}};
        for (const auto& voce : voci)
            connessione.execute("INSERT INTO Voci (Codice, Descrizione, Chiave, Numero) VALUES (?, ?, ?, ?)",
                                {QString::fromUtf8(voce.codice), QString::fromUtf8(voce.descrizione),
                                 QString::fromUtf8(voce.chiave), voce.numero});
        mDittaInLinea::ImpostaDatoGlobale("FiltroVoci", "Numero > 0");
        mDittaInLinea::ImpostaDatoGlobale("TipoUtente", 0);
        mDittaInLinea::ImpostaDatoGlobale("HTMLDettaglio", "<b>Dettaglio</b>");
        mDittaInLinea::ImpostaDatoGlobale("FiltroDettaglio", "tutte le voci");
        qoGestioneAccessoMenu::cDirittiOpzione = "11111111";
    }

    void TearDown() override
    {
        delete m_host;
        ProgrammaDiProva::TearDown();
    }

    HostVoci* Apri()
    {
        m_host = new HostVoci(m_database);
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupFatto(*m_host->qoExplorerBar1); }));
        Scorri();
        m_host->eventi.clear();
        return m_host;
    }

    // Lets the page commands waiting in the event loop run.
    static void Scorri()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Runs `passo` once the pick-list that `elenco` will point to shows its list, while its
    // launcher waits in it (polled from the event loop, so that the set-up is never held up below
    // it). `elenco` must outlive the wait; the wait ends with the test.
    static void MentreAperto(const QPointer<HostVoci>& elenco, std::function<void(HostVoci&)> passo)
    {
        auto* attesa = new QTimer(&OggettiDelTest());
        attesa->setInterval(10);
        QObject::connect(attesa, &QTimer::timeout, [&elenco, attesa, passo] {
            if (!elenco || !ProvaExplorerBar::SetupConcluso(*elenco->qoExplorerBar1))
                return;
            attesa->deleteLater();
            attesa->stop();
            Scorri();
            passo(*elenco);
        });
        attesa->start();
    }

    // What the user does in the page: writes a text into the search box and chooses an order.
    void Ordina(int ordine, const QString& testo)
    {
        m_host->Elemento("txtRicerca").setValue(testo);
        m_host->Elemento(QStringLiteral("opz%1").arg(ordine)).click();
        Scorri();
    }

    int Righe() const { return m_host->findChild<QTableView*>("dbgElenco")->model()->rowCount(); }

    QString m_database;
    QPointer<HostVoci> m_host;
};
