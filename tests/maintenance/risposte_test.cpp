// Replies and history of the support service: the history grid, "&Rispondi", the reception from
// the server and the start-up check.
#include "tests/maintenance/prova_assistenza.h"

#include "maintenance/cronologiaassistenza.h"
#include "platform/backup/qobackup.h"
#include "platform/text/ansi.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <limits>

using namespace manutenzione::assistenza;

namespace {

// Builds a time on the given day of December 2026, at the given hour with zero minutes; for
// example Giorno(2, 8) comes one hour before Giorno(2, 9), which is how the rows of a case are put
// in order.
QDateTime Giorno(int giorno, int ora)
{
    return QDateTime(QDate(2026, 12, giorno), QTime(ora, 0));
}

// Hands every event of a widget to a function while it lives.
class FiltroEventi : public QObject
{
public:
    // The filter installs itself on the widget as soon as it is built, so it only sees events that
    // arrive while the test keeps it in scope, such as the resizes made during CercaRisposte.
    FiltroEventi(QWidget& oggetto, std::function<void(QEvent&)> azione) : m_azione(std::move(azione))
    {
        oggetto.installEventFilter(this);
    }

    // Returning false lets every event go on to the widget, so the filter only watches and never
    // changes what the window does; the watched object is ignored because there is only one.
    bool eventFilter(QObject*, QEvent* evento) override
    {
        m_azione(*evento);
        return false;
    }

private:
    // Called once for each event, in the order the widget receives them.
    std::function<void(QEvent&)> m_azione;
};

} // namespace

// Builds on ProvaAssistenza, which supplies Riga, Righe, Apri, Server and the support database the
// tests read back.
class RisposteTest : public ProvaAssistenza
{
protected:
    // Every row of a code gets the code's state and newest date, as a send or a reception leaves it.
    void Stato(const QString& codice, const char* stato)
    {
        // Opens the support database by the name dbSupporto, the same one the tests query after a
        // reception.
        const Supporto supporto(QStringLiteral("dbSupporto"));
        AggiornaStatoRichiesta(supporto.Connessione(), codice, QString::fromLatin1(stato));
    }

    // A reply package for the server: RICHIESTA.TMP with `testo`, and an attachment when asked.
    void Risposta(const QString& nome, const QString& testo, bool allegato)
    {
        // The temporary folder is removed when Risposta returns, so the package must be built and
        // copied to the server before then.
        QTemporaryDir lavoro;
        const QString richiesta = lavoro.filePath(QStringLiteral("RICHIESTA.TMP"));
        QFile file(richiesta);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The reply's text follows the DESCRIZIONE heading on its own line; after a reception the
        // test expects exactly that text in the Descrizione column, for example "Risolto.".
        file.write(ansi::codifica(QStringLiteral("OGGETTO:\r\nRE\r\nDESCRIZIONE:\r\n") + testo));
        file.close();
        QOBackup pacchetto;
        pacchetto.Programma = QStringLiteral("Pelvora");
        pacchetto.Cartella = lavoro.path();
        // The request file always goes in under "Motivo richiesta"; the optional "Allegato" is
        // what makes the received reply's Allegati column true.
        pacchetto.AggiungiFile(richiesta, QStringLiteral("Motivo richiesta"));
        if (allegato) {
            QFile altro(lavoro.filePath(QStringLiteral("Nota.txt")));
            ASSERT_TRUE(altro.open(QIODevice::WriteOnly));
            altro.write("nota");
            altro.close();
            pacchetto.AggiungiFile(altro.fileName(), QStringLiteral("Allegato"));
        }
        // The package is built in the temporary folder and then copied into the server's reception
        // folder under `nome`, so the name alone decides which case code the reply answers and
        // what letter case it has.
        pacchetto.CreaPacchetto();
        ASSERT_TRUE(QFile::copy(pacchetto.Pacchetto(), Ricezione() + nome));
    }

    // The reception folder on the test server, ending in a slash so a file name can be appended
    // directly.
    QString Ricezione() const { return m_server->root() + QStringLiteral("ASSISTENZA/RICEZIONE/"); }

