// The list's filter commands, the detail block of the task page and the receipt.
#include "protocollo_fixture.h"

#include "platform/page/document.h"
#include "platform/print/output_choice.h"
#include "shell/mainmodulo.h"

#include <QDialog>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QWindow>

namespace {

// A filter dialog of the look-ups: leaves its session values and closes; it notes how it was shown.
class DialogoFinto : public QDialog
{
public:
    struct Visto
    {
        bool modale = false;
        QWindow* proprietario = nullptr;
    };
    // The fixture owns `visto` and passes it by reference, so each fake dialog writes its record
    // into that one field, which outlives the dialog.
    DialogoFinto(QVariantMap valori, Visto& visto) : m_valori(std::move(valori)), m_visto(visto) {}

protected:
    // Records how the dialog was shown after the base handler has run, then defers the writing and
    // the close to a zero-delay timer so they happen once the event loop is reached again, outside
    // the show call.
    void showEvent(QShowEvent* evento) override
    {
        QDialog::showEvent(evento);
        // Either form of modality counts as modal; the owner is the native window's transient
        // parent, which the test compares with the list window's handle.
        m_visto = {isModal() || windowModality() != Qt::NonModal, windowHandle()->transientParent()};
        QTimer::singleShot(0, this, [this] {
            // An empty map writes nothing here, so the caller sees the same thing as a dialog
            // closed without a choice.
            for (auto v = m_valori.cbegin(); v != m_valori.cend(); ++v)
                mDittaInLinea::ImpostaDatoGlobale(v.key(), v.value());
            close();
        });
    }

private:
    QVariantMap m_valori;
    Visto& m_visto;
};

// Seeds four entries with addresses, classifications and search keys, then gives each test an
// empty window registry so only the fake dialogs it registers can answer a command.
class ProtocolloFiltri : public ProtocolloDiProva
{
protected:
    void SetUp() override
    {
        ProtocolloDiProva::SetUp();
        // The first address holds '&', '<' and '>' so the filter caption's escaping shows up in
        // the expected HTML.
        db().execute(QStringLiteral("INSERT INTO Indirizzi (ID, DescrizioneUtente) VALUES (1, 'Rossi & <Figli>'), (2, 'Bianchi')"));
        db().execute(QStringLiteral("INSERT INTO Classificazioni (ID, Descrizione) VALUES (1, 'Posta'), (2, 'Ufficio')"));
        db().execute(QStringLiteral("INSERT INTO Chiavi (ID, Descrizione) VALUES (1, 'Fatture'), (2, 'Contratti'), (3, 'Ordini')"));
        // The expected lists in the tests read these fields as: number, duplicate mark, Entrata,
        // Riservato, extension, address Id, classification Id, subject.
        const int a = Inserisci({1, QString(), true, false, {}, 1, 1, QStringLiteral("Fattura luce")});
        const int b = Inserisci({2, QString(), false, true, {}, 2, 2, QStringLiteral("Contratto")});
        const int c = Inserisci({3, QString(), true, true, {}, 1, 2, QStringLiteral("Fattura gas")});
        Inserisci({4, QString(), false, false, {}, 2, 1, QStringLiteral("Ordine")});
        // Entry a gets keys 1 and 2, b only key 1, c keys 2 and 3; so any of keys 1 and 2 gives
        // entries 1, 2 and 3, and both keys together give entry 1 alone.
        db().execute(QStringLiteral("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (1, ?), (2, ?), (1, ?), (2, ?), (3, ?)"),
                     {a, a, b, c, c});
        // The registry is cleared again in TearDown, because the registered factories capture
        // `this` and must not outlive the fixture.
        MainModulo::AzzeraFinestre();
    }
    void TearDown() override
    {
        MainModulo::AzzeraFinestre();
        ProtocolloDiProva::TearDown();
    }

    // The dialog `nome` leaves `valori` (nothing: closed without a choice).
    void Dialogo(const char* nome, QVariantMap valori)
    {
        // `valori` is copied into the factory; `visto` is reached through the captured `this`, so
        // every dialog built writes into the fixture's field.
        MainModulo::RegistraFinestra(QString::fromLatin1(nome),
                                     [this, valori] { return new DialogoFinto(valori, visto); });
    }

