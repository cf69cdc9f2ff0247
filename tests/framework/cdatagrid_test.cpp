// The grid wrapper on a small window: leaving the grid, adding and removing rows, the shared
// label and frame, and the editing of cells through the overlay boxes.
#include "core/messaggio.h"
#include "framework/cdatagrid.h"
#include "framework/datoscheda.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <variant>

namespace {

// Records the wrapper's events as short texts and answers them as a test asks.
class Registro : public cDataGridEventi
{
public:
    // Each event appends a short line to eventi with the row and column the wrapper passed, so a
    // test can compare the whole sequence at once.
    void CellaConferma(QString& cText, std::int32_t& nRow, std::int32_t& nCol, Importo&, QLabel*) override
    {
        eventi << QStringLiteral("Conferma %1,%2 %3").arg(nRow).arg(nCol).arg(cText);
    }
    void RigaElimina(std::int32_t& nRow, bool& Cancel) override
    {
        eventi << QStringLiteral("Elimina %1").arg(nRow);
        // Setting Cancel from tieniRiga lets a test make the host keep the row it was asked to
        // delete.
        Cancel = tieniRiga;
    }
    void RigaEliminata(std::int32_t& nRow) override { eventi << QStringLiteral("Eliminata %1").arg(nRow); }
    void RigaFineInput(std::int32_t& nRow, bool& Cancel) override
    {
        // Cancel arrives set when the input ended with Esc and clear when it ended with Enter, as
        // the expected event lists show.
        eventi << QStringLiteral("Fine %1 %2").arg(nRow).arg(Cancel ? "Esc" : "Invio");
    }
    void RigaInizioInput(std::int32_t nRow, std::int32_t& nColonnaInizio, bool lNuovaRiga) override
    {
        eventi << QStringLiteral("Inizio %1,%2%3").arg(nRow).arg(nColonnaInizio).arg(lNuovaRiga ? " nuova" : "");
    }

    QStringList eventi;
    bool tieniRiga = false;
};

// A window with a box before the grid, the grid "grdInput1" and a box after it.
class Griglia : public ::testing::Test
{
protected:
    // The window is shown and must become active before the wrapper starts, because the tests move
    // real keyboard focus among the three widgets.
    void SetUp() override
    {
        auto* disposizione = new QVBoxLayout(&m_finestra);
        prima = new QLineEdit(&m_finestra);
        griglia = new GrigliaCelle(&m_finestra);
        // The frame and the overlay boxes are found later by names built from this one,
        // "grdInput1Shape" and "grdInput1TextBox".
        griglia->setObjectName(QStringLiteral("grdInput1"));
        griglia->setColumnCount(2);
        dopo = new QLineEdit(&m_finestra);
        for (QWidget* w : {static_cast<QWidget*>(prima), static_cast<QWidget*>(griglia), static_cast<QWidget*>(dopo)})
            disposizione->addWidget(w);
        m_finestra.resize(500, 400);
        m_finestra.show();
        m_finestra.activateWindow();
        // A fatal failure here skips the test body, which relies on focus changes that an inactive
        // window would not deliver.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_finestra));
        wrapper.Inizializza(griglia);
    }

    // Rows of (text, value in ten-thousandths) pairs for the two columns.
    void Righe(const QList<std::pair<QString, std::int64_t>>& righe)
    {
        // Rows and columns count from 1; each added row is the last one, so Rows() right after
        // AddRow gives its number.
        griglia->setRowCount(0);
        for (const auto& [testo, valore] : righe) {
            griglia->AddRow();
            const int r = griglia->Rows();
            griglia->setCellText(r, 1, testo);
            griglia->setCellValue(r, 2, Importo::DaDecimillesimi(valore));
            // The value is stored beside its text, and a zero value leaves the cell empty;
            // 12'340'000 ten-thousandths show with no decimals as "1.234".
            griglia->setCellText(r, 2, valore ? Importo::DaDecimillesimi(valore).Formatta(0) : QString());
        }
    }

    void Fuoco(int riga)
    {
        // Focusing prima first makes the grid's focus a real change, with the selection already
        // set; processEvents delivers the focus events before the test goes on.
        prima->setFocus();
        griglia->setSelectedRow(riga);
        griglia->setFocus();
        QCoreApplication::processEvents();
    }

