#pragma once

// An archive in line for the configuration windows: "dbProtocollo" open on a private file with the
// register's dates and numbers and the one Configurazione row, the program folder with the built
// page archive, the message box answered by script and the print engine writing a PDF that the
// tests read back as text.
#include "tests/framework/prova_host.h"
#include "tests/support/percorsi_di_prova.h"

#include "core/database.h"
#include "core/messaggio.h"
#include "platform/db/connection.h"
#include "platform/print/output_choice.h"
#include "platform/settings/registry.h"
#include "shell/dittainlinea.h"

#include <QDate>
#include <QFile>
#include <QProcess>

#include <memory>
#include <optional>

inline void PrintTo(const QString& testo, std::ostream* uscita)
{
    *uscita << '"' << testo.toStdString() << '"';
}

class ProvaArchivio : public ProgrammaDiProva
{
protected:
    void SetUp() override
    {
        ProgrammaDiProva::SetUp();
        // The program's temporary folder is fixed at its first use: one private folder per process.
        static QTemporaryDir temporanea;
        qputenv("TMPDIR", QFile::encodeName(temporanea.path()));
        qoSistema::Percorso(0, PercorsoProgramma());
        QORegistry::ImpostaArchivio(m_cartella.filePath(QStringLiteral("Pelvora.ini")));
        {
            auto archivio = db::Connection::open(m_cartella.filePath(QStringLiteral("Protocollo.mdb")),
                qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
            archivio.execute(QStringLiteral("CREATE TABLE Protocollo (ID COUNTER PRIMARY KEY, Data DATETIME, Numero LONG)"));
            archivio.execute(QStringLiteral("CREATE TABLE Configurazione (ID COUNTER PRIMARY KEY, Sigla TEXT(10),"
                                            " Descrizione TEXT(50), Prefisso1 TEXT(10), Prefisso2 TEXT(10), Suffisso1 TEXT(10),"
                                            " Suffisso2 TEXT(10), PwdGestore TEXT(50), PwdOperatore TEXT(50),"
                                            " PwdOspite TEXT(50), PwdRiservati TEXT(50), [Note] MEMO, Logo BIT)"));
            archivio.execute(QStringLiteral("INSERT INTO Configurazione (Sigla, Descrizione, PwdGestore, PwdOperatore,"
                                            " PwdOspite, PwdRiservati, [Note], Prefisso2, Suffisso2, Logo) VALUES ('ABC',"
                                            " 'Ufficio tecnico', 'Gestore1', 'Operatore1', 'Ospite1', 'Riservati1',"
                                            " 'Cassaforte', 'P2', 'S2', 0)"));
        }
        ASSERT_TRUE(qoGestioneTabelle::ApriDatabase(0, QStringLiteral("Protocollo"), QStringLiteral("dbProtocollo"),
            m_cartella.path() + QStringLiteral("/")));
        mDittaInLinea::Codice = QStringLiteral("ABC");
        mDittaInLinea::Descrizione = QStringLiteral("Ufficio tecnico");
        m_pdf = m_cartella.filePath(QStringLiteral("stampa.pdf"));
        m_chooser = qoprint::setOutputChooser([this](const qoprint::StartRequest&) {
            ++m_richiesteStampa;
            return std::optional<qoprint::OutputChoice>(qoprint::OutputChoice{qoprint::OutputKind::Pdf, m_pdf, {}});
        });
    }

    void TearDown() override
    {
        qoprint::setOutputChooser(m_chooser);
        if (qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbProtocollo")))
            qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProtocollo"));
        mDittaInLinea::Codice.clear();
        mDittaInLinea::Descrizione.clear();
        QORegistry::ImpostaArchivio({});
        ProgrammaDiProva::TearDown();
    }

    // Runs a statement on the archive in line.
    static void Esegui(const QString& sql, const QVariantList& parametri = {})
    {
        qoGestioneTabelle::colDatabase(QStringLiteral("dbProtocollo")).execute(sql, parametri);
    }

    // The printed PDF as text (pdftotext, layout kept); empty when nothing was printed.
    QString TestoStampato() const
    {
        if (!QFile::exists(m_pdf))
            return {};
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
        pdftotext.waitForFinished();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // Lets the task-panel window finish its set-up, shown.
    template <typename Finestra>
    static void Apri(Finestra& finestra)
    {
        finestra.show();
        ASSERT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*finestra.qoExplorerBar1); }));
    }

    QString m_pdf;
    int m_richiesteStampa = 0;
    qoprint::OutputChooser m_chooser;
};

// Closes a window of the tests and lets it go, as the event loop would.
template <typename Finestra>
void Chiudi(QPointer<Finestra>& finestra)
{
    if (finestra)
        finestra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