    // The text a history row shows: its heading across the row, or its sender.
    static QString Testo(const QTableWidget& griglia, int riga)
    {
        // A row may have no item in the sender column, and then the text is empty.
        const QTableWidgetItem* cella = griglia.item(riga, kMittente);
        return cella ? cella->text() : QString();
    }
};

TEST_F(RisposteTest, NoticeOfNewMessagesAtStartUp)
{
    // One message uses the singular wording, and any larger count uses the plural, as 12 shows.
    EXPECT_EQ(qoGestioneStringheProgrammi::TestoNuoviMessaggi(1),
        "1 nuovo messaggio dal Servizio Assistenza.\r\nClicca su Sì (e poi su Messaggi in arrivo) per riceverlo adesso?");
    EXPECT_EQ(qoGestioneStringheProgrammi::TestoNuoviMessaggi(12),
        "12 nuovi messaggi dal Servizio Assistenza.\r\nClicca su Sì (e poi su Messaggi in arrivo) per riceverli adesso?");
}

TEST_F(RisposteTest, HistoryShowsCasesNewestFirstAndReplyAsksBeforeReopening)
{
    // 7 characters of "Stampa " plus 43 make 50, so "RE: " in front gives 54 characters, which the
    // reply subject must cut back to 50.
    const QString lungo = QStringLiteral("Stampa ") + QString(43, u's'); // 50 characters
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("C"), Giorno(1, 10), lungo);
    Riga(QStringLiteral("20261201-1"), QStringLiteral("R"), QStringLiteral("C"), Giorno(2, 9), QString());
    Riga(QStringLiteral("20261202-7PROVA"), QStringLiteral("I"), QStringLiteral("C"), Giorno(2, 8), QStringLiteral("Prova"));
    Riga(QStringLiteral("20261202-7PROVA"), QStringLiteral("R"), QStringLiteral("C"), Giorno(2, 9), QString());
    Riga(QStringLiteral("20261203-5"), QStringLiteral("I"), QStringLiteral("A"), Giorno(3, 10), QStringLiteral("Lentezza"));
    // This case is written with one more argument, and none of its rows appears among the expected
    // texts.
    Riga(QStringLiteral("20261204-1"), QStringLiteral("I"), QStringLiteral("A"), Giorno(4, 10), QStringLiteral("Altro"),
        QStringLiteral("Altro"));
    // Both cases are marked closed, which also gives every row of each case that case's newest
    // date, 2 December at 09:00.
    for (const char* codice : {"20261201-1", "20261202-7PROVA"})
        Stato(QString::fromLatin1(codice), "C");

    frmServizioAssistenza& f = Apri();
    const QTableWidget& griglia = *f.grdCronologia;
    const QStringList attese = {QStringLiteral("     Oggetto: Lentezza"), QStringLiteral("Mario"),
        QStringLiteral("Oggetto: Prova"), QStringLiteral("Mario"), QStringLiteral("Assistenza"),
        QStringLiteral("Oggetto: ") + lungo, QStringLiteral("Mario"), QStringLiteral("Assistenza")};
    QStringList testi;
    for (int riga = 0; riga < griglia.rowCount(); ++riga)
        testi << Testo(griglia, riga);
    EXPECT_EQ(testi, attese);
    // Expected true while case 20261203-5 is still in state A.
    EXPECT_TRUE(f.lRisposteAttese);

    // Headings: open without a picture, closed with one, 25 pixels; messages: the sender's picture.
    EXPECT_EQ(griglia.item(0, kBody)->text(), "     Oggetto: Lentezza");
    // An open heading has five leading spaces in place of a picture, a height of 25 pixels and a
    // pink background.
    EXPECT_EQ(griglia.rowHeight(0), 25);
    EXPECT_TRUE(griglia.item(0, kMittente)->icon().isNull());
    EXPECT_EQ(griglia.item(0, kBody)->background().color(), QColor(255, 224, 224));
    EXPECT_FALSE(griglia.item(2, kMittente)->icon().isNull());
    EXPECT_EQ(griglia.item(3, kDataOra)->background().color(), QColor(250, 250, 250));
    // The date is shown as day/month/two-digit year and hour:minute; row 1 is Mario's request of 3
    // December at 10:00.
    EXPECT_EQ(griglia.item(1, kDataOra)->text(), "03/12/26 10:00");
    EXPECT_GE(griglia.rowHeight(1), 18);
    EXPECT_FALSE(griglia.item(4, kMittente)->icon().isNull());

    // Starts on card 0 so the test can tell whether "&Rispondi" moved to the input card, number 1.
    f.qoExplorerBar1->setSchedaInput(0);
    {
        // Row 6 is Mario's request in the closed case 20261201-1: a warning appears, and answering
        // No must leave the card unchanged.
        qoSistema::RisposteMessaggio risposte({qoSistema::kNO});
        f.grdCronologia->selectRow(6);
        f.cmdButton[1]->click();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_TRUE(risposte.mostrati()[0].testo.startsWith(QStringLiteral("Avvertenza: si sta mandando una richiesta")));
        EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), 0);
    }
    {
        qoSistema::RisposteMessaggio risposte;
        // Row 3 belongs to 20261202-7PROVA, which is also closed, yet no warning is shown; the
        // subject is filled and locked, and the test box is checked.
        f.grdCronologia->selectRow(3);
        f.cmdButton[1]->click();
        EXPECT_TRUE(risposte.mostrati().isEmpty());
        EXPECT_EQ(f.qoExplorerBar1->SchedaInput(), 1);
        EXPECT_EQ(f.cCodiceRichiesta, "20261202-7PROVA");
        EXPECT_EQ(f.txtOggetto->text(), "RE: Prova");
        EXPECT_FALSE(f.txtOggetto->isEnabled());
        EXPECT_TRUE(f.chkProva->isChecked());
    }
    f.qoExplorerBar1->setSchedaInput(0);
    {
        qoSistema::RisposteMessaggio risposte({qoSistema::kSI});
        // Row 7 is the reply in 20261201-1; answering Yes to the warning goes on, and the
        // 54-character "RE: " subject is cut to 50.
        f.grdCronologia->selectRow(7);
        f.cmdButton[1]->click();
        EXPECT_EQ(f.txtOggetto->text(), (QStringLiteral("RE: ") + lungo).left(50));
        EXPECT_EQ(f.cCodiceRichiesta, "20261201-1");
    }
}

