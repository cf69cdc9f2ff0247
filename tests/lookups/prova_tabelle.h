#pragma once

// The program around the look-up windows: the core tests' data folder, settings and scripted
// messages, an archive "A1" made by the structure builder and open as
// "dbProtocollo" (folder 5), the real menu pages of the build, an administrator's session, the
// framework tests' shell, scripted messages and the print output written to files.
#include "tests/core/strutture_fixture.h"
#include "tests/framework/prova_host.h"
#include "tests/support/archivio_di_prova.h"
#include "tests/support/percorsi_di_prova.h"
#include "tests/support/oggetti_del_test.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/tabelle.h"
#include "lookups/finestratabella.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/print/output_choice.h"
#include "platform/settings/registry.h"
#include "shell/dittainlinea.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ProvaTabelle : public StruttureTest
{
protected:
    void SetUp() override
    {
        StruttureTest::SetUp();
        qoSistema::Percorso(0, PercorsoProgramma());
        mStruttureMDB::AttivaCreazioneTabelle();
        ASSERT_TRUE(StrutturaProtocolloDiProva(QStringLiteral("A1")));
        ASSERT_TRUE(qoGestioneTabelle::ApriDatabase(5, QStringLiteral("Protocollo"), QStringLiteral("dbProtocollo")));
        mDittaInLinea::Codice = QStringLiteral("A1");
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), 0);
        qoGestioneAccessoMenu::cDirittiOpzione = QStringLiteral("11111111");
        m_shell.principale = &m_principale;
        shell::ImpostaServiziShell(&m_shell);
        finestre::Carica(&m_principale);
    }

    void TearDown() override
    {
        for (QWidget* finestra : QApplication::topLevelWidgets())
            if (dynamic_cast<lookups::FinestraTabella*>(finestra) || qobject_cast<QDialog*>(finestra))
                delete finestra;
        finestre::Azzera();
        shell::AzzeraElenchi();
        shell::ImpostaServiziShell(nullptr);
        qoGestioneAccessoMenu::cDirittiOpzione.clear();
        mDittaInLinea::colDatiGlobali().Svuota();
        mDittaInLinea::Codice.clear();
        if (qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbProtocollo")))
            qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProtocollo"));
        StruttureTest::TearDown();
    }

    // A window made as the program makes it, once its task panel has been set up.
    template <typename Finestra>
    Finestra* Apri()
    {
        auto* finestra = new Finestra;
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*finestra->qoExplorerBar1); }));
        Scorri();
        return finestra;
    }

    static void Scorri()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Runs `passo` on the pick-list `finestra` once it shows its list and what its opening queued
    // has run, while its launcher waits in it (polled from the event loop, so that the set-up is
    // never held up). The wait ends with the test.
    static void AllApertura(const QString& finestra, const std::function<void(QWidget&, qoExplorerBar&)>& passo)
    {
        auto* attesa = new QTimer(&OggettiDelTest());
        attesa->setInterval(10);
        auto giri = std::make_shared<int>(0);
        QObject::connect(attesa, &QTimer::timeout, [attesa, finestra, passo, giri] {
            for (QWidget* aperta : QApplication::topLevelWidgets()) {
                auto* barra = aperta->findChild<qoExplorerBar*>(QStringLiteral("qoExplorerBar1"));
                if (!barra || aperta->objectName() != finestra || !aperta->isVisible()
                    || !ProvaExplorerBar::SetupConcluso(*barra) || ++*giri < 3)
                    continue;
                attesa->stop();
                attesa->deleteLater();
                passo(*aperta, *barra);
                return;
            }
        });
        attesa->start();
    }

    // Chooses the current row of the pick-list `finestra` once it shows its list.
    static void ScegliAllApertura(const QString& finestra)
    {
        AllApertura(finestra, [](QWidget&, qoExplorerBar& barra) { barra.ButtonOK()->click(); });
    }

    static db::Connection& Archivio() { return qoGestioneTabelle::colDatabase(QStringLiteral("dbProtocollo")); }

    // Inserts a row and gives its ID.
    static int Inserisci(const QString& tabella, const QStringList& colonne, const QVariantList& valori)
    {
        QStringList segni;
        for (qsizetype i = 0; i < colonne.size(); ++i)
            segni << QStringLiteral("?");
        Archivio().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabella, colonne.join(u','), segni.join(u',')),
            valori);
        return db::Recordset::open(Archivio(), QStringLiteral("SELECT Max(ID) FROM ") + tabella).value(0).toInt();
    }

    // The rows of a query on the archive as "a|b;c|d", Null as "<null>".
    static QString Righe(const QString& sql) { return righe(Archivio(), sql); }

    // The print output goes to `file` (a PDF, or the export as CSV); the requests are kept.
    struct Uscita
    {
        Uscita(qoprint::OutputKind tipo, QString file, bool rifiuta = false)
        {
            m_precedente = qoprint::setOutputChooser([this, tipo, file, rifiuta](const qoprint::StartRequest& richiesta) {
                richieste.push_back(richiesta);
                return rifiuta ? std::nullopt : std::optional<qoprint::OutputChoice>({tipo, file, {}});
            });
        }
        ~Uscita() { qoprint::setOutputChooser(m_precedente); }
        std::vector<qoprint::StartRequest> richieste;

    private:
        qoprint::OutputChooser m_precedente;
    };

    // The text of a PDF file (pdftotext with its layout, or the words with their boxes).
    static QString TestoPdf(const QString& file, bool riquadri = false)
    {
        QProcess processo;
        processo.start(QStringLiteral("pdftotext"),
            {riquadri ? QStringLiteral("-bbox") : QStringLiteral("-layout"), file, QStringLiteral("-")});
        EXPECT_TRUE(processo.waitForFinished(-1));
        return QString::fromUtf8(processo.readAllStandardOutput());
    }

    QString File(const QString& nome) const { return cartella(nome); }

    ShellFinta m_shell;

private:
    QWidget m_principale;
};
