/*
 * Gives the register tests a running program around the window. SetUp builds a fresh archive in
 * the test's own folder, installs the menu pages and paths, opens the archive under the name db()
 * returns and sets an administrator's session; TearDown undoes these in reverse, first closing any
 * window still open. ProvaProtocollo reads and primes fields of frmProtocollo directly, so tests
 * can check or set pending documents without going through dialogs. Inserisci writes rows straight
 * to the archive, Apri creates the window and remembers it in m_finestra for TearDown, and
 * ApriScheda and Chiudi move between list and card as a user does.
 */
#pragma once

#include "tests/framework/prova_host.h"
#include "tests/support/archivio_di_prova.h"
#include "tests/support/percorsi_di_prova.h"

#include "core/database.h"
#include "core/datiglobali.h"
#include "core/dichiarazioni.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/strutturemdb.h"
#include "core/tabelle.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/settings/registry.h"
#include "register/frmprotocollo.h"
#include "shell/dittainlinea.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>

#include "framework/grigliacelle.h"

// Reads and drives the register window's state for the tests.
struct ProvaProtocollo
{
    static bool NuovoProtocollo(const frmProtocollo& f) { return f.lNuovoProtocollo; }
    static bool DocumentoPresente(const frmProtocollo& f) { return f.lDocumentoPresente; }
    static const QString& EstensioneArchiviata(const frmProtocollo& f) { return f.cEstensioneArchiviata; }
    static const QString& FileArchiviato(const frmProtocollo& f) { return f.cFileArchiviato; }
    static std::array<int, 3> Righe(const frmProtocollo& f)
    {
        return {f.nRigheChiavi, f.nRigheNominativi, f.nRigheAllegati};
    }
    static std::int32_t IDProtocollo(const frmProtocollo& f) { return f.nIDProtocollo; }
    static const QString& FiltroHTML(const frmProtocollo& f) { return f.cFiltroHTML; }
    static bool ModificaAllegato(const frmProtocollo& f) { return f.lModificaAllegato; }
    // The attachment file the import or the scan of the attachments card would leave pending.
    static void AllegatoInAttesa(frmProtocollo& f, const QString& file, const QString& estensione, bool scansito)
    {
        f.cFileAllegato = file;
        f.cEstensioneAllegato = estensione;
        f.lAllegatoScansito = scansito;
    }
    // The pending main document and attachment.
    static void ImpostaDocumento(frmProtocollo& f, const QString& file, const QString& estensione, bool scansito)
    {
        f.cFileDocumento = file;
        f.cEstensioneDocumento = estensione;
        f.lDocumentoScansito = scansito;
    }
    static std::tuple<QString, QString, bool> Documento(const frmProtocollo& f)
    {
        return {f.cFileDocumento, f.cEstensioneDocumento, f.lDocumentoScansito};
    }
    static std::tuple<QString, QString, bool> Allegato(const frmProtocollo& f)
    {
        return {f.cFileAllegato, f.cEstensioneAllegato, f.lAllegatoScansito};
    }
};

