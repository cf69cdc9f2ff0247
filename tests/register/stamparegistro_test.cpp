// The register print run: the page of each orientation, what a row shows in the pages and in the
// export, the header's logo, reserved entries, and a job refused or stopped.
#include "stampa_fixture.h"

#include "core/stringhe.h"
#include "register/stamparegistro.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using registro::LineaRegistro;

namespace {

// A date as the system writes it: the export's "Data" and the page header's date.
QString DataSistema(const QDate& data)
{
    // The expected dates are formatted by the same routine the program uses, so the checks follow
    // the system's date format rather than a fixed one.
    return qoGestioneStringhe::DataBreve(data);
}

} // namespace

class StampaRegistro : public ProvaStampa
{
protected:
    // The text of the PDF printed from the card, with its layout.
    QString TestoPdf(const QString& nome)
    {
        const QString pdf = Stampa(qoprint::OutputKind::Pdf, nome);
        EXPECT_FALSE(pdf.isEmpty());
        // "-layout" keeps the columns of each row on one text line, and "-" sends the text to
        // standard output, which Poppler returns.
        return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }

    // The line of the text that holds `testo`, and the line after it.
    static QStringList Righe(const QString& pagina, const QString& testo)
    {
        // Gives the first line that holds the text and the line after it, both with runs of spaces
        // reduced to one. The list is empty when no line matches. When the match is the last line,
        // the second item is an empty string.
        const QStringList righe = pagina.split(u'\n');
        for (qsizetype i = 0; i < righe.size(); ++i)
            if (righe[i].contains(testo))
                return {righe[i].simplified(), righe.value(i + 1).simplified()};
        return {};
    }

    // Keys linked to the entry, in this order.
    static void Chiavi(int idProtocollo, const QStringList& chiavi)
    {
        // Each key gets its own row in Chiavi and a link row to the entry, inserted in list order.
        // The expected "Fatture,Varie" below relies on that order.
        for (const QString& chiave : chiavi) {
            const int id = Riga("Chiavi", {"Descrizione"}, {chiave});
            Riga("ChiaviLink", {"IDChiave", "IDProtocollo"}, {id, idProtocollo});
        }
    }
};

TEST_F(StampaRegistro, EachOrientationHasItsFrameColumnLinesAndTitles)
{
    const struct
    {
        bool orizzontale;
        int orientamento;
        double fondo, destra;
        std::vector<double> colonne;
        const char* titoli;
        const char* pagina;
    } casi[] = {
        {false, 1, 270, 204, {38, 54, 60, 109, 198}, "Numero Data E/U Mittente / Destinatario Oggetto Ris", "595 x 842 pts (A4)"},
        {true, 2, 185, 280, {38, 54, 60, 109, 198, 204, 230},
         "Numero Data E/U Mittente / Destinatario Oggetto Ris Categoria Note", "842 x 595 pts (A4)"},
    };
    Registra({1});
    frmStampaProtocollo& f = ApriStampa();
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.orizzontale);
        const registro::GeometriaRegistro geometria = registro::Geometria(caso.orizzontale);
        EXPECT_EQ(geometria.orientamento, caso.orientamento);
        // Portrait ends lower and less far right than landscape: bottom 270 and right 204, against
        // 185 and 280.
        EXPECT_EQ(geometria.nLimiteInferiore, caso.fondo);
        EXPECT_EQ(geometria.nLimiteDestro, caso.destra);
        // The expected lines are a frame from (10,20) to the right and bottom limits, a header
        // rule across at 26, and one line down at each column x from 20 to the bottom. Landscape
        // adds columns at 204 and 230 for Categoria and Note.
        std::vector<LineaRegistro> linee{{10, 20, caso.destra, caso.fondo, true}, {10, 26, caso.destra, 26, false}};
        for (const double x : caso.colonne)
            linee.push_back({x, 20, x, caso.fondo, false});
        EXPECT_EQ(geometria.linee, linee);

        // The landscape box chooses the orientation of the print.
        f.chkNote->setChecked(caso.orizzontale);
        // Emptying the recorded requests lets the check below count exactly the one made by this
        // print.
        richieste.clear();
        const QString pdf = Stampa(qoprint::OutputKind::Pdf, QStringLiteral("pagina.pdf"));
        ASSERT_EQ(richieste.size(), 1u);
        EXPECT_EQ(richieste[0].title, "Protocollo");
        // The document name ends with the archive code that the fixture sets, "PRV".
        EXPECT_EQ(richieste[0].documentName, "STAMPAPROTOCOLLOPRV");
        EXPECT_TRUE(richieste[0].exportEnabled);
        const QString info = Poppler("pdfinfo", {pdf});
        // pdfinfo reports the page size in points: 595 by 842 for portrait A4, swapped for
        // landscape.
        EXPECT_TRUE(info.contains(QLatin1String(caso.pagina))) << info.toStdString();
        const QString testo = Poppler("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(testo.simplified().contains(QLatin1String(caso.titoli))) << testo.toStdString();
        EXPECT_EQ(testo.contains("Categoria"), caso.orizzontale);
        EXPECT_TRUE(testo.contains("PRV - Archivio di prova"));
        EXPECT_TRUE(testo.contains(DataSistema(QDate::currentDate())));
    }
}