    QWidget* Focalizzato() const { return QApplication::focusWidget(); }

    // The window is declared first, so it is destroyed last, after the wrapper; registro comes
    // before the wrapper, which takes its address and is destroyed before it.
    QWidget m_finestra;
    QLineEdit* prima = nullptr;
    GrigliaCelle* griglia = nullptr;
    QLineEdit* dopo = nullptr;
    Registro registro;
    cDataGrid wrapper{&registro};
};

} // namespace

TEST_F(Griglia, UpOnTheFirstRowAndDownOnTheLastLeaveTheGridWithoutMovingTheSelection)
{
    wrapper.setDisabilitaInserimento(true);
    Righe({{"A", 0}, {"B", 0}, {"C", 0}});
    griglia->setSelectedRow(0);
    prima->setFocus();
    griglia->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(griglia->SelectedRow(), 1); // the focus selects the first row

    QTest::keyClick(griglia, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(Focalizzato(), prima);
    EXPECT_EQ(griglia->SelectedRow(), 1);

    Fuoco(3);
    QTest::keyClick(griglia, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(Focalizzato(), dopo);
    EXPECT_EQ(griglia->SelectedRow(), 3);

    // Within the grid the keys are the grid's own; input disabled adds no row.
    Fuoco(2);
    QTest::keyClick(griglia, Qt::Key_Down);
    QTest::keyClick(griglia, Qt::Key_Insert);
    QTest::keyClick(griglia, Qt::Key_7);
    // Down still moves within the grid, from 2 to 3, while Insert and a digit neither add a row
    // nor raise an event.
    EXPECT_EQ(griglia->SelectedRow(), 3);
    EXPECT_EQ(griglia->Rows(), 3);
    EXPECT_TRUE(registro.eventi.isEmpty());
    EXPECT_FALSE(griglia->Editable());

    Righe({});
    Fuoco(0);
    EXPECT_EQ(griglia->Rows(), 0); // an empty grid with input disabled stays empty
}

TEST_F(Griglia, DeleteRemovesARowUnlessTheHostKeepsItAndNeverTheAppendLine)
{
    // Column 1 takes input; the empty last row is the append line.
    wrapper.InitColonnaInput(1, true);
    Righe({{"A", 0}, {"B", 0}, {"", 0}});

    Fuoco(3);
    // Delete on the append line is ignored without asking the host.
    QTest::keyClick(griglia, Qt::Key_Delete);
    EXPECT_EQ(griglia->Rows(), 3);
    EXPECT_TRUE(registro.eventi.isEmpty());

    registro.tieniRiga = true;
    // The first Delete raises RigaElimina and the host cancels it, so the selection stays on row
    // 1; the second, uncancelled, removes "A" and reports "Eliminata 1".
    Fuoco(1);
    QTest::keyClick(griglia, Qt::Key_Delete);
    EXPECT_EQ(griglia->Rows(), 3);

    registro.tieniRiga = false;
    QTest::keyClick(griglia, Qt::Key_Delete);
    EXPECT_EQ(griglia->Rows(), 2);
    EXPECT_EQ(griglia->CellText(1, 1), "B");
    EXPECT_EQ(registro.eventi, (QStringList{"Elimina 1", "Elimina 1", "Eliminata 1"}));
}

TEST_F(Griglia, EnterOnTheAppendLineHandsTheFocusOn)
{
    wrapper.InitColonnaInput(1, true);
    Righe({{"A", 0}, {"", 0}});
    Fuoco(2);
    // With no target set, Enter on the append line moves focus on as Tab does; setObjFuocoInvio
    // then sends it to prima, and neither case adds a row or raises an event.
    QTest::keyClick(griglia, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Focalizzato(), dopo); // the next control, as a Tab

    wrapper.setObjFuocoInvio(prima);
    Fuoco(2);
    QTest::keyClick(griglia, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Focalizzato(), prima);
    EXPECT_EQ(griglia->Rows(), 2);
    EXPECT_TRUE(registro.eventi.isEmpty());
}

TEST_F(Griglia, WrappersOfOneWindowShareOneLabelAndAGridKeepsOneFrame)
{
    auto* seconda = new GrigliaCelle(&m_finestra);
    seconda->setObjectName(QStringLiteral("grdInput2"));
    seconda->setColumnCount(1);
    // altro is built without arguments and on a grid of its own, yet both wrappers report the same
    // label; initialising griglia a second time still leaves a single frame.
    cDataGrid altro;
    altro.Inizializza(seconda);
    wrapper.Inizializza(griglia);

    EXPECT_EQ(altro.Etichetta(), wrapper.Etichetta());
    EXPECT_EQ(m_finestra.findChildren<QLabel*>("cDataGridLabel").size(), 1);
    EXPECT_EQ(m_finestra.findChildren<QFrame*>("grdInput1Shape").size(), 1);
    auto* cornice = m_finestra.findChild<QFrame*>("grdInput1Shape");
    // The frame is one pixel larger than the grid on each side.
    EXPECT_EQ(cornice->geometry(), griglia->geometry().adjusted(-1, -1, 1, 1));

    // Visualizza hides and shows the frame together with the grid.
    wrapper.Visualizza(false);
    EXPECT_TRUE(griglia->isHidden());
    EXPECT_TRUE(cornice->isHidden());
    wrapper.Visualizza(true);
    EXPECT_FALSE(cornice->isHidden());

    // Column 3 is out of range on a two-column grid, and a column's input can be set up only once.
    EXPECT_THROW(wrapper.ColonnaInput(3), std::out_of_range);
    wrapper.InitColonnaInput(2, true);
    EXPECT_THROW(wrapper.InitColonnaInput(2, true), std::logic_error);
}

namespace {

// A keystroke: a key, or a text typed character by character.
using Tasto = std::variant<Qt::Key, QString>;

struct CasoCella
{
    const char* nome;
    bool nascondiZeri;
    std::vector<Tasto> tasti;
    // Expected row count, the append line included.
    int righe;
    QStringList celle;    // the texts of the two columns, row by row, "|" between them
    QString casella;      // the box shown, "<column>:<text>", or empty when none is shown
    QStringList eventi;
};

} // namespace

// Column 1 a text, column 2 a number shown with thousands separators; one row holding "A" and
// 1234, then the append line.
TEST_F(Griglia, CellsAreEnteredThroughTheirBoxesRowByRow)
{
    // Numbers show with the most decimals entered in their column: after 5,75 the stored 1234
    // reads "1.234,00", and with NascondiZeri a 0 shows empty while 0,5 widens the column to one
    // decimal. A new row dropped by Esc is reported as row 0, Esc after a confirmed cell of an
    // existing row keeps the confirmed "B", and "x" never confirms column 2, so its box stays
    // open.
    const CasoCella casi[] = {
        {"a digit on the append line opens a new row whose first box holds it", false, {QString("7")}, 3,
         {"A|1.234", "|", "|"}, "1:7", {"Inizio 2,1 nuova"}},
        {"Enter after the last column writes the row and selects the next", false,
         {QString("7"), Qt::Key_Return, QString("12"), Qt::Key_Return}, 3, {"A|1.234", "7|12", "|"}, "",
         {"Inizio 2,1 nuova", "Conferma 2,1 7", "Conferma 2,2 12", "Fine 2 Invio"}},
        {"decimals widen the whole column", false,
         {QString("7"), Qt::Key_Return, QString("5,75"), Qt::Key_Return}, 3, {"A|1.234,00", "7|5,75", "|"}, "",
         {"Inizio 2,1 nuova", "Conferma 2,1 7", "Conferma 2,2 5,75", "Fine 2 Invio"}},
        {"a hidden zero turns empty when the column widens", true,
         {QString("7"), Qt::Key_Return, QString("0"), Qt::Key_Return, QString("8"), Qt::Key_Return, QString("0,5"),
          Qt::Key_Return},
         4, {"A|1.234,0", "7|", "8|0,5", "|"}, "",
         {"Inizio 2,1 nuova", "Conferma 2,1 7", "Conferma 2,2 0", "Fine 2 Invio", "Inizio 3,1 nuova",
          "Conferma 3,1 8", "Conferma 3,2 0,5", "Fine 3 Invio"}},
        {"Esc on a new row removes it", false, {QString("7"), Qt::Key_Return, Qt::Key_Escape}, 2, {"A|1.234", "|"}, "",
         {"Inizio 2,1 nuova", "Conferma 2,1 7", "Fine 0 Esc"}},
        {"Down after the last column goes back to the first of the same row", false,
         {QString("7"), Qt::Key_Return, QString("3"), Qt::Key_Down}, 3, {"A|1.234", "7|3", "|"}, "1:7",
         {"Inizio 2,1 nuova", "Conferma 2,1 7", "Conferma 2,2 3"}},
        {"Esc on a row being changed keeps what it held", false,
         {Qt::Key_Up, QString("B"), Qt::Key_Return, Qt::Key_Escape}, 2, {"B|1.234", "|"}, "",
         {"Inizio 1,1", "Conferma 1,1 B", "Fine 1 Esc"}},
        {"Insert opens a new row above the selected one", false, {Qt::Key_Up, Qt::Key_Insert}, 3,
         {"|", "A|1.234", "|"}, "1:", {"Inizio 1,1 nuova"}},
        {"a plus sign starts the edit with the cell's text selected", false, {Qt::Key_Up, QString("+")}, 2,
         {"A|1.234", "|"}, "1:A", {"Inizio 1,1"}},
        {"a value that is not a number keeps its box", false,
         {QString("7"), Qt::Key_Return, QString("x"), Qt::Key_Return}, 3, {"A|1.234", "7|", "|"}, "2:x",
         {"Inizio 2,1 nuova", "Conferma 2,1 7"}},
    };
    for (const CasoCella& caso : casi) {
        SCOPED_TRACE(caso.nome);
        qoSistema::RisposteMessaggio risposte;
        // Each case gets its own wrapper on the same grid; registro is shared, so its events are
        // cleared first.
        cDataGrid righe(&registro);
        registro.eventi.clear();
        griglia->setEnabled(true); // a case may end with a cell under edit
        griglia->setColumnCount(0);
        griglia->setColumnCount(2);
        // Boxes left in the window by earlier cases' wrappers are deleted by name.
        for (QLineEdit* casella : m_finestra.findChildren<QLineEdit*>(QRegularExpression("^grdInput1TextBox")))
            delete casella;
        righe.Inizializza(griglia);
        righe.NascondiZeri = caso.nascondiZeri;
        righe.InitColonnaInput(1, true);
        // The longer call returns column 2's DatoScheda, which is made a number with four decimals
        // to match the ten-thousandths values.
        DatoScheda* numero = righe.InitColonnaInput(2, true, 2, true);
        numero->Tipo = DatoScheda::kNumero;
        numero->Decimali = 4;
        Righe({{"A", 12'340'000}, {"", 0}});
        // Each case starts on row 2, the append line.
        Fuoco(2);

        for (const Tasto& tasto : caso.tasti) {
            // Each key goes to whichever widget has focus at that moment, not to the grid
            // directly.
            QWidget* destinatario = Focalizzato();
            if (const auto* testo = std::get_if<QString>(&tasto))
                QTest::keyClicks(destinatario, *testo);
            else
                QTest::keyClick(destinatario, std::get<Qt::Key>(tasto));
            QCoreApplication::processEvents();
        }

        // A wrong row count ends the whole test, so later cases do not run after it.
        ASSERT_EQ(griglia->Rows(), caso.righe);
        QStringList celle;
        for (int r = 1; r <= griglia->Rows(); ++r)
            celle << griglia->CellText(r, 1) + u'|' + griglia->CellText(r, 2);
        EXPECT_EQ(celle, caso.celle);
        QString casella;
        // If several boxes were visible, the later column would win; each expected value names at
        // most one.
        for (int c = 1; c <= 2; ++c) {
            auto* box = qobject_cast<QLineEdit*>(righe.ColonnaInput(std::uint8_t(c))->Controllo());
            if (!box->isHidden())
                casella = QStringLiteral("%1:%2").arg(c).arg(box->text());
        }
        EXPECT_EQ(casella, caso.casella);
        EXPECT_EQ(registro.eventi, caso.eventi);
        // The grid is disabled exactly while a box is shown, which is why each case re-enables it
        // first.
        EXPECT_EQ(griglia->isEnabled(), casella.isEmpty());
        if (casella.isEmpty()) {
            EXPECT_FALSE(righe.NuovaRiga());
        }
    }
}