    // Runs a page command as its link does.
    static void Comando(frmProtocollo& f, const char* parola)
    {
        // Setting the menu title to the "#CMD:" form is how a page link fires a command.
        f.qoExplorerBar1->HTMLMenu()->setTitle(QStringLiteral("#CMD:") + QLatin1String(parola));
        QCoreApplication::sendPostedEvents(); // the command runs from the event loop
    }

    // The numbers the list shows, in its order.
    static QStringList Numeri(frmProtocollo& f)
    {
        // Column 0 of the list's model holds the entry number; rows are read in display order, and
        // callers sort them when order does not matter.
        QAbstractItemModel* modello = f.Controllo<QTableView>("dbgElenco")->model();
        QStringList numeri;
        for (int r = 0; r < modello->rowCount(); ++r)
            numeri << QString::number(modello->index(r, 0).data().toInt());
        return numeri;
    }

    // Entry numbers carrying every key of `chiavi`, read from the crosstab of the key dialog.
    static QStringList NumeriConTutte(const QStringList& chiavi)
    {
        // The crosstab gives one row per entry and one column per key Id, holding a count where
        // the entry has that key and NULL where it does not.
        const QString pivot = QStringLiteral(
            "TRANSFORM Count(IDProtocollo) SELECT IDProtocollo FROM Chiavi LEFT JOIN ChiaviLink ON "
            "ChiaviLink.IDChiave=Chiavi.Id GROUP BY IDProtocollo PIVOT Chiavi.Id");
        qoGestioneTabelle::CreaVista(db().path(), QStringLiteral("ChiaviPivot"), pivot);
        // The query that uses the view runs on a new connection opened on the same path after the
        // view has been created.
        db::Connection nuova =
            db::Connection::open(db().path(), qoGestioneTabelle::PasswordDatabase(), db::OpenMode::Existing);
        QStringList condizioni;
        // Every requested key must have a non-null column: keys {"1","2"} give "[1] IS NOT NULL
        // AND [2] IS NOT NULL", which with the seeded links matches only entry 1. This checks the
        // HAVING filter by a second route.
        for (const QString& k : chiavi)
            condizioni << QStringLiteral("[%1] IS NOT NULL").arg(k);
        QStringList numeri;
        for (db::Recordset r = db::Recordset::open(
                 nuova, QStringLiteral("SELECT Numero FROM Protocollo WHERE ID IN (SELECT IDProtocollo FROM ChiaviPivot "
                                       "WHERE %1) ORDER BY Numero")
                            .arg(condizioni.join(QStringLiteral(" AND "))));
             !r.isEOF(); r.moveNext())
            numeri << r.value(0).toString();
        return numeri;
    }

    // Each entry's subject by its Id.
    static QHash<int, QString> Oggetti()
    {
        QHash<int, QString> oggetti;
        for (db::Recordset r = db::Recordset::open(db(), QStringLiteral("SELECT ID, Oggetto FROM Protocollo")); !r.isEOF();
             r.moveNext())
            oggetti.insert(r.value(0).toInt(), r.value(1).toString());
        return oggetti;
    }

    // Reset before each command so a case checks only what its own dialog recorded.
    DialogoFinto::Visto visto;
};

QVariant Sessione(const char* chiave)
{
    return mDittaInLinea::colDatiGlobali().Item(QString::fromLatin1(chiave));
}

// A default-constructed QString stands for the cases with no caption, so it compares equal to the
// empty caption.
QString Html(const char* testo)
{
    return QString::fromUtf8(testo);
}

} // namespace