// The number prints as prefix, number, "-" with the duplicate mark, then suffix: "A/" + 125 + "-B"
// + "/24" gives "A/125-B/24". The pages show the date with a two-digit year.
TEST_F(StampaRegistro, ARowShowsTheNumberAsReadTheShortDateAndTheReservedMark)
{
    db().execute("UPDATE Configurazione SET Prefisso1 = 'A/', Suffisso1 = '/24'");
    const int rossi = Riga("Indirizzi", {"DescrizioneUtente"}, {"Rossi"});
    const int fatture = Riga("Classificazioni", {"Descrizione"}, {"Fatture"});
    Chiavi(Registra({125, QDate(2024, 3, 5), "B", true, rossi, fatture, "Offerta", "Da rivedere", true}), {"Urgente"});
    // Classification 999 has no row, so this entry's category stays empty in both print and
    // export.
    Registra({126, QDate(2024, 3, 6), {}, false, 0, 999, "Senza nulla"});
    frmStampaProtocollo& f = ApriStampa();

    const QString verticale = TestoPdf("verticale.pdf");
    EXPECT_TRUE(QRegularExpression("A/125-B/24\\s+05/03/24\\s+E\\s+Rossi\\s+Offerta\\s+X")
                    .match(Righe(verticale, "Offerta").value(0))
                    .hasMatch())
        << verticale.toStdString();
    // The row ends right after the object, with no reserved mark, because this entry is not
    // reserved.
    EXPECT_TRUE(QRegularExpression("A/126/24\\s+06/03/24\\s+U\\s+Senza nulla$").match(Righe(verticale, "Senza").value(0)).hasMatch());
    // The portrait export already has all eight columns and fills the notes, but leaves the
    // category empty. The landscape export below fills it.
    EXPECT_EQ(Esportazione(), (QList<QStringList>{{"A/125-B/24", DataSistema({2024, 3, 5}), "E", "Rossi", "Offerta", "X", "", "Da rivedere"},
                                                  {"A/126/24", DataSistema({2024, 3, 6}), "U", "", "Senza nulla", "", "", ""}}));

    // Landscape adds the classification (none for one that is missing) and the notes with the keys.
    f.chkNote->setChecked(true);
    const QStringList orizzontale = Righe(TestoPdf("orizzontale.pdf"), "Offerta");
    EXPECT_TRUE(orizzontale.value(0).endsWith("X Fatture Da rivedere")) << orizzontale.value(0).toStdString();
    EXPECT_TRUE(orizzontale.value(1).endsWith("Chiavi: Urgente")) << orizzontale.value(1).toStdString();
    EXPECT_EQ(Esportazione(), (QList<QStringList>{{"A/125-B/24", DataSistema({2024, 3, 5}), "E", "Rossi", "Offerta", "X", "Fatture", "Da rivedere"},
                                                  {"A/126/24", DataSistema({2024, 3, 6}), "U", "", "Senza nulla", "", "", ""}}));
}