TEST_F(RisposteTest, WithNothingAwaitedTheCommandSaysWhyAndDoesNotConnect)
{
    // The shared start of the two explanations; the ending tells the cases apart.
    const QString prefisso = QStringLiteral("Non sono attesi messaggi dal Servizio Assistenza: ");
    {
        frmServizioAssistenza& f = Apri();
        qoSistema::RisposteMessaggio risposte;
        // With no rows at all, the command explains that no request was ever sent.
        f.CercaRisposte();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo, prefisso + QStringLiteral("non è stata inviata nessuna richiesta!"));
        // Deletes the open window, so the next Apri builds a new one that reads the row added
        // below.
        delete m_finestra.data();
    }
    // A single request, already in state C, leaves nothing awaited, so the explanation becomes
    // "tutte le richieste inviate hanno avuto risposta".
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("C"), Giorno(1, 10));
    frmServizioAssistenza& f = Apri();
    qoSistema::RisposteMessaggio risposte;
    f.CercaRisposte();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, prefisso + QStringLiteral("tutte le richieste inviate hanno avuto risposta."));
}

TEST_F(RisposteTest, ReceptionStopsAtAnUnreadableReplyAndKeepsWhatCameBefore)
{
    Server();
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("A"), Giorno(1, 10));
    Riga(QStringLiteral("20261201-2"), QStringLiteral("I"), QStringLiteral("A"), Giorno(1, 11));
    // The name's letter case does not matter; a reply already received and another installation's
    // file are not counted.
    Risposta(QStringLiteral("pelvora-20261201-1.qob"), QStringLiteral("Risolto."), true);
    {
        // Bytes that are not a package, under the second case's name, so the reception stops at
        // this file.
        QFile guasto(Ricezione() + QStringLiteral("Pelvora-20261201-2.QOB"));
        ASSERT_TRUE(guasto.open(QIODevice::WriteOnly));
        guasto.write("non un pacchetto");
    }
    // Empty files that must not be counted: one with the "__" prefix and one for a code that has
    // no row.
    for (const char* estraneo : {"__Pelvora-20261201-1.QOB", "Pelvora-19990101-1.QOB"})
        QFile(Ricezione() + QString::fromLatin1(estraneo)).open(QIODevice::WriteOnly);
    // The server lists its folder in the order the file system gives.
    QStringList ordine = QDir(Ricezione()).entryList(QDir::Files, QDir::Unsorted);
    // Keeps only the two files of the cases in the rows, in the order the server will also list
    // them.
    ordine = ordine.filter(QRegularExpression(QStringLiteral("^[Pp]elvora-20261201")));
    // Only the good reply's name starts with a lowercase "p", so this is true when it is handled
    // before the broken one.
    const bool buonoPrima = ordine.first().startsWith(u'p');

    frmServizioAssistenza& f = Apri();
    // Three answers: OK to the first message, Yes to "2 nuovi messaggi", and OK to the report of
    // the stop.
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kSI, qoSistema::kOK});
    f.CercaRisposte();
    ASSERT_EQ(risposte.mostrati().size(), 3);
    EXPECT_EQ(risposte.mostrati()[1].testo,
        "2 nuovi messaggi dal Servizio Assistenza.\r\nSi desidera riceverli adesso?");
    EXPECT_EQ(risposte.mostrati()[2].testo,
        "Ricezione interrotta: il messaggio Pelvora-20261201-2.QOB non è un pacchetto leggibile.");
    // The explorer bar is enabled again after the interrupted reception.
    EXPECT_TRUE(f.qoExplorerBar1->Enabled());

    const QStringList sulServer = QDir(Ricezione()).entryList(QDir::Files, QDir::Name);
    // The unreadable package is never removed from the server.
    EXPECT_TRUE(sulServer.contains(QStringLiteral("Pelvora-20261201-2.QOB")));
    // A reply received first is renamed on the server with the "__" prefix and keeps its lowercase
    // name; otherwise it is left as it was.
    EXPECT_EQ(sulServer.contains(QStringLiteral("__pelvora-20261201-1.qob")), buonoPrima);
    EXPECT_EQ(sulServer.contains(QStringLiteral("pelvora-20261201-1.qob")), !buonoPrima);
    const QStringList righe = Righe();
    if (buonoPrima) {
        // The received reply adds an R row, and its case turns to state C, while the case of the
        // broken file stays A.
        EXPECT_EQ(righe, QStringList({"20261201-1 I C", "20261201-2 I A", "20261201-1 R C"}));
        const Supporto supporto(QStringLiteral("dbSupporto"));
        db::Recordset risposta = db::Recordset::open(supporto.Connessione(),
            QStringLiteral("SELECT Descrizione, Allegati, DataOra FROM ServizioAssistenza WHERE Tipo='R'"));
        EXPECT_EQ(risposta.value(0).toString(), "Risolto.");
        EXPECT_TRUE(risposta.value(1).toBool());
        // The reply's time is the moment of reception, not a time taken from the package.
        EXPECT_EQ(risposta.value(2).toDateTime().date(), QDate::currentDate());
    } else {
        // When the broken file comes first, nothing is received and no state changes.
        EXPECT_EQ(righe, QStringList({"20261201-1 I A", "20261201-2 I A"}));
    }
}