TEST_F(ProtocolloFiltri, EachCommandFiltersTheListAndCaptionsItsFilter)
{
    // Any of keys 1 and 2: an entry is kept as soon as one of its links matches.
    const QString kQualsiasi = QStringLiteral(" Protocollo.ID IN (SELECT IDProtocollo FROM ChiaviLink WHERE IDChiave IN (1, 2))");
    // All of keys 1 and 2: grouping by entry and counting distinct matched keys keeps only entries
    // linked to both.
    const QString kTutte = QStringLiteral(" Protocollo.ID IN (SELECT IDProtocollo FROM ChiaviLink WHERE IDChiave IN (1, 2) "
                                          "GROUP BY IDProtocollo HAVING Count(DISTINCT IDChiave) = 2)");
    // The query the key dialog leaves for the caption; its rows become the caption's lines
    // "Fatture" and "Contratti".
    const QString kDueChiavi = QStringLiteral("SELECT Descrizione FROM Chiavi WHERE  ID= 1 OR ID= 2");
    struct Caso
    {
        const char* comando;
        const char* dialogo;  // nullptr: none
        QVariantMap valori;   // what the dialog leaves
        QString filtro;
        QString didascalia;
        QStringList numeri;
    };
    const QStringList tutti{"1", "2", "3", "4"};
    // The cases run in this order on one window. The closed-without-choice case expects the "True"
    // filter with no caption, like "Tutti".
    const Caso casi[] = {
        {"Nominativo", "frmIndirizziF4",
         {{"Filtro", "IDIndirizzo=1"}, {"FiltroDettaglio", "SELECT DescrizioneUtente FROM Indirizzi WHERE ID=1"}},
         "IDIndirizzo=1", Html("Filtro Mittente-destinatario:<BR><B>Rossi &amp; &lt;Figli&gt;</B>"), {"1", "3"}},
        {"Classificazione", "frmClassificazioniF4",
         {{"Filtro", "IDClassificazione=2"}, {"FiltroDettaglio", "SELECT Descrizione FROM Classificazioni WHERE ID=2"}},
         "IDClassificazione=2", Html("Filtro Tipo classificazione:<BR><B>Ufficio</B>"), {"2", "3"}},
        {"Chiave", "frmChiaviRicercaF4", {{"Filtro", kQualsiasi}, {"FiltroDettaglio", kDueChiavi}, {"TutteChiavi", false}},
         kQualsiasi, Html("<b>Almeno</b> una Chiave di ricerca:<BR><B> Fatture</B><BR><B> Contratti</B><BR>"),
         {"1", "2", "3"}},
        {"Chiave", "frmChiaviRicercaF4", {{"Filtro", kTutte}, {"FiltroDettaglio", kDueChiavi}, {"TutteChiavi", true}},
         kTutte, Html("<b>Tutte le</b> Chiavi di ricerca:<BR><B> Fatture</B><BR><B> Contratti</B><BR>"),
         NumeriConTutte({"1", "2"})},
        {"Oggetto", "frmOggettoFiltro", {{"Filtro", " Instr(Oggetto,'Contratto')"}, {"FiltroDettaglio", "Contratto"}},
         " Instr(Oggetto,'Contratto')", Html("Filtro: <B>Oggetto:</B><BR>Contratto"), {"2"}},
        {"Nominativo", "frmIndirizziF4", {}, "True", {}, tutti}, // closed without a choice
        {"Entrata", nullptr, {}, " Entrata", Html("Filtro: <B>Documenti in Entrata</B>"), {"1", "3"}},
        {"Riservati", nullptr, {}, " Riservato", Html("Filtro: <B>Documenti riservati</B>"), {"2", "3"}},
        {"Uscita", nullptr, {}, " NOT Entrata", Html("Filtro: <B>Documenti in Uscita</B>"), {"2", "4"}},
        {"Tutti", nullptr, {}, "True", {}, tutti},
    };
    // Makes sure the crosstab route agrees that only entry 1 has both keys, so the all-keys case
    // cannot pass by accident.
    ASSERT_EQ(casi[3].numeri, QStringList{"1"});
    frmProtocollo& f = Apri();
    // Shown so the window has a native handle to compare with the dialog's owner.
    f.show();
    // One window: each command replaces the filter of the one before.
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.comando);
        if (caso.dialogo)
            Dialogo(caso.dialogo, caso.valori);
        // Cleared so a case is never judged by the record of an earlier dialog.
        visto = {};
        Comando(f, caso.comando);
        EXPECT_EQ(Sessione("Filtro").toString(), caso.filtro);
        EXPECT_EQ(ProvaProtocollo::FiltroHTML(f), caso.didascalia);
        // The detail names the current entry's subject before the filter's caption.
        const QString oggetto = f.qoExplorerBar1->IDRecord() == 0
                                    ? QString()
                                    : "Oggetto: " + Oggetti().value(f.qoExplorerBar1->IDRecord()) + "<BR>";
        // Every case must leave a current row, otherwise the check below would not include the
        // subject at all.
        EXPECT_FALSE(oggetto.isEmpty());
        EXPECT_TRUE(Sessione("HTMLDettaglio").toString().contains(oggetto + caso.didascalia + "</p>"));
        QStringList numeri = Numeri(f);
        numeri.sort();
        // Sorted because the list's own order is not by number.
        EXPECT_EQ(numeri, caso.numeri);
        if (caso.dialogo) {
            EXPECT_TRUE(visto.modale);
            EXPECT_EQ(visto.proprietario, f.windowHandle());
        }
    }
}

