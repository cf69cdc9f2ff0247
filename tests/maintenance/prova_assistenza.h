#pragma once

// The support window over the shell of the tests: a support database in a private data folder, a
// fixed clock, an archive in line that records its moves, scripted messages, and (on demand) a
// loopback FTP server set as the support server.
#include "tests/maintenance/prova_informazioni.h"
#include "tests/support/ftp_test_server.h"

#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "maintenance/archivioinlinea.h"
#include "maintenance/assistenza.h"
#include "maintenance/barraavanzamento.h"
#include "maintenance/frmservizioassistenza.h"
#include "maintenance/sessioneassistenza.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <memory>

class ProvaAssistenza : public ProvaInformazioni
{
protected:
    void SetUp() override
    {
        ProvaInformazioni::SetUp();
        // A message no test expects is answered as a box closed without a button.
        m_nessunaRisposta = std::make_unique<qoSistema::RisposteMessaggio>();
        mStruttureMDB::AttivaCreazioneTabelle();
        m_dati = m_cartella.filePath(QStringLiteral("dati/"));
        QDir().mkpath(m_dati + QStringLiteral("Supporto"));
        QDir().mkpath(m_dati + QStringLiteral("ABC"));
        qoSistema::Percorso(0, m_programma);
        qoSistema::Percorso(2, m_dati);
        qoSistema::Percorso(5, m_dati + QStringLiteral("ABC/"));
        qoSistema::Percorso(9, m_dati + QStringLiteral("Supporto/"));
        ASSERT_TRUE(mStruttureMDB::StrutturaSupporto(QStringLiteral("Supporto")));
        m_shell.principale = &m_principale;
        finestre::Carica(&m_principale);
        manutenzione::ImpostaOrologio([this] { return m_adesso; });
        manutenzione::ArchivioInLinea::Installa({[this] { return m_codiceInLinea; },
            [] { return QStringLiteral("ARCHIVIO DI PROVA"); }, [this] { m_mosse << QStringLiteral("Chiudi"); },
            [this](const QString& codice, const QString&) { m_mosse << QStringLiteral("Riapri:") + codice; }});
        Imposta(QStringLiteral("ChiaveTrasforma"), QStringLiteral("abc"));
        Imposta(QStringLiteral("CifreTrasforma"), QStringLiteral("123"));
        Imposta(QStringLiteral("TimeoutAssistenza"), QStringLiteral("5"));
        // A server is named, so that the request card opens; none answers there until Server().
        ImpostaCifrato(QStringLiteral("ServerAssistenza"), QStringLiteral("assistenza.invalid"));
    }

    void TearDown() override
    {
        delete m_finestra.data();
        frmServizioAssistenza::ImpostaCopiaSicurezza({});
        manutenzione::ArchivioInLinea::Ripristina();
        manutenzione::ImpostaOrologio({});
        for (const char* chiave : {"dbSupporto", "dbReadSupporto", "dbCatalogoProtocolli"})
            if (qoGestioneTabelle::DatabaseAperto(QString::fromLatin1(chiave)))
                qoGestioneTabelle::ChiudiDatabase(QString::fromLatin1(chiave));
        m_nessunaRisposta.reset();
        ProvaInformazioni::TearDown();
    }

    // The catalogue of the data folder, open, with these archives (code, description).
    void Catalogo(const QList<std::pair<QString, QString>>& archivi)
    {
        qoSistema::Percorso(11, m_dati);
        mStruttureMDB::StrutturaCatalogo();
        qoGestioneTabelle::ApriDatabase(11, mStruttureMDB::kMdbCatalogo, QStringLiteral("dbCatalogoProtocolli"));
        for (const auto& [codice, descrizione] : archivi)
            qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli"))
                .execute(QStringLiteral("INSERT INTO ElencoProtocolli (Codice, Descrizione, Chiave) VALUES (?,?,?)"),
                    {codice, descrizione, codice});
    }

    // A scrambled setting of the support server.
    void ImpostaCifrato(const QString& nome, const QString& valore)
    {
        Imposta(nome, qoSistema::Trasforma(1, valore, QStringLiteral("abc"), QStringLiteral("123")));
    }