TEST_F(RisposteTest, StartUpCountsAReplyToAClosedCaseAndNoClosesTheWindow)
{
    Server();
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("C"), Giorno(1, 10));
    Risposta(QStringLiteral("Pelvora-20261201-1.QOB"), QStringLiteral("Ancora."), false);
    // Creates the default instance of the window; the check is expected to close it (473).
    QPointer<QWidget> finestra = MainModulo::IstanzaPredefinita(QStringLiteral("frmServizioAssistenza"));
    ASSERT_TRUE(finestra);

    qoSistema::RisposteMessaggio risposte({qoSistema::kNO});
    // The only case is already closed (state C at 463), yet its reply is still counted as one new
    // message.
    MainModulo::Agganci().VerificaRisposteMsg();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati()[0].testo, qoGestioneStringheProgrammi::TestoNuoviMessaggi(1));
    EXPECT_EQ(risposte.mostrati()[0].codice, 36);
    EXPECT_TRUE(Attendi([&] { return !finestra; }));
    EXPECT_TRUE(m_principale.isEnabled());
    // After the answer No, nothing is received, so the package stays on the server.
    EXPECT_TRUE(QFile::exists(Ricezione() + QStringLiteral("Pelvora-20261201-1.QOB")));
}

TEST_F(RisposteTest, StartUpWithAnUnreachableServerSaysNothing)
{
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("A"), Giorno(1, 10));
    // Points the service at an address that the test expects to be unreachable.
    ImpostaCifrato(QStringLiteral("ServerAssistenza"), QStringLiteral("127.0.0.1:1"));
    QPointer<QWidget> finestra = MainModulo::IstanzaPredefinita(QStringLiteral("frmServizioAssistenza"));

    qoSistema::RisposteMessaggio risposte;
    MainModulo::Agganci().VerificaRisposteMsg();
    // At start-up a failed connection shows nothing, yet the window is still closed and the main
    // window is enabled again.
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    EXPECT_TRUE(Attendi([&] { return !finestra; }));
    EXPECT_TRUE(m_principale.isEnabled());
}

