// The documents-by-correspondent print of the search-key window over a small register: its date and
// correspondent conditions, the printed cells, the reserved entries and the column layout.
#include "prova_tabelle.h"

#include "lookups/frmchiavidiricerca.h"
#include "lookups/stampadocumenti.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>

// Builds a register of two correspondents and six entries and opens the search-key window. It
// replaces the reserved-documents password prompt with one that counts its calls and sets
// DocRiservati to 4 or 3, depending on passwordGiusta.
class StampaDocumenti : public ProvaTabelle
{
protected:
    void SetUp() override
    {
        ProvaTabelle::SetUp();
        // Inserisci returns Max(ID) after each insert, so these IDs are the ones the entries below
        // point to.
        rossi = Inserisci("Indirizzi", {"DescrizioneUtente"}, {"Rossi"});
        bianchi = Inserisci("Indirizzi", {"DescrizioneUtente"}, {"Bianchi"});
        // The data has two entries numbered 2, the second with duplicate letter "B", and two
        // entries on 10/02. Entry 4 points at address 999, which no row has. Entry 5 is the only
        // reserved one and the only one in March.
        const struct
        {
            int numero;
            const char* duplicato;
            const char* data;
            int indirizzo;
            const char* oggetto;
            const char* note;
            bool riservato;
        } voci[] = {{1, "", "2024-02-01", rossi, "Offerta", "", false},
            {2, "", "2024-02-05", bianchi, "Fattura", "", false}, {2, "B", "2024-02-05", bianchi, "Duplicata", "", false},
            {3, "", "2024-02-10", rossi, "Contratto", "", false}, {4, "", "2024-02-10", 999, "Orfano", "", false},
            {5, "", "2024-03-01", bianchi, "Segreto", "nota riservata", true}};
        for (const auto& voce : voci)
            Inserisci("Protocollo",
                {"IDConfigurazione", "IDIndirizzo", "IDClassificazione", "Numero", "Duplicato", "Data", "Oggetto",
                    "Estensione", "Note", "Operatore", "Riservato"},
                {1, voce.indirizzo, 0, voce.numero, voce.duplicato, QDate::fromString(voce.data, Qt::ISODate),
                    voce.oggetto, "pdf", voce.note, "MARIO", voce.riservato});
        finestra = Apri<frmChiaviDiRicerca>();
        // Keeps the program's prompt so that TearDown can put it back before the base fixture
        // closes the windows and the archive.
        precedente = lookups::ImpostaRichiestaPassword([this](QWidget*) {
            ++richieste;
            mDittaInLinea::ImpostaDatoGlobale("DocRiservati", passwordGiusta ? 4 : 3);
        });
    }
    void TearDown() override
    {
        lookups::ImpostaRichiestaPassword(precedente);
        ProvaTabelle::TearDown();
    }

    // Fills the print card and prints it to a PDF; the PDF's text, empty when none was written.
    QString Stampa(bool seleziona, const QString& dal, const QString& al, bool mittente, const QString& codice,
        bool riquadri = false)
    {
        // The card's controls are found by object name; these set the date range, the
        // correspondent tick and the code for one print.
        finestra->findChild<QCheckBox*>("chkSeleziona")->setChecked(seleziona);
        finestra->findChild<QLineEdit*>("txtDallaData")->setText(dal);
        finestra->findChild<QLineEdit*>("txtAllaData")->setText(al);
        finestra->findChild<QCheckBox*>("chkMittente")->setChecked(mittente);
        finestra->findChild<QLineEdit*>("txtMittente")->setText(codice);
        // A fresh file name for each print, so QFile::exists at the end tells whether this print
        // wrote anything and does not see a file from an earlier one.
        const QString pdf = File(QStringLiteral("documenti%1.pdf").arg(++stampe));
        // The output chooser is replaced only while this object lives, which is the span of this
        // one print, and every request it receives is recorded.
        Uscita uscita(qoprint::OutputKind::Pdf, pdf);
        std::uint8_t scheda = 1;
        finestra->Stampa(scheda);
        // The temporary list table must be closed after every print, including one that ends with
        // a message.
        EXPECT_FALSE(qoGestioneTabelle::TabellaAperta("TabElenco"));
        // Prints stopped by a message never reach the chooser, so the landscape orientation is
        // checked only when a request was made.
        if (!uscita.richieste.empty()) {
            EXPECT_EQ(uscita.richieste[0].orientation, qoprint::Orientation::Landscape);
        }
        return QFile::exists(pdf) ? TestoPdf(pdf, riquadri) : QString();
    }

