#pragma once

// The dispatcher's world for the tests: the main window loaded, fake windows registered by name
// that record how they are shown, recording hooks and archive procedures, a fixed screen and
// scripted messages. Everything is put back afterwards.
#include "prova_shell.h"

#include "core/database.h"
#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/stringhe.h"
#include "platform/accounts/qouseraccounts.h"
#include "platform/db/connection.h"
#include "shell/account.h"
#include "shell/comandi.h"
#include "shell/procedureditta.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>

// Records "<name>" when shown modeless, "<name> modale" or "<name> modale principale" (owned by
// the main window) when run modal, and closes itself at once when modal.
class FinestraFinta : public QDialog
{
public:
    FinestraFinta(const QString& nome, QStringList& registro, std::function<void()> alConferma = {})
        : m_registro(registro), m_alConferma(std::move(alConferma))
    {
        setObjectName(nome);
    }

protected:
    void showEvent(QShowEvent* evento) override
    {
        QDialog::showEvent(evento);
        QString voce = objectName();
        if (isModal()) {
            voce += QStringLiteral(" modale");
            if (parentWidget() && parentWidget() == frmMain::Caricata())
                voce += QStringLiteral(" principale");
            QTimer::singleShot(0, this, [this] {
                if (m_alConferma)
                    m_alConferma();
                accept();
            });
        }
        m_registro << voce;
    }

private:
    QStringList& m_registro;
    std::function<void()> m_alConferma;
};

class ProvaComandi : public ProvaShell
{
protected:
    void SetUp() override
    {
        ProvaShell::SetUp();
        // The users' database is the catalogue of a private data folder; accounts start off.
        m_dati = m_cartella.path() + QStringLiteral("/dati/");
        QDir().mkpath(m_dati);
        qoSistema::Percorso(2, m_dati);
        qoSistema::Percorso(11, m_dati);
        db::Connection::open(m_dati + QStringLiteral("CatalogoProtocolli.mdb"), qoGestioneTabelle::PasswordDatabase(),
                             db::OpenMode::CreateIfMissing)
            .close();
        conti.ImpostaAttesa([this](std::chrono::milliseconds durata) { attese.push_back(durata); });
        MainModulo::ImpostaAccount(&conti);
        Carica();
        MainModulo::ConfiguraAccount();
        MainModulo::ImpostaSchermo([this] { return schermo; });
        mDittaInLinea::Procedure() = {
            [this](bool bAzzera, bool bMenu) { registro << QStringLiteral("ChiudiArchivio:%1,%2").arg(bAzzera).arg(bMenu); },
            [this] { registro << QStringLiteral("AggiornaBarraStato"); },
            [this](const QString& voce) { registro << QStringLiteral("ApriArchivioDaMRU:") + voce; },
        };
    }

    void TearDown() override
    {
        MainModulo::ImpostaSchermo({});
        MainModulo::Agganci() = {};
        mDittaInLinea::Procedure() = {[](bool, bool) {}, [] {}, [](const QString&) {}};
        MainModulo::lAggiorna = false;
        qoGestioneAccessoMenu::cDirittiOpzione.clear();
        delete m_risposte;
        ProvaShell::TearDown();
        MainModulo::ChiudiCatalogo();
        MainModulo::ImpostaAccount(nullptr);
        qoSistema::AzzeraPercorsi();
    }

    // Answers the modal windows of the account component as they come up, one step each.
    void Rispondi(QList<std::function<void(QWidget&)>> passi)
    {
        delete m_risposte;
        m_risposte = new QTimer;
        QObject::connect(m_risposte, &QTimer::timeout, [this, passi]() mutable {
            QWidget* finestra = QApplication::activeModalWidget();
            if (!finestra || finestra == m_ultima || passi.isEmpty())
                return;
            m_ultima = finestra;
            passi.takeFirst()(*finestra);
        });
        m_risposte->start(5);
    }

    static void Scrivi(QWidget& finestra, const char* campo, const QString& testo)
    {
        QLineEdit* controllo = finestra.findChild<QLineEdit*>(campo);
        ASSERT_NE(controllo, nullptr) << campo;
        controllo->setText(testo);
    }
    static void Premi(QWidget& finestra, const char* pulsante)
    {
        QPushButton* controllo = finestra.findChild<QPushButton*>(pulsante);
        ASSERT_NE(controllo, nullptr) << pulsante;
        controllo->click();
    }
    static std::function<void(QWidget&)> Accedi(const QString& nome, const QString& password)
    {
        return [nome, password](QWidget& finestra) {
            Scrivi(finestra, "txtNomeUtente", nome);
            Scrivi(finestra, "txtPassword", password);
            Premi(finestra, "cmdOK");
        };
    }

    void Registra(const QStringList& nomi, std::function<void()> alConferma = {})
    {
        for (const QString& nome : nomi)
            MainModulo::RegistraFinestra(nome, [this, nome, alConferma] {
                ++create;
                return new FinestraFinta(nome, registro, alConferma);
            });
    }

    // A rights string whose byte at each position is `byte`, except those given.
    static void Diritti(std::uint8_t byte, QHash<int, std::uint8_t> eccezioni = {})
    {
        qoGestioneAccessoMenu::ImpostaFonteDiritti([byte, eccezioni] {
            QByteArray diritti(254, char(byte));
            for (auto it = eccezioni.begin(); it != eccezioni.end(); ++it)
                diritti[it.key() - 1] = char(it.value());
            return diritti;
        });
    }

    QOUserAccounts conti;
    std::vector<std::chrono::milliseconds> attese;
    QString m_dati;
    QTimer* m_risposte = nullptr;
    QPointer<QWidget> m_ultima;
    QSize schermo{1024, 768};
    QStringList registro;
    int create = 0;
};
