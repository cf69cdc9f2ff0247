// The numbering-sequence check: the report of a walk over the register in order of date and number,
// on screen and on paper.
#include "tests/shell/prova_archivio.h"

#include "core/tabelle.h"
#include "shell/frmverificasequenza.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// Fixture for the sequence-check window. SetUp builds the base fixture before the window is made
// and opened. TearDown closes the window before the base is torn down, in the reverse order.
class VerificaSequenza : public ProvaArchivio
{
protected:
    void SetUp() override
    {
        ProvaArchivio::SetUp();
        m_finestra = new frmVerificaSequenza;
        Apri(*m_finestra);
    }
    void TearDown() override
    {
        // m_finestra is a QPointer, so it is null here if the window was destroyed during the
        // test.
        Chiudi(m_finestra);
        ProvaArchivio::TearDown();
    }

    // Entries as (number, day of January 2026).
    static void Registra(std::initializer_list<std::pair<int, int>> voci)
    {
        // Each pair becomes one row, inserted with its own statement. For example {3, 2} stores
        // number 3 dated 2 January 2026.
        for (const auto& [numero, giorno] : voci)
            Esegui(QStringLiteral("INSERT INTO Protocollo (Data, Numero) VALUES (?, ?)"),
                {QDate(2026, 1, giorno), numero});
    }

    QStringList Righe() const
    {
        // A text ending in a newline splits into a last empty element, and only that one is
        // dropped. "PROMPT\n\n" gives {"PROMPT", "", ""} and then {"PROMPT", ""}.
        QStringList righe = m_finestra->rtfInfo->toPlainText().split(u'\n');
        if (!righe.isEmpty() && righe.last().isEmpty())
            righe.removeLast();
        return righe;
    }

    // A QPointer, so a window destroyed while a test runs reads as null instead of dangling.
    QPointer<frmVerificaSequenza> m_finestra;
};

// One parameter: the rows to register and the report lines expected after the three fixed opening
// lines.
struct Caso
{
    const char* nome;
    std::vector<std::pair<int, int>> voci; // (number, day)
    QStringList report;                   // the lines after the preparation line and the empty lines
};

// gtest prints a parameter through PrintTo; printing the name alone keeps failure messages from
// dumping the row vectors.
void PrintTo(const Caso& caso, std::ostream* out)
{
    *out << caso.nome;
}

class SequenzeRegistro : public VerificaSequenza, public ::testing::WithParamInterface<Caso>
{};

TEST_P(SequenzeRegistro, ReportListsFirstBreaksLastAndVerdict)
{
    for (const auto& [numero, giorno] : GetParam().voci)
        Registra({{numero, giorno}});
    // risposte collects the messages shown while it lives, and a sound run shows none.
    qoSistema::RisposteMessaggio risposte;
    m_finestra->qoExplorerBar1->Conferma();

    // Every report starts with the preparation line and two empty lines, so the expected list is
    // those three plus the case's own lines.
    const QStringList attese = QStringList{QStringLiteral("Preparazione Verifica Sequenza Protocolli in corso..."),
                                   QString(), QString()}
        + GetParam().report;
    EXPECT_EQ(Righe(), attese);
    EXPECT_TRUE(risposte.mostrati().isEmpty());
    // The recordset the walk reads must be closed again once the report is written.
    EXPECT_FALSE(qoGestioneTabelle::TabellaAperta(QStringLiteral("rsSequenza")));
}


// 57 numbers on 2 January, then number 1 on 20 January. After 57 the expected value is 58, so the
// restart at 1 is reported as a break.
std::vector<std::pair<int, int>> CinquantasetteEPoiUno()
{
    std::vector<std::pair<int, int>> voci;
    for (int numero = 1; numero <= 57; ++numero)
        voci.emplace_back(numero, 2);
    voci.emplace_back(1, 20);
    return voci;
}

