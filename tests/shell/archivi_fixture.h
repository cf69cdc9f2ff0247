#pragma once

#include "tests/framework/prova_host.h"
#include "tests/support/archivio_di_prova.h"
#include "tests/support/oggetti_del_test.h"
#include "tests/support/percorsi_di_prova.h"

#include "core/database.h"
#include "core/datiglobali.h"
#include "core/dichiarazioni.h"
#include "core/filedatabase.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/tabelle.h"
#include "framework/minimize.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/settings/mrulist.h"
#include "platform/settings/registry.h"
#include "shell/dittainlinea.h"
#include "shell/mainmodulo.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>

inline void PrintTo(const QString& testo, std::ostream* uscita)
{
    *uscita << '"' << testo.toStdString() << '"';
}

// The main window as the archive module sees it: what it was told, and a real recently-used list.
class MainFinta : public mDittaInLinea::FinestraMain
{
public:
    QWidget* Finestra() override { return &finestra; }
    void AttivaOpzione(int nOpzione, bool lAttiva) override
    {
        if (nOpzione == 0)
            menuAttivi = lAttiva;
    }
    QOMruList& MRUList() override { return mru; }
    void DisplayMRUList() override { segnoMRU = mru.NumeroVoci() > 0; }
    void TogliSegnoMRU() override { segnoMRU = false; }
    void PannelloDitta(const QString& cTesto) override { pannello = cTesto; }
    void EtichettaArchivio(const QString& cCaption, const QString& cToolTip) override
    {
        etichetta = cCaption;
        suggerimento = cToolTip;
    }

    QWidget finestra;
    QOMruList mru;
    bool menuAttivi = false;
    bool segnoMRU = false;
    QString pannello, etichetta, suggerimento;
};