    // The subjects of the printed lines, in their order.
    static QStringList Oggetti(const QString& testo)
    {
        // Matches only the known subjects, in the order they appear, so a list of them reads the
        // printed lines from top to bottom. "Documento riservato" appears in place of a hidden
        // subject.
        static const QRegularExpression oggetto(
            QStringLiteral("\\b(Offerta|Fattura|Duplicata|Contratto|Orfano|Segreto|Documento riservato)\\b"));
        QStringList trovati;
        for (auto trovato = oggetto.globalMatch(testo); trovato.hasNext();)
            trovati << trovato.next().captured(1);
        return trovati;
    }

    // The printed line that holds `testo`.
    static QString Riga(const QString& pagina, const QString& testo)
    {
        // Returns the first line that contains the text, trimmed, or an empty string when no line
        // does.
        for (const QString& riga : pagina.split(u'\n'))
            if (riga.contains(testo))
                return riga.trimmed();
        return {};
    }

    int rossi = 0, bianchi = 0;
    frmChiaviDiRicerca* finestra = nullptr;
    lookups::RichiestaPassword precedente;
    int richieste = 0;
    bool passwordGiusta = false;
    int stampe = 0;
};

// seleziona ticks the date range and codiceRossi puts Rossi's ID in the code box. Both bounds are
// inclusive: "from 05/02" keeps the entries of 05/02. Dates are ignored while the range is
// unticked, and the code is ignored while the correspondent is unticked or the box is empty. A
// reversed range or a range with no entries shows one message and prints nothing.
TEST_F(StampaDocumenti, DatesAndCorrespondentChooseTheEntries)
{
    const QString tutti = QStringLiteral("Offerta Contratto Fattura Duplicata Segreto Orfano");
    const struct
    {
        const char* nome;
        bool seleziona;
        const char* dal;
        const char* al;
        bool mittente;
        bool codiceRossi;
        QString attesi; // empty: a message instead
        const char* messaggio;
    } casi[] = {
        {"no dates", true, "", "", false, false, tutti, ""},
        {"from only", true, "05/02/2024", "", false, false, "Contratto Fattura Duplicata Segreto Orfano", ""},
        {"same day", true, "10/02/2024", "10/02/2024", false, false, "Contratto Orfano", ""},
        {"to before from", true, "10/02/2024", "05/02/2024", false, false, "", "Intervallo date errato!"},
        {"to only", true, "", "05/02/2024", false, false, "Offerta Fattura Duplicata", ""},
        {"range unticked", false, "10/02/2024", "10/02/2024", false, false, tutti, ""},
        {"code ticked empty", false, "", "", true, false, tutti, ""},
        {"code unticked", false, "", "", false, true, tutti, ""},
        {"dates and code", true, "01/02/2024", "10/02/2024", true, true, "Offerta Contratto", ""},
        {"no match", true, "01/01/2020", "02/01/2020", false, false, "", "Nessun documento in elenco!"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Collects the messages shown while this case runs, so each case checks only its own.
        qoSistema::RisposteMessaggio messaggi;
        const QString testo = Stampa(caso.seleziona, caso.dal, caso.al, caso.mittente,
            caso.codiceRossi ? QString::number(rossi) : QString());
        EXPECT_EQ(Oggetti(testo).join(u' '), caso.attesi);
        if (caso.attesi.isEmpty()) {
            ASSERT_EQ(messaggi.mostrati().size(), 1);
            EXPECT_EQ(messaggi.mostrati()[0].testo, caso.messaggio);
            EXPECT_EQ(messaggi.mostrati()[0].codice, 48);
            EXPECT_EQ(messaggi.mostrati()[0].titolo, "Chiavi di ricerca");
        } else {
            EXPECT_TRUE(messaggi.mostrati().isEmpty());
        }
    }
}

TEST_F(StampaDocumenti, EachLineShowsNameDateBareNumberAndTheRest)
{
    // With no filters every entry is printed. The duplicate prints its bare number 2 without the
    // letter "B", and the date comes out as dd/mm/yy.
    const QString testo = Stampa(false, "", "", false, "");
    EXPECT_TRUE(testo.contains("Elenco documenti"));
    EXPECT_TRUE(testo.contains("NOMINATIVO"));
    const QString duplicata = Riga(testo, "Duplicata");
    EXPECT_TRUE(duplicata.startsWith("Bianchi")) << duplicata.toStdString();
    EXPECT_TRUE(duplicata.contains(QRegularExpression("05/02/24\\s+2\\s+Duplicata\\s+pdf\\s+MARIO"))) << duplicata.toStdString();
    // The address of the entry no longer exists: no name.
    EXPECT_TRUE(Riga(testo, "Orfano").startsWith("10/02/24")) << Riga(testo, "Orfano").toStdString();
    // Without a reserved-documents password nothing is asked and nothing is hidden.
    EXPECT_EQ(richieste, 0);
    EXPECT_TRUE(Riga(testo, "Segreto").contains("nota riservata"));
}

// Once a reserved-documents password is set, each print that holds the reserved entry asks once. A
// wrong answer replaces its subject and note with "Documento riservato" but keeps the
// correspondent's name.
TEST_F(StampaDocumenti, AReservedEntryPrintsInFullOnlyWithThePassword)
{
    mDittaInLinea::ImpostaDatoGlobale("PasswordRiservati", "segreta");
    QString testo = Stampa(false, "", "", false, "");
    EXPECT_EQ(richieste, 1);
    EXPECT_FALSE(testo.contains("Segreto"));
    EXPECT_FALSE(testo.contains("nota riservata"));
    EXPECT_TRUE(Riga(testo, "Documento riservato").startsWith("Bianchi"));

    passwordGiusta = true;
    testo = Stampa(false, "", "", false, "");
    EXPECT_EQ(richieste, 2);
    EXPECT_TRUE(Riga(testo, "Segreto").contains("nota riservata"));

    // Entries without a reserved one ask nothing.
    Stampa(true, "01/02/2024", "10/02/2024", false, "");
    // The range 01/02–10/02 leaves out entry 5, dated 01/03, so no reserved entry is printed and
    // the count stays 2.
    EXPECT_EQ(richieste, 2);
}

// Every note is made too long for its column. The single day 01/02 prints only the Offerta line,
// and the rightmost edge of any note word must lie left of where "MARIO" starts.
TEST_F(StampaDocumenti, NotesEndBeforeTheOperatorColumn)
{
    Archivio().execute("UPDATE Protocollo SET Note = 'annotazione molto lunga che riempie tutta la colonna delle note "
                       "fino al suo margine destro e oltre'");
    const QString riquadri = Stampa(true, "01/02/2024", "01/02/2024", false, "", true);
    // Reads the words of pdftotext's -bbox output: each word's xMin and xMax attributes and its
    // text.
    static const QRegularExpression parola(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>([^<]*)<"));
    // The starting values are moved by any matching word; fineNote staying 0 would mean no note
    // word was found at all.
    double fineNote = 0, inizioOperatore = 1e9;
    const QStringList note = QStringLiteral("annotazione molto lunga che riempie tutta la colonna delle note fino al "
                                            "suo margine destro e oltre").split(u' ');
    for (auto trovata = parola.globalMatch(riquadri); trovata.hasNext();) {
        const auto voce = trovata.next();
        if (voce.captured(3) == "MARIO")
            inizioOperatore = std::min(inizioOperatore, voce.captured(1).toDouble());
        else if (note.contains(voce.captured(3)))
            fineNote = std::max(fineNote, voce.captured(2).toDouble());
    }
    EXPECT_GT(fineNote, 0);
    EXPECT_LT(fineNote, inizioOperatore);
}

// CondizioneDate gives an empty string when unticked or when both dates are empty, and nullopt
// when the range is reversed, which is the case behind "Intervallo date errato!". The expected
// strings keep the exact formats and trailing blanks. CondizioneNominativo starts with WHERE or
// AND according to whether the condition passed in is empty, and gives nothing when unticked or
// for ID 0.
TEST(StampaDocumentiCondizioni, DateAndCorrespondentConditions)
{
    const QDate dal(2024, 2, 1), al(2024, 2, 5);
    EXPECT_EQ(lookups::CondizioneDate(false, dal, al), QString());
    EXPECT_EQ(lookups::CondizioneDate(true, {}, {}), QString());
    EXPECT_EQ(lookups::CondizioneDate(true, dal, al),
        " WHERE Data >= DateValue('01/02/2024') AND Data <= DateValue('05 feb 2024')   ");
    EXPECT_EQ(lookups::CondizioneDate(true, dal, {}), " WHERE Data >= DateValue('01/02/2024')  ");
    EXPECT_EQ(lookups::CondizioneDate(true, {}, al), " WHERE Data <= DateValue('05 feb 2024')");
    EXPECT_EQ(lookups::CondizioneDate(true, al, dal), std::nullopt);
    EXPECT_EQ(lookups::CondizioneNominativo(true, 12, ""), " WHERE IDIndirizzo = 12");
    EXPECT_EQ(lookups::CondizioneNominativo(true, 12, " WHERE Data"), " AND IDIndirizzo = 12");
    EXPECT_EQ(lookups::CondizioneNominativo(false, 12, ""), "");
    EXPECT_EQ(lookups::CondizioneNominativo(true, 0, ""), "");
}