// Rows are walked by date, then number, and each number should be the previous plus one. An equal
// number passes unreported; any other is an error that gives the expected value and restarts from
// the number found. In "salto e ritorno", 1, 2, 2, 3 pass. 5 expects 4 and restarts at 5, 6
// passes, then 4 of 2 January expects 7. The "no anomaly" verdict appears only when nothing broke.
INSTANTIATE_TEST_SUITE_P(VerificaSequenza, SequenzeRegistro,
    ::testing::Values(
        Caso{"nessuno", {}, {"NESSUN PROTOCOLLO PRESENTE!"}},
        Caso{"uno", {{7, 3}},
            {"PRIMO PROTOCOLLO: NR. 7 DEL 03/01/2026", "ULTIMO PROTOCOLLO: NR. 7 DEL 03/01/2026",
                "NESSUNA ANOMALIA RISCONTRATA!"}},
        Caso{"duplicati", {{1, 1}, {2, 1}, {2, 1}, {2, 1}, {3, 2}},
            {"PRIMO PROTOCOLLO: NR. 1 DEL 01/01/2026", "ULTIMO PROTOCOLLO: NR. 3 DEL 02/01/2026",
                "NESSUNA ANOMALIA RISCONTRATA!"}},
        Caso{"salto", {{1, 1}, {2, 1}, {4, 5}},
            {"PRIMO PROTOCOLLO: NR. 1 DEL 01/01/2026",
                "Errore di sequenza sul Protocollo: nr. 4 del 05/01/2026; Valore atteso: 3", "RICOMINCIO DAL NR. 4",
                "ULTIMO PROTOCOLLO: NR. 4 DEL 05/01/2026"}},
        Caso{"salto e ritorno", {{1, 1}, {2, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 1}, {4, 2}},
            {"PRIMO PROTOCOLLO: NR. 1 DEL 01/01/2026",
                "Errore di sequenza sul Protocollo: nr. 5 del 01/01/2026; Valore atteso: 4", "RICOMINCIO DAL NR. 5",
                "Errore di sequenza sul Protocollo: nr. 4 del 02/01/2026; Valore atteso: 7", "RICOMINCIO DAL NR. 4",
                "ULTIMO PROTOCOLLO: NR. 4 DEL 02/01/2026"}},
        Caso{"ripartenza", CinquantasetteEPoiUno(),
            {"PRIMO PROTOCOLLO: NR. 1 DEL 02/01/2026",
                "Errore di sequenza sul Protocollo: nr. 1 del 20/01/2026; Valore atteso: 58", "RICOMINCIO DAL NR. 1",
                "ULTIMO PROTOCOLLO: NR. 1 DEL 20/01/2026"}}));

// Before OK the window shows only the prompt and an empty line. After a run, a non-empty block
// whose text equals its upper case counts as a heading and must start in navy (0, 0, 128); any
// other block must start in black. Only the first fragment of each block is checked.
TEST_F(VerificaSequenza, OpensWithThePromptAndHeadingsAreDarkBlue)
{
    EXPECT_EQ(Righe(), (QStringList{"PREMERE OK PER INIZIARE LA VERIFICA...", ""}));
    Registra({{1, 1}, {3, 2}});
    m_finestra->qoExplorerBar1->Conferma();
    for (QTextBlock blocco = m_finestra->rtfInfo->document()->begin(); blocco.isValid(); blocco = blocco.next()) {
        if (blocco.text().isEmpty())
            continue;
        SCOPED_TRACE(blocco.text().toStdString());
        const bool titolo = blocco.text() == blocco.text().toUpper();
        const QColor colore = blocco.begin().fragment().charFormat().foreground().color();
        EXPECT_EQ(colore, titolo ? QColor(0, 0, 128) : QColor(Qt::black));
    }
}

// The expected report lists the row with NULL number and date first, as number 0 with an empty
// date. Number 1 then follows 0 + 1 with no break. mid(3) skips the preparation line and the two
// empty lines.
TEST_F(VerificaSequenza, NullNumberAndDateCountAsZeroAndEmpty)
{
    Esegui(QStringLiteral("INSERT INTO Protocollo (Data, Numero) VALUES (NULL, NULL)"));
    Registra({{1, 1}});
    m_finestra->qoExplorerBar1->Conferma();
    EXPECT_EQ(Righe().mid(3), (QStringList{"PRIMO PROTOCOLLO: NR. 0 DEL ", "ULTIMO PROTOCOLLO: NR. 1 DEL 01/01/2026",
                                  "NESSUNA ANOMALIA RISCONTRATA!"}));
}

// With the database closed the read fails. Exactly one message must appear, and the report must
// not claim the register is empty.
TEST_F(VerificaSequenza, UnreadableRegisterIsReportedNotCalledEmpty)
{
    qoGestioneTabelle::ChiudiDatabase(QStringLiteral("dbProtocollo"));
    qoSistema::RisposteMessaggio risposte;
    m_finestra->qoExplorerBar1->Conferma();
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().front().testo, "Impossibile leggere i protocolli dell'archivio in linea.");
    EXPECT_EQ(risposte.mostrati().front().codice, 16);
    EXPECT_FALSE(m_finestra->rtfInfo->toPlainText().contains(QStringLiteral("NESSUN PROTOCOLLO")));
}

