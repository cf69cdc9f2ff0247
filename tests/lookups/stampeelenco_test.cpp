// The list prints of four look-up windows: the pages in the list's order, the export table, its
// name, an empty table, a refused start, a stop by the user, and the recipients' columns on A4.
#include "prova_tabelle.h"

#include "lookups/frmchiavidiricerca.h"
#include "lookups/frmtabelle.h"

#include <QCheckBox>

#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>

namespace {

// One window's case: how to open it, the table and columns its rows go into, the rows, and the
// document name and page title its print must show.
struct Caso
{
    // Called once per case after the table has been filled, so the window opens on the three
    // inserted rows.
    std::function<lookups::FinestraTabella*()> apri;
    const char* tabella;
    QStringList colonne;
    // Every case lists them out of alphabetical order, Zeta first, so a print or export in
    // insertion order fails the order checks.
    std::vector<QVariantList> righe; // inserted in this order
    const char* nome;                // the export's name
    const char* titolo;              // the page title
};

// The lines of a CSV export, the byte-order mark dropped.
QStringList RigheCsv(const QString& file)
{
    QFile csv(file);
    EXPECT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray dati = csv.readAll();
    // A missing mark fails the test but does not stop it; the first three bytes are dropped either
    // way.
    EXPECT_TRUE(dati.startsWith("\xEF\xBB\xBF"));
    // Each line ends in CR LF, so the split leaves one empty last item, checked and removed; a
    // header and three rows give 4 items.
    QStringList righe = QString::fromUtf8(dati.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(righe.takeLast(), "");
    return righe;
}

// The top of each printed word of a `pdftotext -bbox` text, by word (the first one of each).
QHash<QString, double> Cime(const QString& riquadri)
{
    // Captures the yMin attribute and the text of each word element; yMin has to come before the
    // word's text in the same element for a match.
    static const QRegularExpression parola(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>([^<]*)<"));
    QHash<QString, double> cime;
    for (auto trovata = parola.globalMatch(riquadri); trovata.hasNext();) {
        const auto voce = trovata.next();
        // Only the first occurrence is kept, so a word printed again lower on the page does not
        // move its recorded top.
        if (!cime.contains(voce.captured(2)))
            cime.insert(voce.captured(2), voce.captured(1).toDouble());
    }
    return cime;
}

} // namespace

class StampeElenco : public ProvaTabelle
{
protected:
    // Built on each call, so every lambda captures the current fixture through this.
    std::vector<Caso> Casi()
    {
        return {
            {[this] { return Apri<frmClassificazioni>(); }, "Classificazioni", {"Descrizione"},
                {{"Zeta"}, {"Alfa"}, {"Beta"}}, "CLASSIFICAZIONIA1", "Elenco Classificazioni"},
            {[this] { return Apri<frmChiaviDiRicerca>(); }, "Chiavi", {"Descrizione"}, {{"zeta"}, {"alfa"}, {"beta"}},
                "CHIAVIDIRICERCAA1", "Elenco chiavi di ricerca"},
            {[this] { return Apri<frmDestinatariInterni>(); }, "Nominativi", {"Nominativo", "PercorsoCartella"},
                {{"Zeta", "/srv/z/"}, {"Alfa", QVariant()}, {"Beta", "/srv/b/"}}, "DESTINATARIINTERNIA1",
                "Elenco destinatari interni"},
            {[this] { return Apri<frmDescrizioniFrequenti>(); }, "DescrizioniFrequenti", {"DescrizioneOggetto"},
                {{"Zeta"}, {"Alfa"}, {"Beta"}}, "DESCRIZIONIFREQUENTIA1", "Elenco descrizioni frequenti"},
        };
    }
};

TEST_F(StampeElenco, PagesAndExportFollowTheListOrderUnderTheWindowsName)
{
    for (const Caso& caso : Casi()) {
        SCOPED_TRACE(caso.tabella);
        // The table is emptied first so the export holds exactly the three rows inserted below.
        Archivio().execute(QStringLiteral("DELETE * FROM ") + caso.tabella);
        std::vector<int> id;
        for (const QVariantList& riga : caso.righe)
            id.push_back(Inserisci(caso.tabella, caso.colonne, riga));
        lookups::FinestraTabella* finestra = caso.apri();
        // Stampa takes it as a non-const lvalue; the list prints pass 0.
        std::uint8_t scheda = 0;

        const QString pdf = File(QStringLiteral("%1.pdf").arg(caso.tabella));
        {
            // The Uscita records each print request and points the output at the PDF; the braces
            // end it before the file is read back.
            Uscita uscita(qoprint::OutputKind::Pdf, pdf);
            finestra->Stampa(scheda);
            ASSERT_EQ(uscita.richieste.size(), 1u);
            EXPECT_EQ(uscita.richieste[0].documentName, caso.nome);
            EXPECT_TRUE(uscita.richieste[0].exportEnabled);
            EXPECT_EQ(uscita.richieste[0].orientation, qoprint::Orientation::Portrait);
        }
        const QString testo = TestoPdf(pdf);
        EXPECT_TRUE(testo.contains(caso.titolo));
        EXPECT_TRUE(testo.contains("CODICE"));
        // Word boundaries keep a name from matching inside a longer word; the key table holds
        // lowercase names, hence [Aa].
        const qsizetype alfa = testo.indexOf(QRegularExpression("\\b[Aa]lfa\\b"));
        const qsizetype beta = testo.indexOf(QRegularExpression("\\b[Bb]eta\\b"));
        const qsizetype zeta = testo.indexOf(QRegularExpression("\\b[Zz]eta\\b"));
        // Alphabetical order on the page; indexOf gives -1 for a missing word, and alfa >= 0 with
        // the strict chain turns any missing one into a failure.
        EXPECT_TRUE(alfa >= 0 && alfa < beta && beta < zeta) << testo.toStdString();

        const QString csv = File(QStringLiteral("%1.csv").arg(caso.tabella));
        {
            // The same print with the export kind writes the CSV instead of a PDF.
            Uscita uscita(qoprint::OutputKind::Export, csv);
            finestra->Stampa(scheda);
        }
        const QStringList righe = RigheCsv(csv);
        ASSERT_EQ(righe.size(), 4);
        EXPECT_TRUE(righe[0].startsWith("CODICE;"));
        // The expected line of insertion index i: its id, then each value as text, joined by
        // semicolons; a null QVariant gives an empty cell, so the recipient without a folder reads
        // id;Alfa; with a trailing separator.
        const auto riga = [&](std::size_t i) {
            QStringList celle{QString::number(id[i])};
            for (const QVariant& valore : caso.righe[i])
                celle << valore.toString();
            return celle.join(u';');
        };
        // Index 1 is Alfa, 2 Beta, 0 Zeta, so the sorted export lists rows 1, 2, 0.
        EXPECT_EQ(righe.mid(1), (QStringList{riga(1), riga(2), riga(0)}));
        // Closed so the next case opens a window of its own.
        finestra->close();
    }
    // The recipient without a folder exports an empty cell.
    EXPECT_EQ(RigheCsv(File("Nominativi.csv")).value(0), "CODICE;NOMINATIVO;PERCORSO CARTELLA");
}

TEST_F(StampeElenco, AnEmptyTableIsSaidBeforeTheEngineStartsAndARefusedStartPrintsNothing)
{
    auto* finestra = Apri<frmDescrizioniFrequenti>();
    std::uint8_t scheda = 0;
    const QString pdf = File("vuoto.pdf");
    {
        // Records the messages shown while it lives, so the count and the texts can be checked.
        qoSistema::RisposteMessaggio messaggi;
        Uscita uscita(qoprint::OutputKind::Pdf, pdf);
        finestra->Stampa(scheda);
        // The empty table is reported before any print request reaches the output.
        EXPECT_TRUE(uscita.richieste.empty());
        ASSERT_EQ(messaggi.mostrati().size(), 1);
        EXPECT_EQ(messaggi.mostrati()[0].testo, "Nessun elemento da stampare!");
        EXPECT_EQ(messaggi.mostrati()[0].codice, 48);
        EXPECT_EQ(messaggi.mostrati()[0].titolo, "Descrizioni frequenti");
    }
    Inserisci("DescrizioniFrequenti", {"DescrizioneOggetto"}, {"Alfa"});
    {
        qoSistema::RisposteMessaggio messaggi;
        // With the third argument true the request is still recorded, yet no file is written and
        // no message is shown.
        Uscita uscita(qoprint::OutputKind::Pdf, pdf, true);
        finestra->Stampa(scheda);
        EXPECT_EQ(uscita.richieste.size(), 1u);
        EXPECT_TRUE(messaggi.mostrati().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(pdf));
    // The print's temporary table is closed again even though the start was refused.
    EXPECT_FALSE(qoGestioneTabelle::TabellaAperta("TabTabella"));
}

TEST_F(StampeElenco, AStopAfterThreeRowsPrintsThree)
{
    // Ten rows, Voce01 to Voce10; the two-digit padding keeps Voce03 and Voce04 distinct words for
    // the text search.
    for (int i = 1; i <= 10; ++i)
        Inserisci("Classificazioni", {"Descrizione"}, {QStringLiteral("Voce%1").arg(i, 2, 10, QChar(u'0'))});
    auto* finestra = Apri<frmClassificazioni>();
    // A zero-interval timer fires at each turn of the event loop kept running by the print's
    // progress dialog; once the dialog reports 3 the stop is pressed.
    QTimer ferma;
    ferma.setInterval(0);
    QObject::connect(&ferma, &QTimer::timeout, [&] {
        if (auto* avanzamento = finestra->findChild<QProgressDialog*>(); avanzamento && avanzamento->value() >= 3)
            avanzamento->cancel();
    });
    ferma.start();
    const QString pdf = File("fermata.pdf");
    Uscita uscita(qoprint::OutputKind::Pdf, pdf);
    std::uint8_t scheda = 0;
    finestra->Stampa(scheda);
    const QString testo = TestoPdf(pdf);
    EXPECT_TRUE(testo.contains("Voce03"));
    EXPECT_FALSE(testo.contains("Voce04"));
}

TEST_F(StampeElenco, ALongFolderStaysLeftOfTheRule)
{
    QString percorso = QStringLiteral("/srv");
    // From /srv, 12 segments of 19 characters reach 232, still under 240, so a 13th is added for
    // 251 characters; left(250) then cuts the last segment's final letter.
    while (percorso.size() < 240)
        percorso += QStringLiteral("/archivio documenti");
    Inserisci("Nominativi", {"Nominativo", "PercorsoCartella"}, {"Ufficio", percorso.left(250)});
    auto* finestra = Apri<frmDestinatariInterni>();
    const QString pdf = File("percorso.pdf");
    Uscita uscita(qoprint::OutputKind::Pdf, pdf);
    std::uint8_t scheda = 0;
    finestra->Stampa(scheda);
    // true asks for the bbox text, which carries each word's coordinates.
    const QString riquadri = TestoPdf(pdf, true);
    static const QRegularExpression parola(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>[^<]*documenti"));
    int parole = 0;
    for (auto trovata = parola.globalMatch(riquadri); trovata.hasNext(); ++parole)
        EXPECT_LE(trovata.next().captured(1).toDouble(), 200 / 25.4 * 72 + 0.5);
    // At least 10 such words, so a path that is cut short or not printed cannot pass with no words
    // checked.
    EXPECT_GE(parole, 10);
}

TEST_F(StampeElenco, ListRowsAdvanceAsTheDocumentsPrintLinesDo)
{
    for (const char* voce : {"Alfa", "Beta", "Gamma"}) {
        Inserisci("Classificazioni", {"Descrizione"}, {voce});
        // Each word also goes into a Protocollo row's Oggetto, so the documents print carries the
        // same three words.
        Inserisci("Protocollo", {"IDConfigurazione", "IDIndirizzo", "Numero", "Data", "Oggetto"},
            {1, 0, 1, QDate(2024, 2, 1), voce});
    }
    std::uint8_t scheda = 0;
    const QString elenco = File("passo_elenco.pdf");
    {
        Uscita uscita(qoprint::OutputKind::Pdf, elenco);
        Apri<frmClassificazioni>()->Stampa(scheda);
    }
    auto* chiavi = Apri<frmChiaviDiRicerca>();
    // With both boxes unticked and scheda set to 1, the key window's print is the documents one
    // compared below.
    chiavi->findChild<QCheckBox*>("chkSeleziona")->setChecked(false);
    chiavi->findChild<QCheckBox*>("chkMittente")->setChecked(false);
    const QString documenti = File("passo_documenti.pdf");
    {
        Uscita uscita(qoprint::OutputKind::Pdf, documenti);
        scheda = 1;
        chiavi->Stampa(scheda);
    }
    // Top of each word in points, from the first time it is printed; the ASSERT below stops the
    // test if any of the three words is missing.
    const QHash<QString, double> righeElenco = Cime(TestoPdf(elenco, true));
    const QHash<QString, double> righeDocumenti = Cime(TestoPdf(documenti, true));
    for (const QHash<QString, double>* righe : {&righeElenco, &righeDocumenti})
        ASSERT_TRUE(righe->contains("Alfa") && righe->contains("Beta") && righe->contains("Gamma"));
    // The documents print's line step must be positive and even across both gaps; the list print
    // must match it within 0.01 points.
    const double passo = righeDocumenti["Beta"] - righeDocumenti["Alfa"];
    EXPECT_GT(passo, 0);
    EXPECT_DOUBLE_EQ(righeDocumenti["Gamma"] - righeDocumenti["Beta"], passo);
    EXPECT_NEAR(righeElenco["Beta"] - righeElenco["Alfa"], passo, 0.01);
    EXPECT_NEAR(righeElenco["Gamma"] - righeElenco["Beta"], passo, 0.01);
}
