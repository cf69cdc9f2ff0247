/*
 * Runs QOPrint jobs the way the program does and inspects what they write. setOutputChooser
 * replaces the output dialog with a callback that records each StartRequest and returns a fixed
 * kind and path inside a temporary folder. PDF output is read back through the pdftotext, pdfinfo
 * and pdffonts tools, and CSV output is compared byte for byte. feedList shows the call order a
 * job needs: layout and export columns first, then IniziaStampa, which consults the chooser, then
 * the body rows, and finally Fine, whose result and Errore the tests check.
 */
#include "platform/print/qoprint.h"
#include "platform/print/output_choice.h"

#include "tests/platform/file_helpers.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using qoprint::OutputChoice;
using qoprint::OutputKind;
using qoprint::StartRequest;

namespace {

// Every job of these tests goes where the test says, never through a dialog.
class QOPrintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The chooser is reset to empty after each test, so that a later test never calls a callback
    // that captures a fixture already destroyed.
    void TearDown() override { qoprint::setOutputChooser({}); }

    // Installs a chooser that appends every request to requests_ and always answers with the given
    // kind and a path inside the temporary folder, which it returns.
    QString answer(OutputKind kind, const QString& fileName)
    {
        const QString path = dir_.filePath(fileName);
        qoprint::setOutputChooser([this, kind, path](const StartRequest& request) {
            requests_.push_back(request);
            return std::optional<OutputChoice>(OutputChoice{kind, path, {}});
        });
        return path;
    }

    // Waits up to 30 seconds, fails the test on timeout or on a nonzero exit code, and returns
    // standard output decoded as UTF-8.
    static QString run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The text of each page, as pdftotext separates them.
    static QStringList pdfPages(const QString& path)
    {
        // pdftotext ends each page with a form feed. For example "a\fb\f" splits into "a", "b" and
        // "", and the blank last part is removed below.
        QStringList pages = run("pdftotext", {"-layout", path, "-"}).split('\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    // A list in the program's manner: a header with date, page number, title and column titles
    // over a rule, rows of cells, and the same rows as an export table.
    static void feedList(QOPrint& job, int rows, QWidget* owner = nullptr,
                         const std::function<void(int)>& afterRow = {})
    {
        job.Proprietario(owner);
        job.EsportazioneAttiva(true);
        job.NomeDocumento("CLASSIFICAZIONIA1");
        job.Orientamento(1);
        job.Colonna(1, 15, 15, 1);
        job.Colonna(2, 35, 150, 1);
        job.NuovoModello();
        job.InizioIntestazione();
        job.Linea(15, 26, 200, 26, false);
        job.FineRiga();
        job.Carattere().Bold(false);
        job.Carattere().Size(7);
        job.Testo("01/02/2026", 1, 0, 15, false);
        job.Testo("Pag. [.PAGINA.]", 2, 0, 200, true);
        job.Carattere().Bold(true);
        job.Carattere().Size(15);
        job.Testo("Elenco Classificazioni", 6, 10, 0, false);
        job.FineRiga();
        job.Carattere().Size(8);
        job.Testo("", 1, 23, 15, false);
        job.Cella(1, "CODICE");
        job.Cella(2, "DESCRIZIONE");
        job.FineRiga();
        job.FineIntestazione();
        job.InizioPiede();
        job.FinePiede();
        job.ColonnaEsportazione(1, true, 0, 1);
        job.ColonnaEsportazione(2, false, 0, 0);
        job.FineCorpo(250);
        // IniziaStampa returns false when the chooser gives no output, and the job is then left
        // without a body.
        if (!job.IniziaStampa("Elenco Classificazioni", -999, 15, 0, 0, rows))
            return;
        job.OpzioneAvvio(true);
        job.InizioCorpo(30);
        job.Carattere().Bold(false);
        job.Carattere().Size(10);
        // The loop checks Annullato before each row, so a cancel during one row stops the job
        // before the next row.
        for (int row = 1; row <= rows && !job.Annullato(); ++row) {
            const QString code = QString::number(row);
            const QString description = QString("Classificazione %1").arg(row);
            job.Cella(1, code);
            job.Cella(2, description);
            job.FineRiga();
            // The column titles are exported once, as the first export row, before the first data
            // row.
            if (row == 1) {
                job.CampoEsportazione(1, "CODICE");
                job.CampoEsportazione(2, "DESCRIZIONE");
                job.RigaEsportazione();
            }
            job.CampoEsportazione(1, code);
            job.CampoEsportazione(2, description);
            job.RigaEsportazione();
            // Avanzamento reports progress for each row; afterRow then lets a test act in the
            // middle of the job.
            job.Avanzamento(row);
            if (afterRow)
                afterRow(row);
        }
    }

    QTemporaryDir dir_;
    std::vector<StartRequest> requests_;
};

} // namespace

TEST_F(QOPrintTest, WritesAListOfThreePagesToPdf)
{
    const QString path = answer(OutputKind::Pdf, "elenco.pdf");
    QOPrint job;
    // At body font size 10 between 30 and 250, 120 rows fill exactly three pages.
    feedList(job, 120);
    ASSERT_TRUE(job.Fine()) << job.Errore().toStdString();

    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 3);
    for (int index = 0; index < pages.size(); ++index) {
        EXPECT_TRUE(pages[index].contains(QString("Pag. %1").arg(index + 1))) << index;
        EXPECT_TRUE(pages[index].contains("Elenco Classificazioni")) << index;
        EXPECT_TRUE(pages[index].contains("DESCRIZIONE")) << index;
    }
    // "Classificazione 1" must be followed by a line end or a space, so that matches on 10 to 19
    // or 100 to 120 do not count.
    EXPECT_TRUE(pages[0].contains("Classificazione 1\n") || pages[0].contains("Classificazione 1 "));
    EXPECT_TRUE(pages[2].contains("Classificazione 120"));
    EXPECT_TRUE(run("pdfinfo", {path}).contains("A4"));
    // Arial is printed with its metric twin.
    EXPECT_TRUE(run("pdffonts", {path}).contains("LiberationSans"));