    // Starts the loopback server with its two folders and makes it the support server.
    FtpTestServer& Server(FtpTestServer::Options opzioni = {})
    {
        m_server = std::make_unique<FtpTestServer>(opzioni);
        for (const char* cartella : {"ASSISTENZA/INVIO", "ASSISTENZA/RICEZIONE"})
            QDir().mkpath(m_server->root() + QString::fromLatin1(cartella));
        ImpostaCifrato(QStringLiteral("ServerAssistenza"), m_server->address());
        ImpostaCifrato(QStringLiteral("UtenteAssistenza"), m_server->user());
        ImpostaCifrato(QStringLiteral("PasswordAssistenza"), m_server->secret());
        return *m_server;
    }

    QStringList FileServer(const char* cartella) const
    {
        return QDir(m_server->root() + QStringLiteral("ASSISTENZA/") + QString::fromLatin1(cartella))
            .entryList(QDir::Files, QDir::Name);
    }

    // The window made by name and shown, its task panel set up on the home card.
    frmServizioAssistenza& Apri()
    {
        m_finestra = dynamic_cast<frmServizioAssistenza*>(MainModulo::CreaFinestra(QStringLiteral("frmServizioAssistenza")));
        EXPECT_NE(m_finestra, nullptr);
        m_finestra->show();
        EXPECT_TRUE(Attendi([this] { return !m_finestra || ProvaExplorerBar::SetupConcluso(*m_finestra->qoExplorerBar1); }));
        return *m_finestra;
    }

    // A row of ServizioAssistenza written directly.
    void Riga(const QString& codice, const QString& tipo, const QString& stato, const QDateTime& quando,
              const QString& oggetto = QStringLiteral("Stampa"), const QString& programma = QStringLiteral("Pelvora"))
    {
        const manutenzione::assistenza::Supporto supporto(QStringLiteral("dbSupporto"));
        supporto.Connessione().execute(
            QStringLiteral("INSERT INTO ServizioAssistenza (Programma, Utente, DataOra, Protocollo, Oggetto, "
                           "Descrizione, Allegati, Tipo, Stato, DataUltimoMsg) VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {programma, QStringLiteral("Mario"), quando, codice, oggetto, QStringLiteral("Testo ") + codice, false,
                tipo, stato, quando});
    }

    // Every row of the table as "code tipo stato", in ID order.
    QStringList Righe() const
    {
        const manutenzione::assistenza::Supporto supporto(QStringLiteral("dbSupporto"));
        QStringList righe;
        db::Recordset rs = db::Recordset::open(supporto.Connessione(),
            QStringLiteral("SELECT Protocollo, Tipo, Stato FROM ServizioAssistenza ORDER BY ID"));
        for (; !rs.isEOF(); rs.moveNext())
            righe << rs.value(0).toString() + u' ' + rs.value(1).toString() + u' ' + rs.value(2).toString();
        return righe;
    }

    // Fills the request card and presses "&Invia"; with the copy of the archive `archivio`.
    void Invia(frmServizioAssistenza& finestra, bool conArchivio = false,
        const QString& archivio = QStringLiteral("ABC"))
    {
        finestra.qoExplorerBar1->setSchedaInput(1);
        finestra.txtMittente->setText(QStringLiteral("Studio Rossi"));
        finestra.txtUtente->setText(QStringLiteral("Mario"));
        if (finestra.txtOggetto->isEnabled())
            finestra.txtOggetto->setText(QStringLiteral("Stampa bloccata"));
        finestra.txtProblema->setPlainText(QString(60, u'x'));
        finestra.chkInviaArchivi->setChecked(conArchivio);
        finestra.txtCodice->setEnabled(conArchivio);
        finestra.txtCodice->setText(conArchivio ? archivio : QString());
        finestra.qoExplorerBar1->Conferma();
    }

    std::unique_ptr<qoSistema::RisposteMessaggio> m_nessunaRisposta;
    QWidget m_principale;
    QString m_dati;
    QDateTime m_adesso{QDate(2026, 12, 14), QTime(10, 0)};
    QString m_codiceInLinea;
    QStringList m_mosse;
    std::unique_ptr<FtpTestServer> m_server;
    QPointer<frmServizioAssistenza> m_finestra;
};