TEST_F(StampaRegistro, TheNotesCellOfTheLandscapePrintJoinsNotesAndKeys)
{
    const struct
    {
        const char* oggetto;
        const char* note;
        QStringList chiavi;
        QStringList cella; // the end of the row's line and of the line after it
    } casi[] = {
        {"Primo", "Nota uno", {"Fatture", "Varie"}, {"Nota uno", "Chiavi: Fatture,Varie"}},
        {"Secondo", "", {"Contratti"}, {"Chiavi: Contratti", ""}},
        {"Terzo", "Nota tre", {}, {"Nota tre", ""}},
        {"Quarto", "", {}, {"Quarto", ""}},
    };
    long numero = 0;
    for (const auto& caso : casi)
        Chiavi(Registra({++numero, QDate(2024, 3, 5), {}, true, 0, 0, caso.oggetto, caso.note}), caso.chiavi);
    frmStampaProtocollo& f = ApriStampa();
    f.chkNote->setChecked(true);
    const QString testo = TestoPdf("note.pdf");
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.oggetto);
        // Each case's row is found by its object, which is unique among the four entries.
        const QStringList righe = Righe(testo, QString::fromLatin1(caso.oggetto));
        EXPECT_TRUE(righe.value(0).endsWith(caso.cella[0])) << righe.value(0).toStdString();
        // The next row, or the page's end, follows a row without a second line.
        EXPECT_TRUE(caso.cella[1].isEmpty() ? !righe.value(1).contains("Chiavi") : righe.value(1).endsWith(caso.cella[1]))
            << righe.value(1).toStdString();
    }
}

TEST_F(StampaRegistro, TheHeaderShowsTheArchiveLogoElseTheProgramOnesOnlyWhenAsked)
{
    // Two pictures of different sizes, 20 by 10 for the archive and 30 by 30 for the program
    // folder. pdfimages then shows which one was drawn.
    const QString archivio = qoSistema::Percorso(5) + "LOGO.IMG";
    const QString programma = m_programma + "LOGO.IMG";
    const struct
    {
        const char* nome;
        bool impostazione;
        bool logoArchivio, logoProgramma;
        const char* dimensioni; // of the picture drawn, "" none
    } casi[] = {
        {"both", true, true, true, "20 10"},
        {"program folder only", true, false, true, "30 30"},
        {"neither", true, false, false, ""},
        {"setting off", false, true, true, ""},
    };
    Registra({1});
    ApriStampa();
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Both files are removed before each case, so a picture saved by an earlier case cannot be
        // drawn in this one.
        QFile::remove(archivio);
        QFile::remove(programma);
        if (caso.logoArchivio) {
            ASSERT_TRUE(QImage(20, 10, QImage::Format_RGB32).save(archivio, "PNG"));
        }
        if (caso.logoProgramma) {
            ASSERT_TRUE(QImage(30, 30, QImage::Format_RGB32).save(programma, "PNG"));
        }
        mDittaInLinea::ImpostaDatoGlobale("StampaLogo", caso.impostazione);
        const QString pdf = Stampa(qoprint::OutputKind::Pdf, "logo.pdf");
        QStringList immagini;
        // Matches the rows of "pdfimages -list" and takes each image's width and height.
        static const QRegularExpression riga("^\\s*\\d+\\s+\\d+\\s+image\\s+(\\d+)\\s+(\\d+)");
        for (const QString& linea : Poppler("pdfimages", {"-list", pdf}).split(u'\n'))
            if (const auto trovata = riga.match(linea); trovata.hasMatch())
                immagini << trovata.captured(1) + u' ' + trovata.captured(2);
        // At most one picture is expected. When both exist, the archive's wins, and with the
        // setting off, none is drawn.
        EXPECT_EQ(immagini, QString::fromLatin1(caso.dimensioni).isEmpty() ? QStringList() : QStringList{caso.dimensioni});
    }
}