// SetUp cleared the registry, so every dialog command here finds no dialog.
TEST_F(ProtocolloFiltri, ADialogNobodyRegisteredActsAsOneClosedWithoutAChoice)
{
    frmProtocollo& f = Apri();
    Comando(f, "Entrata");
    for (const char* comando : {"Nominativo", "Classificazione", "Chiave", "Oggetto"}) {
        SCOPED_TRACE(comando);
        // "Uscita" first sets a filter, so each dialog command is seen to clear it rather than
        // keep it.
        Comando(f, "Uscita");
        Comando(f, comando);
        EXPECT_EQ(Sessione("Filtro").toString(), "True");
        EXPECT_EQ(ProvaProtocollo::FiltroHTML(f), "");
        // All four seeded entries come back once the filter is "True".
        EXPECT_EQ(Numeri(f).size(), 4);
    }
    // Words of another case are the task panel's.
    Comando(f, "Uscita");
    // The lowercase word changes nothing: the filter left by "Uscita" is still in place.
    Comando(f, "entrata");
    EXPECT_EQ(Sessione("Filtro").toString(), " NOT Entrata");
}

// Each path returns the list's numbers; a reserved entry's hidden subject or notes must never let
// it match a search.
TEST_F(ProtocolloFiltri, WhileReservedEntriesAreLockedNoPathOfTheListReachesTheirSubjectOrNotes)
{
    // Entry 5 is reserved, entry 6 public; 2 and 3 are reserved too.
    const int segreta = Inserisci({5, QString(), true, true, {}, 1, 1, QStringLiteral("Segreto di stato")});
    db().execute(QStringLiteral("UPDATE Protocollo SET Note='Nota nascosta' WHERE ID=?"), {segreta});
    Inserisci({6, QString(), true, false, {}, 1, 1, QStringLiteral("Segreto aperto")});
    // A page whose third order is on the subject.
    const QString pagina = qoSistema::Percorso(0) + QStringLiteral("Menu/mnuProtocollo.HTM");
    // The page is rewritten in place: read it all, truncate with resize(0), then write the
    // replaced text.
    QFile file(pagina);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QString testo = QString::fromUtf8(file.readAll());
    const QString ordine = QStringLiteral("DescrizioneUtente, Numero, Duplicato, Protocollo.ID");
    // Guards the replacement below, which would otherwise do nothing without any error.
    ASSERT_TRUE(testo.contains(ordine));
    file.resize(0);
    file.write(testo.replace(ordine, QStringLiteral("Oggetto, Protocollo.ID")).toUtf8());
    file.close();
    // A non-empty reserved-documents password is what locks the reserved entries.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QStringLiteral("segreta"));
    frmProtocollo& f = Apri();
    platform::page::Document& menu = *f.qoExplorerBar1->HTMLMenu();

    // Returns a deferred reader so each case runs only inside the loop, in array order; the
    // condition is copied, the window and menu are captured by reference.
    const auto filtro = [&](const char* condizione) {
        return [&, condizione] {
            Dialogo("frmOggettoFiltro", {{"Filtro", condizione}, {"FiltroDettaglio", "x"}});
            Comando(f, "Oggetto");
            return Numeri(f).join(u',');
        };
    };
    // The search box in order n, with the list narrowed to the rows that hold the text.
    const auto ricerca = [&](int n, const char* cTesto, bool lFiltro) {
        // Each search first restores the full list with "Tutti", so earlier cases do not narrow
        // it.
        return [&, n, cTesto, lFiltro] {
            Comando(f, "Tutti");
            menu.elementById(QStringLiteral("txtRicerca"))->setValue(QString::fromUtf8(cTesto));
            menu.elementById(QStringLiteral("opz%1").arg(n))->click();
            QCoreApplication::sendPostedEvents();
            // Clicking toggles the box, so it is clicked only when its state differs from the one
            // requested.
            if (menu.elementById(QStringLiteral("chkFiltro"))->checked() != lFiltro) {
                menu.elementById(QStringLiteral("chkFiltro"))->click();
                QCoreApplication::sendPostedEvents();
            }
            return Numeri(f).join(u',');
        };
    };
    // "Segreto" finds only entry 6 because entry 5's subject is hidden; any text found only in
    // hidden subjects or notes gives an empty list.
    const struct
    {
        const char* percorso;
        std::function<QString()> leggi;
        const char* atteso;
    } casi[] = {
        {"subject filter", filtro(" Instr(Oggetto,'Segreto')"), "6"},
        {"subject filter on a piece of the hidden text", filtro(" Instr(Oggetto,'Segreto d')"), ""},
        {"condition on the notes", filtro(" Instr(Note,'nascosta')"), ""},
        {"search box by number", ricerca(1, "Segreto d", true), ""},
        {"search box by date", ricerca(2, "Segreto d", true), ""},
        {"search box by subject", ricerca(3, "Segreto d", true), ""},
        {"order by subject", ricerca(3, "", false), "2,3,5,1,4,6"},
        {"detail panel",
         [&] {
             EXPECT_TRUE(f.qoExplorerBar1->PosizionaRecord(segreta));
             f.CampoRicercaLostFocus(); // the panel follows the list again
             // Takes the text between "Oggetto: " and the next tag.
             return Sessione("HTMLDettaglio").toString().section(QStringLiteral("Oggetto: "), 1).section(u'<', 0, 0);
         },
         "Documento riservato"},
    };
    // The readers share one window and run in array order.
    for (const auto& caso : casi)
        EXPECT_EQ(caso.leggi().toStdString(), caso.atteso) << caso.percorso;
    // None of the paths may show a message.
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

// --- The detail block ------------------------------------------------------------------------

using ProtocolloDettaglio = ProtocolloFiltri;

// Checks the whole detail block for one entry, then only its subject line for a reserved entry
// with and without the password.
TEST_F(ProtocolloDettaglio, ShowsTheSubjectOfTheCurrentEntryEscapedWithTheFilterCaption)
{
    // The subject holds markup and '&' so its escaping shows in the expected HTML.
    const int nId = Inserisci({9, QString(), true, false, {}, 0, 0, QStringLiteral("Avviso <b>& altro")});
    const int riservata = Inserisci({10, QString(), true, true, {}, 0, 0, QStringLiteral("Segreto")});
    frmProtocollo& f = Apri();
    Comando(f, "Entrata");
    ASSERT_TRUE(f.qoExplorerBar1->PosizionaRecord(nId));
    f.AggiornaDettaglio();
    EXPECT_EQ(Sessione("HTMLDettaglio").toString(),
              "<div align=\"center\">  <center>  <table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">    <tr>"
              "      <td width=\"5%\" class=\"TestoTitolo\">      </td>      <td width=\"90%\" class=\"TestoNormale\">"
              "        <p align=\"center\">Oggetto: Avviso &lt;b&gt;&amp; altro<BR>Filtro: <B>Documenti in Entrata</B></p>"
              "      </td>      <td width=\"5%\" class=\"TestoTitolo\">      </td>    </tr>");

    // A reserved subject is hidden while the archive has the reserved-documents password.
    for (const bool protetto : {false, true}) {
        // An empty password shows the real subject; a non-empty one hides it.
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), protetto ? "segreta" : "");
        ASSERT_TRUE(f.qoExplorerBar1->PosizionaRecord(riservata));
        f.AggiornaDettaglio();
        EXPECT_TRUE(Sessione("HTMLDettaglio")
                        .toString()
                        .contains(protetto ? "Oggetto: Documento riservato<BR>" : "Oggetto: Segreto<BR>"));
    }

    // Empty while the search box has the focus, back when it leaves it.
    f.CampoRicercaFocus();
    f.AggiornaDettaglio();
    EXPECT_EQ(Sessione("HTMLDettaglio").toString(), "");
    // Leaving the search box rebuilds the block with no explicit refresh.
    f.CampoRicercaLostFocus();
    EXPECT_TRUE(Sessione("HTMLDettaglio").toString().contains("Oggetto: "));
}