TEST_F(RisposteTest, AListingTheServerRefusesIsToldAsAFailureNeverAsNoMessages)
{
    // The server refuses the listing; both the start-up check and the command must report this
    // rather than "no messages".
    Server({.kind = FtpTestServer::Kind::Vsftpd, .listingRefused = true});
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("A"), Giorno(1, 10));
    Risposta(QStringLiteral("Pelvora-20261201-1.QOB"), QStringLiteral("Risolto."), false);
    const QString atteso = QStringLiteral("Impossibile leggere l'elenco dei messaggi: il server del Servizio Assistenza "
                                          "ha rifiutato l'operazione.");
    {
        SCOPED_TRACE("the start-up check");
        QPointer<QWidget> finestra = MainModulo::IstanzaPredefinita(QStringLiteral("frmServizioAssistenza"));
        qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
        MainModulo::Agganci().VerificaRisposteMsg();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo, atteso);
        EXPECT_TRUE(Attendi([&] { return !finestra; }));
        EXPECT_TRUE(m_principale.isEnabled());
    }
    SCOPED_TRACE("Messaggi in arrivo");
    frmServizioAssistenza& f = Apri();
    // Two OKs: the first message is not checked, and the second is the failure; the rows stay
    // unchanged.
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    f.CercaRisposte();
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[1].testo, atteso);
    EXPECT_EQ(Righe(), QStringList{"20261201-1 I A"});
}

TEST_F(RisposteTest, AConnectionThatFailsIsToldByMessaggiInArrivo)
{
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("A"), Giorno(1, 10));
    ImpostaCifrato(QStringLiteral("ServerAssistenza"), QStringLiteral("127.0.0.1:1"));
    frmServizioAssistenza& f = Apri();
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    f.CercaRisposte();
    ASSERT_EQ(risposte.mostrati().size(), 2);
    // A failed connection is reported by name, unlike at start-up, where it is silent.
    EXPECT_EQ(risposte.mostrati()[1].testo,
        "Impossibile collegarsi al Servizio Assistenza: il server del Servizio Assistenza non è raggiungibile.");
}

TEST_F(RisposteTest, TheGridGivesUpTheProgressFramesHeightLess200TwipsWhileRepliesAreFetched)
{
    Server();
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("A"), Giorno(1, 10));
    frmServizioAssistenza& f = Apri();
    QList<int> altezze;
    // Records the grid's height on each resize so the test can check the last two values.
    FiltroEventi filtro(*f.grdCronologia, [&](QEvent& evento) {
        if (evento.type() == QEvent::Resize)
            altezze << f.grdCronologia->height();
    });
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    f.CercaRisposte();
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[1].testo, "Nessun messaggio nuovo!");
    // Delivers the resizes still pending after the progress frame is hidden, before the heights
    // are read.
    QCoreApplication::processEvents();
    // The history card comes up for the reception; its last two sizes are the short one and the full one.
    const int piena = f.grdCronologia->height();
    ASSERT_GE(altezze.size(), 2);
    // 200 twips at 15 twips a pixel is 200 / 15 = 13 pixels by integer division, so with a
    // 40-pixel progress frame the grid first loses 27 pixels and then returns to its full height.
    EXPECT_EQ(altezze.mid(altezze.size() - 2), QList<int>({piena - (f.corProgress->height() - 200 / 15), piena}));
    EXPECT_FALSE(f.corProgress->isVisible());
}