    // The chooser is asked once per job, and the request carries the title, the document name and
    // the export flag set in feedList.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].title, "Elenco Classificazioni");
    EXPECT_EQ(requests_[0].documentName, "CLASSIFICAZIONIA1");
    EXPECT_TRUE(requests_[0].exportEnabled);
}

TEST_F(QOPrintTest, ExportsTheRowsAsCsvWithTheTitlesFirst)
{
    const QString path = answer(OutputKind::Export, "elenco.csv");
    QOPrint job;
    job.EsportazioneAttiva(true);
    // Export columns 1 and 3 are declared, yet each row is written with three fields.
    job.ColonnaEsportazione(1, false, 0, 0);
    job.ColonnaEsportazione(3, false, 0, 0);
    ASSERT_TRUE(job.IniziaStampa("Protocollo", 10, 15, 0, 0, 2));
    for (const QStringList& row : {QStringList{"Numero", "Oggetto", "Note"},
                                   QStringList{"12", "Fattura; \"saldo\"", "riga 1\r\nriga 2"}}) {
        for (int column = 0; column < row.size(); ++column)
            job.CampoEsportazione(column + 1, row[column]);
        job.RigaEsportazione();
    }
    job.CampoEsportazione(1, "13"); // a row without its other fields still has every column
    job.RigaEsportazione();
    ASSERT_TRUE(job.Fine()) << job.Errore().toStdString();

    // The file starts with a UTF-8 BOM, separates fields with ";" and ends rows with CR LF. A
    // field holding ";", a quote or a line break is quoted, with inner quotes doubled. The short
    // row is padded with empty fields.
    EXPECT_EQ(readFile(path), QByteArray("\xEF\xBB\xBF"
                                         "Numero;Oggetto;Note\r\n"
                                         "12;\"Fattura; \"\"saldo\"\"\";\"riga 1\r\nriga 2\"\r\n"
                                         "13;;\r\n"));
    // Written through a temporary file that is gone once the file is in place.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"elenco.csv"});
}

TEST_F(QOPrintTest, ACancelledJobEndsWithTheRowsPrintedSoFar)
{
    const QString path = answer(OutputKind::Pdf, "annullata.pdf");
    QWidget owner;
    QOPrint job;
    // After row 7 the hook presses the button of the progress dialog that the job opened under
    // owner.
    feedList(job, 120, &owner, [&owner](int row) {
        if (row == 7)
            owner.findChild<QProgressDialog*>()->findChild<QPushButton*>()->click(); // Annulla
    });
    // Annullato stays true after the cancel, and Fine still writes what was printed so far.
    EXPECT_TRUE(job.Annullato());
    ASSERT_TRUE(job.Fine()) << job.Errore().toStdString();

    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Classificazione 7"));
    EXPECT_FALSE(pages[0].contains("Classificazione 8"));
    // After Fine the owner no longer has a progress dialog child.
    EXPECT_EQ(owner.findChild<QProgressDialog*>(), nullptr); // the progress window is gone
}

TEST_F(QOPrintTest, ARefusedStartPrintsNothing)
{
    // A chooser that answers with no output refuses the start. The job is then neither cancelled
    // nor failed with an error message, and no file is written.
    qoprint::setOutputChooser([](const StartRequest&) { return std::optional<OutputChoice>(); });
    QOPrint job;
    feedList(job, 3);
    EXPECT_FALSE(job.Annullato());
    EXPECT_FALSE(job.Fine());
    EXPECT_TRUE(job.Errore().isEmpty());
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(QOPrintTest, ReportsAFileThatCannotBeWritten)
{
    for (const OutputKind kind : {OutputKind::Pdf, OutputKind::Export}) {
        // The subfolder does not exist, so writing fails for both kinds, and the error text names
        // the path.
        answer(kind, "manca/elenco");
        QOPrint job;
        feedList(job, 2);
        EXPECT_FALSE(job.Fine());
        EXPECT_TRUE(job.Errore().contains("manca/elenco")) << job.Errore().toStdString();
    }
}

namespace {

TEST(PrintPreview, OpensOnTheWholeScreen)
{
    bool massimizzata = false;
    // The zero-delay timer fires only once showPreview is running its own event loop. It reads the
    // state of the modal preview and closes the preview so that the call can return.
    QTimer::singleShot(0, [&] {
        QWidget* anteprima = QApplication::activeModalWidget();
        ASSERT_NE(anteprima, nullptr);
        massimizzata = anteprima->isMaximized();
        anteprima->close();
    });
    // One empty page is enough to open the preview.
    qoprint::showPreview(nullptr, {qoprint::Page{}}, qoprint::Orientation::Portrait, QStringLiteral("Registro"));
    EXPECT_TRUE(massimizzata);
}

} // namespace