// --- The receipt ------------------------------------------------------------------------------

class ProtocolloRicevuta : public ProtocolloDiProva
{
protected:
    // Every print goes straight to a PDF at a known path; the chooser that was in place before is
    // kept so TearDown can restore it.
    void SetUp() override
    {
        ProtocolloDiProva::SetUp();
        m_pdf = m_cartella.filePath(QStringLiteral("ricevuta.pdf"));
        m_scelta = qoprint::setOutputChooser([this](const qoprint::StartRequest&) {
            return std::optional<qoprint::OutputChoice>(qoprint::OutputChoice{qoprint::OutputKind::Pdf, m_pdf, {}});
        });
    }
    void TearDown() override
    {
        qoprint::setOutputChooser(m_scelta);
        ProtocolloDiProva::TearDown();
    }

    // Prints the receipt of entry nId (0: with no row of the list) and gives the PDF's text.
    QString Ricevuta(frmProtocollo& f, int nId)
    {
        // Removing the old file first means the PDF can exist only if this print wrote it.
        QFile::remove(m_pdf);
        if (nId) {
            EXPECT_TRUE(f.qoExplorerBar1->PosizionaRecord(nId));
        }
        std::uint8_t scheda = 0;
        f.Stampa(scheda);
        // No file means nothing was printed, reported as an empty string.
        if (!QFile::exists(m_pdf))
            return {};
        QProcess pdftotext;
        // pdftotext writes the text to standard output when given "-"; the wait has no time limit.
        pdftotext.start(QStringLiteral("pdftotext"), {m_pdf, QStringLiteral("-")});
        pdftotext.waitForFinished(-1);
        // simplified() turns the layout's line breaks and runs of spaces into single spaces, so
        // the text compares as one line.
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    }