// The program around the register window: an archive "PRV" built by the structure builder in a
// private data folder, open as "dbProtocollo", the menu pages in the program folder, the session of
// an administrator, and the message box answered by script.
class ProtocolloDiProva : public ProgrammaDiProva
{
protected:
    void SetUp() override
    {
        ProgrammaDiProva::SetUp();
        // Settings go to a file inside the test's folder, so nothing a test writes reaches another
        // test's settings.
        QORegistry::ImpostaArchivio(m_cartella.filePath(QStringLiteral("Pelvora.ini")));
        const QString programma = m_cartella.path() + QStringLiteral("/Programma/");
        QDir().mkpath(programma + QStringLiteral("Menu"));
        for (const char* pagina : {"mnuProtocollo.HTM", "mnuProtocollo800.HTM"})
            QFile::copy(PercorsoSorgenti(QStringLiteral("resources/menu/")) + QLatin1String(pagina),
                        programma + QStringLiteral("Menu/") + QLatin1String(pagina));
        qoSistema::Percorso(0, programma);
        qoSistema::Percorso(4, m_cartella.path() + QStringLiteral("/Dati/DIT/"));
        // The data folder is created from the path just set, so both always agree.
        QDir().mkpath(qoSistema::Percorso(4));
        mStruttureMDB::AttivaCreazioneTabelle();
        // An ASSERT here only leaves SetUp; gtest still runs TearDown, which must therefore cope
        // with a half-built program.
        ASSERT_TRUE(StrutturaProtocolloDiProva(QStringLiteral("PRV")));
        ASSERT_TRUE(qoGestioneTabelle::ApriDatabase(5, QStringLiteral("Protocollo"), QStringLiteral("dbProtocollo")));
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), 0);
        mDittaInLinea::Descrizione = QStringLiteral("Archivio di prova");
        // Inserisci writes IDConfigurazione 1, which relies on this being the first row of
        // Configurazione.
        db().execute(QStringLiteral("INSERT INTO Configurazione (Sigla) VALUES ('PRV')"));
        // Kept so TearDown can restore the hook if a test replaces it.
        m_chiediPassword = frmProtocollo::ChiediPasswordRiservati;
    }

    void TearDown() override
    {
        // The QPointer turns null when the window was already deleted, so only a live window is
        // closed here.
        if (m_finestra) {
            // The answer lives for this scope and says "no" to any question asked while closing,
            // such as saving a changed card.
            qoSistema::RisposteMessaggio no({qoSistema::kNO});
            m_finestra->close();
            delete m_finestra;
        }
        frmProtocollo::ChiediPasswordRiservati = m_chiediPassword;
        qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProtocollo"));
        qoSistema::AzzeraPercorsi();
        QORegistry::ImpostaArchivio({});
        ProgrammaDiProva::TearDown();
    }

    // The connection is looked up by name each call and stays valid only between SetUp and
    // TearDown.
    static db::Connection& db() { return qoGestioneTabelle::colDatabase(QStringLiteral("dbProtocollo")); }

    // A register entry; its id.
    struct Voce
    {
        // Only numero has no default, so {3} is a complete entry; longer initialisers follow the
        // field order, e.g. {3, QString(), true, false, {}, 1, 1, "Convocazione"} sets indirizzo
        // and classificazione to 1.
        long numero;
        QVariant duplicato = QString();
        bool entrata = true;
        bool riservato = false;
        QString estensione = {};
        int indirizzo = 0;
        int classificazione = 0;
        QString oggetto = QStringLiteral("Oggetto");
    };
    static int Inserisci(const Voce& voce)
    {
        db().execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, Data, "
                                    "Numero, Duplicato, Entrata, Riservato, Estensione, Oggetto) "
                                    "VALUES (1, ?, ?, '2026-03-02 00:00:00', ?, ?, ?, ?, ?, ?)"),
                     {voce.indirizzo, voce.classificazione, static_cast<qlonglong>(voce.numero), voce.duplicato,
                      voce.entrata, voce.riservato, voce.estensione, voce.oggetto});
        // The new row's id is read back as the largest ID, which matches it as long as each insert
        // gets a higher ID than every earlier one.
        return db::Recordset::open(db(), QStringLiteral("SELECT Max(ID) FROM Protocollo")).value(0).toInt();
    }

    // The window, set up and showing its list.
    frmProtocollo& Apri(bool l800 = false)
    {
        m_finestra = frmProtocollo::Crea(l800);
        // EXPECT rather than ASSERT, since the function must still return a reference; a timeout
        // fails the test but continues.
        EXPECT_TRUE(Attendi([&] { return m_finestra && ProvaExplorerBar::SetupConcluso(*m_finestra->qoExplorerBar1); }));
        return *m_finestra;
    }

    // The card of entry nId, opened from the list as the user does.
    bool ApriScheda(frmProtocollo& f, int nId)
    {
        qoExplorerBar& barra = *f.qoExplorerBar1;
        // Rereads the list so rows written through db() after the window opened can be found by
        // PosizionaRecord.
        barra.RileggeDatabase();
        if (!barra.PosizionaRecord(nId))
            return false;
        barra.ButtonOK()->click();
        return barra.Visualizza() == 2;
    }

    // Back to the list, leaving a changed card without saving it.
    static void Chiudi(frmProtocollo& f)
    {
        // The "no" answers the save question, so the card's changes are thrown away.
        qoSistema::RisposteMessaggio no({qoSistema::kNO});
        f.qoExplorerBar1->ButtonANNULLA()->click();
    }

    QString Testo(frmProtocollo& f, const char* nome) const { return f.Controllo<QLineEdit>(nome)->text(); }

    qoSistema::RisposteMessaggio risposte;
    QPointer<frmProtocollo> m_finestra;

private:
    std::function<void(QWidget*)> m_chiediPassword;
};