TEST_F(StampaRegistro, AReservedEntryNeedsThePasswordAskedOnceForTheWholePrint)
{
    // Entries 1 and 2 are reserved and dated 5 March; only entry 1 has a category, notes and a
    // key. Entry 3, on 6 March, is not reserved.
    Chiavi(Registra({1, QDate(2024, 3, 5), {}, true, 0, Riga("Classificazioni", {"Descrizione"}, {"Fatture"}),
                     "Segreto", "Nota segreta", true}),
           {"Urgente"});
    Registra({2, QDate(2024, 3, 5), {}, true, 0, 0, "Pubblico", "", true});
    Registra({3, QDate(2024, 3, 6), {}, true, 0, 0, "Aperto"});
    const struct
    {
        const char* nome;
        const char* password;
        bool giusta;
        const char* dataAl; // the selection; empty: every entry
        int richieste;
        bool nascosti;
    } casi[] = {
        {"right password", "segreta", true, "", 1, false},
        {"wrong password", "segreta", false, "", 1, true},
        {"no reserved entry chosen", "segreta", false, "06/03/2024", 0, false},
        {"archive without password", "", false, "", 0, false},
    };
    int chiesta = 0;
    bool giusta = false;
    // Replaces the password prompt with a counter that sets "DocRiservati" to one of two values,
    // as the case's `giusta` chooses, standing for the answer given.
    frmProtocollo::ChiediPasswordRiservati = [&](QWidget*) {
        ++chiesta;
        mDittaInLinea::ImpostaDatoGlobale("DocRiservati", giusta ? 4 : 3);
    };
    frmStampaProtocollo& f = ApriStampa();
    f.chkNote->setChecked(true);
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        mDittaInLinea::ImpostaDatoGlobale("PasswordRiservati", QString::fromLatin1(caso.password));
        giusta = caso.giusta;
        f.chkData->setChecked(true);
        // A non-empty value becomes the start date, which chooses only entry 3. No reserved entry
        // is then chosen, and the prompt is expected not to be called.
        f.txtDataDal->setText(*caso.dataAl ? caso.dataAl : "");
        chiesta = 0;
        const QList<QStringList> righe = Esportazione();
        // Two reserved entries are chosen, yet the prompt is counted at most once for the whole
        // print.
        EXPECT_EQ(chiesta, caso.richieste);
        if (*caso.dataAl) {
            EXPECT_EQ(righe.value(0).value(4), "Aperto");
            continue;
        }
        // When hidden, a reserved entry keeps its number, date, direction and mark. Its object
        // becomes "Documento riservato", and its correspondent, category and notes are blank.
        const QStringList attesa = caso.nascosti
                                       ? QStringList{"1", DataSistema({2024, 3, 5}), "E", "", "Documento riservato", "X", "", ""}
                                       : QStringList{"1", DataSistema({2024, 3, 5}), "E", "", "Segreto", "X", "Fatture", "Nota segreta"};
        EXPECT_EQ(righe.value(0), attesa);
        EXPECT_EQ(righe.value(1).value(4), caso.nascosti ? "Documento riservato" : "Pubblico");

        // The PDF print is a new print, so the counter is reset and the prompt is expected again,
        // once.
        chiesta = 0;
        // "05/03/24" first matches entry 1's row, since entries print ordered by date and then
        // number.
        const QStringList pagina = Righe(TestoPdf("riservati.pdf"), "05/03/24");
        EXPECT_EQ(chiesta, caso.richieste);
        EXPECT_EQ(pagina.value(0).contains("Documento riservato"), caso.nascosti) << pagina.value(0).toStdString();
        EXPECT_EQ(pagina.value(0).contains("Fatture"), !caso.nascosti);
        EXPECT_EQ(pagina.value(1).contains("Chiavi"), !caso.nascosti);
    }
}

TEST_F(StampaRegistro, ARefusedJobPrintsNothingAndAStoppedOneKeepsTheRowsSoFar)
{
    for (long numero = 1; numero <= 6; ++numero)
        Registra({numero});
    frmStampaProtocollo& f = ApriStampa();

    // With no choice set, the output chooser answers without one, as a refused job does.
    uscita.reset();
    f.qoExplorerBar1->ButtonOK()->click();
    // The chooser is asked once, and afterwards the configuration table is closed and no message
    // is shown.
    EXPECT_EQ(richieste.size(), 1u);
    EXPECT_FALSE(qoGestioneTabelle::TabellaAperta("TabConf"));
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    // The user stops the job once the third entry is under way.
    QTimer annulla;
    // A zero-interval timer fires on each pass of the event loop while the print runs. It presses
    // the progress dialog's button once the dialog's value reaches 3.
    QObject::connect(&annulla, &QTimer::timeout, [&] {
        // The dialog may not exist yet when the timer fires, hence the null check.
        auto* avanzamento = f.findChild<QProgressDialog*>();
        if (avanzamento && avanzamento->value() >= 3)
            avanzamento->findChild<QPushButton*>()->click();
    });
    annulla.start(0);
    // Esportazione sets a file output again. The stopped job still writes the rows done so far, 1
    // to 3, with no message.
    EXPECT_EQ(NumeriStampati(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}