    QString m_pdf;
    qoprint::OutputChooser m_scelta;
};

TEST_F(ProtocolloRicevuta, PrintsTheNumberAloneTheDateAndTheSubject)
{
    // The duplicate mark "B" is set but the expected text shows the number alone.
    const int nId = Inserisci({7, QStringLiteral("B"), true, false, {}, 0, 0, QStringLiteral("Richiesta di accesso")});
    frmProtocollo& f = Apri();
    const QString testo = Ricevuta(f, nId);
    EXPECT_EQ(testo, "Ricevuta Archivio di prova Nr. Protocollo: 7 Data Protocollo: 02/03/2026 Oggetto: Richiesta di accesso");
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(ProtocolloRicevuta, WithoutAnEntryNothingIsPrinted)
{
    frmProtocollo& f = Apri();
    EXPECT_EQ(Ricevuta(f, 0), "");
    // With no current entry, exactly one warning (code 48) is shown and no PDF is written.
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Nessuna ricevuta da stampare!");
    EXPECT_EQ(risposte.mostrati().at(0).codice, 48);
}

TEST_F(ProtocolloRicevuta, AReservedEntryShowsItsSubjectOnlyWithThePassword)
{
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("PasswordRiservati"), QStringLiteral("segreta"));
    const int nId = Inserisci({8, QString(), true, true, {}, 0, 0, QStringLiteral("Contratto di affitto")});
    bool giusta = false;
    int richieste = 0;
    // The password prompt is replaced: it counts its calls and writes 4 into "DocRiservati" when
    // `giusta` is set, 3 otherwise.
    frmProtocollo::ChiediPasswordRiservati = [&](QWidget*) {
        ++richieste;
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), giusta ? 4 : 3);
    };
    frmProtocollo& f = Apri();
    EXPECT_TRUE(Ricevuta(f, nId).endsWith("Oggetto: Documento riservato"));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Password errata: visualizzazione non consentita!");
    EXPECT_EQ(risposte.mostrati().at(0).codice, 16);
    giusta = true;
    EXPECT_TRUE(Ricevuta(f, nId).endsWith("Oggetto: Contratto di affitto"));
    // Each print asks once, and the right password adds no message to the first one.
    EXPECT_EQ(richieste, 2);
    EXPECT_EQ(risposte.mostrati().size(), 1);
}