// Sixty odd numbers 1, 3, …, 119 make every row after the first a break, so the report spans
// pages. For 119 the previous row is 117, hence "Valore atteso: 118". The title and the office
// line must appear once per page.
TEST_F(VerificaSequenza, PrintedRunHasTheHeaderOnEveryPageAndOnlyTheReport)
{
    std::vector<std::pair<int, int>> voci;
    for (int numero = 1; numero <= 120; numero += 2) // every entry a break: more than one page
        voci.emplace_back(numero, 1);
    for (const auto& voce : voci)
        Registra({voce});
    m_finestra->qoExplorerBar1->StampaScheda();

    const QString testo = TestoStampato();
    // Pages are form feeds, plus one when the text does not end in one: "a\fb" gives 2 and
    // "a\fb\f" gives 2.
    const qsizetype pagine = testo.count(u'\f') + (testo.endsWith(u'\f') ? 0 : 1);
    ASSERT_GE(pagine, 2);
    EXPECT_EQ(testo.count(QStringLiteral("Verifica Sequenza Protocolli")), pagine);
    EXPECT_EQ(testo.count(QStringLiteral("ABC - Ufficio tecnico")), pagine);
    EXPECT_TRUE(testo.contains(QStringLiteral("Pag. 2")));
    EXPECT_TRUE(testo.contains(QStringLiteral("nr. 119 del 01/01/2026; Valore atteso: 118")));
    EXPECT_TRUE(testo.contains(QStringLiteral("ULTIMO PROTOCOLLO: NR. 119 DEL 01/01/2026")));
    EXPECT_FALSE(testo.contains(QStringLiteral("PREMERE OK")));
    EXPECT_FALSE(testo.contains(QStringLiteral("Preparazione")));
    EXPECT_FALSE(m_finestra->rtfInfo->toPlainText().contains(QStringLiteral("Preparazione")));
}

// The queued click is delivered only when events are processed, which happens while the run
// started by Conferma is going or at processEvents. Either way, the text must hold a single
// report.
TEST_F(VerificaSequenza, OkClickedDuringARunIsIgnored)
{
    Registra({{1, 1}, {2, 1}});
    QMetaObject::invokeMethod(m_finestra->qoExplorerBar1->ButtonOK(), &QPushButton::click, Qt::QueuedConnection);
    m_finestra->qoExplorerBar1->Conferma();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_finestra->rtfInfo->toPlainText().count(QStringLiteral("PRIMO PROTOCOLLO")), 1);
}

// The queued close arrives during the run. The run must still close its recordset and, if the
// window survives, stop before the last-entry line.
TEST_F(VerificaSequenza, WindowClosedDuringARunEndsIt)
{
    Registra({{1, 1}, {3, 1}, {5, 1}});
    QMetaObject::invokeMethod(m_finestra.data(), &QWidget::close, Qt::QueuedConnection);
    m_finestra->qoExplorerBar1->Conferma();
    EXPECT_FALSE(qoGestioneTabelle::TabellaAperta(QStringLiteral("rsSequenza")));
    if (m_finestra) {
        EXPECT_FALSE(m_finestra->rtfInfo->toPlainText().contains(QStringLiteral("ULTIMO")));
    }
}

// Closed during a printed run, the job is still requested once and carries its header, but the
// walk stops before the last-entry line.
TEST_F(VerificaSequenza, WindowClosedDuringAPrintedRunStillEndsItsJob)
{
    Registra({{1, 1}, {3, 1}, {5, 1}});
    QMetaObject::invokeMethod(m_finestra.data(), &QWidget::close, Qt::QueuedConnection);
    m_finestra->qoExplorerBar1->StampaScheda();
    EXPECT_FALSE(qoGestioneTabelle::TabellaAperta(QStringLiteral("rsSequenza")));
    EXPECT_EQ(m_richiesteStampa, 1);
    const QString testo = TestoStampato();
    EXPECT_TRUE(testo.contains(QStringLiteral("Verifica Sequenza Protocolli"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("ULTIMO PROTOCOLLO")));
}

} // namespace