// The shell with a real catalogue behind ApriCatalogo / ChiudiCatalogo.
class ShellArchivi : public ShellFinta
{
public:
    void ApriCatalogo() override
    {
        qoGestioneTabelle::ApriDatabase(11, mStruttureMDB::kMdbCatalogo, QStringLiteral("dbCatalogoProtocolli"));
    }
    void ChiudiCatalogo() override
    {
        if (qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")))
            qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbCatalogoProtocolli"));
    }
};

// Elapsed time that moves 100 ms at each pause.
class OrologioProva : public fileDatabase::Orologio
{
public:
    qint64 millisecondi() override { return m_ms; }
    void pausa() override { m_ms += 100; }

private:
    qint64 m_ms = 0;
};

// Passwords of an archive's Configurazione row; nullopt: never set.
struct PasswordArchivio
{
    std::optional<QString> gestore, operatore, ospite, riservati;
};

// The program around the archive windows: a private data folder with its catalogue open, private
// settings, the built page archive, a fake main window loaded first, accounts off, messages
// answered by script and a fake clock.
class ArchiviTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QORegistry::ImpostaArchivio(m_radice.filePath(QStringLiteral("Pelvora.ini")));
        qoSistema::AzzeraPercorsi();
        qoSistema::Percorso(0, PercorsoProgramma());
        qoSistema::Percorso(2, dati());
        qoSistema::Percorso(11, dati());
        qoSistema::Percorso(4, archivi());
        QDir().mkpath(archivi());
        mStruttureMDB::AttivaCreazioneTabelle();
        mStruttureMDB::StrutturaCatalogo();
        m_shell.principale = &m_main.finestra;
        shell::ImpostaServiziShell(&m_shell);
        m_shell.ApriCatalogo();
        finestre::Carica(&m_main.finestra);
        mDittaInLinea::ImpostaFinestraMain(&m_main);
        fileDatabase::ImpostaOrologio(&m_orologio);
        mDittaInLinea::ImpostaDittaInLinea({});
    }

    void TearDown() override
    {
        mDittaInLinea::ChiudiArchivio(true, false);
        m_shell.ChiudiCatalogo();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fileDatabase::ImpostaOrologio(nullptr);
        mDittaInLinea::ImpostaFinestraMain(nullptr);
        finestre::Azzera();
        shell::ImpostaServiziShell(nullptr);
        mDittaInLinea::colDatiGlobali().Svuota();
        qoMinimize::ChiudiTutteIcone();
        qoSistema::AzzeraPercorsi();
        QORegistry::ImpostaArchivio({});
    }

    QString dati() const { return m_radice.filePath(QStringLiteral("Pelvora")) + QLatin1Char('/'); }
    QString archivi() const { return dati() + QStringLiteral("DIT/"); }

    // An archive built by the structure builder, with its Configurazione row and, unless
    // `catalogo` is false, its catalogue row.
    void CreaArchivio(const QString& codice, const QString& descrizione, const PasswordArchivio& password,
                      const QString& note = {}, bool catalogo = true)
    {
        ASSERT_TRUE(StrutturaProtocolloDiProva(codice));
        auto connessione = db::Connection::open(archivi() + codice + QStringLiteral("/Protocollo.mdb"),
                                                qoGestioneTabelle::PasswordDatabase());
        const auto valore = [](const std::optional<QString>& testo) { return testo ? QVariant(*testo) : QVariant(); };
        connessione.execute(QStringLiteral("INSERT INTO Configurazione (Sigla, Descrizione, Note, PwdGestore, "
                                           "PwdOperatore, PwdOspite, PwdRiservati, Logo) VALUES (?,?,?,?,?,?,?,?)"),
                            {codice, descrizione, note.isEmpty() ? QVariant() : QVariant(note), valore(password.gestore),
                             valore(password.operatore), valore(password.ospite), valore(password.riservati), true});
        if (catalogo)
            qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli"))
                .execute(QStringLiteral("INSERT INTO ElencoProtocolli (Codice, Descrizione, Chiave) VALUES (?,?,?)"),
                         {codice, descrizione, codice});
    }

    // The codes of the catalogue, in order.
    static QStringList Catalogo()
    {
        auto rs = db::Recordset::open(qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli")),
                                      QStringLiteral("SELECT Codice FROM ElencoProtocolli ORDER BY Codice"));
        QStringList codici;
        for (; !rs.isEOF(); rs.moveNext())
            codici << rs.value(0).toString();
        return codici;
    }

    static int TipoUtente()
    {
        const auto& dati = mDittaInLinea::colDatiGlobali();
        return dati.Contiene(QStringLiteral("TipoUtente")) ? dati.Item(QStringLiteral("TipoUtente")).toInt() : -1;
    }

    QTemporaryDir m_radice;
    MainFinta m_main;
    ShellArchivi m_shell;
    OrologioProva m_orologio;
};

// The task-panel window named `nome`, shown and set up; nullptr while there is none.
template <typename Finestra>
Finestra* FinestraAperta(const QString& nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w->isVisible())
            if (auto* f = dynamic_cast<Finestra*>(w); f && ProvaExplorerBar::SetupConcluso(*f->qoExplorerBar1))
                return f;
    return nullptr;
}

// The same, waiting for it (the event loop runs meanwhile).
template <typename Finestra>
Finestra* FinestraPronta(const QString& nome)
{
    Attendi([&] { return FinestraAperta<Finestra>(nome) != nullptr; });
    return FinestraAperta<Finestra>(nome);
}

// Answers the next dialog `nome` (a password window) as soon as it is set up, from the event
// loop: runs `pronta`, then types `testo` and presses OK, or closes it without OK when `testo` is
// nullopt. The wait ends with the test.
template <typename Finestra>
void RispondiDialogo(const QString& nome, std::optional<QString> testo, std::function<void()> pronta = {})
{
    auto* controllo = new QTimer(&OggettiDelTest());
    QObject::connect(controllo, &QTimer::timeout, [controllo, nome, testo, pronta] {
        Finestra* finestra = FinestraAperta<Finestra>(nome);
        if (!finestra)
            return;
        controllo->stop();
        controllo->deleteLater();
        if (pronta)
            pronta();
        if (!testo) {
            finestra->close();
            return;
        }
        finestra->template findChild<QLineEdit*>(QStringLiteral("txtPwd"))->setText(*testo);
        finestra->qoExplorerBar1->ButtonOK()->click();
    });
    controllo->start(10);
}