TEST(FiltraRisposteTest, KeepsTheRepliesInOrderAndSumsTheirSizesWithoutOverflowing)
{
    // The largest qint64: two replies of this size would overflow the total if they were added
    // plainly.
    const qint64 enorme = std::numeric_limits<qint64>::max();
    QOFtpFiles elenco({QOFtpFile(QStringLiteral("Pelvora-20261201-1.QOB"), enorme, {}),
        QOFtpFile(QStringLiteral("Altro-20261201-1.QOB"), 5, {}),
        QOFtpFile(QStringLiteral("pelvora-20261201-2.qob"), enorme, {})});

    // The "Altro" file is dropped, and letter case does not matter; the two remaining sizes give a
    // total that stays at the largest qint64 instead of wrapping around.
    EXPECT_EQ(FiltraRisposte(&elenco, {QStringLiteral("20261201-1"), QStringLiteral("20261201-2")}), enorme);
    ASSERT_EQ(elenco.Count(), 2);
    // Items are numbered from 1, and the order of the listing is kept.
    EXPECT_EQ(elenco.Item(1).Name(), "Pelvora-20261201-1.QOB");
    EXPECT_EQ(elenco.Item(2).Name(), "pelvora-20261201-2.qob");
}

TEST_F(RisposteTest, AListingBeyondItsBoundsIsToldAsAFailure)
{
    // A listing made only of empty lines, 1000 CRLF pairs repeated 1000 times, which must be
    // refused as too long or too slow.
    Server({.listing = QByteArray("\r\n").repeated(1000), .listingRepeat = 1000});
    Riga(QStringLiteral("20261201-1"), QStringLiteral("I"), QStringLiteral("A"), Giorno(1, 10));
    frmServizioAssistenza& f = Apri();
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kOK});
    f.CercaRisposte();
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[1].testo, "Impossibile leggere l'elenco dei messaggi: il server del Servizio "
                                            "Assistenza ha mandato un elenco di file troppo lungo o troppo lento.");
}

TEST_F(RisposteTest, RepliesListedWithAbsurdSizesAreLeftOutAndALargeTotalStillFillsTheBar)
{
    // Only the listing is the server's invention: the first reply is a real package of a few bytes.
    Server({.listing = "type=file;size=3000000000;modify=20261214083015; Pelvora-20261201-1.QOB\r\n"
                       "type=file;size=9223372036854775807; Pelvora-20261201-2.QOB\r\n"
                       "type=file;size=9223372036854775807; Pelvora-20261201-3.QOB\r\n"});
    // All three cases are open and await a reply.
    for (const char* codice : {"20261201-1", "20261201-2", "20261201-3"})
        Riga(QString::fromLatin1(codice), QStringLiteral("I"), QStringLiteral("A"), Giorno(1, 10));
    Risposta(QStringLiteral("Pelvora-20261201-1.QOB"), QStringLiteral("Risolto."), false);

    frmServizioAssistenza& f = Apri();
    // Two answers: OK to the first message and Yes to receiving.
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK, qoSistema::kSI});
    f.CercaRisposte();
    ASSERT_EQ(risposte.mostrati().size(), 2);
    // The two replies listed at the largest qint64 are left out, so only the 3,000,000,000-byte
    // one counts as new.
    EXPECT_EQ(risposte.mostrati()[1].testo, "1 nuovo messaggio dal Servizio Assistenza.\r\nSi desidera riceverlo adesso?");
    EXPECT_EQ(Righe(), QStringList({"20261201-1 I C", "20261201-2 I A", "20261201-3 I A", "20261201-1 R C"}));
    // The bar keeps the full total, which is more than an int can hold, while the widget's own
    // maximum() must still be positive so that the bar fills.
    EXPECT_EQ(f.barProgress->Massimo(), 3'000'000'000);
    EXPECT_GT(f.barProgress->maximum(), 0);
}
