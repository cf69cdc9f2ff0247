/*
 * Implements the print-job facade by forwarding calls to a PageLayout, which holds content and
 * template, and to an ExportTable, which holds the CSV rows. A small state machine gates these
 * calls: IniziaStampa moves Setup to Running once an output has been chosen, or to Refused, and
 * Fine moves Running to Ended. Content passes only while the layout is recording a template part
 * or while the job runs. Export fields pass only while the job runs with export active. Fine
 * closes the progress window, finishes the layout and sends its pages to the PDF writer, the
 * printer or the preview, or writes the export table, depending on the output chosen at start.
 */
#include "platform/print/qoprint.h"

#include "platform/print/page_renderer.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace {

// The engine's own margin in millimetres, used wherever the caller gives 0 or less.
constexpr double kOwnMargin = 10;

double marginOrOwn(int millimetres)
{
    // For example, 0 and -3 both become 10 mm, while 15 stays 15.
    return millimetres > 0 ? millimetres : kOwnMargin;
}

} // namespace

QString QOPrintFont::Name() const
{
    return layout_.font().name;
}

void QOPrintFont::Name(const QString& name)
{
    layout_.setFontName(name);
}

double QOPrintFont::Size() const
{
    return layout_.font().sizePt;
}

void QOPrintFont::Size(double points)
{
    layout_.setFontSize(points);
}

bool QOPrintFont::Bold() const
{
    return layout_.font().bold;
}

void QOPrintFont::Bold(bool bold)
{
    layout_.setFontBold(bold);
}

QOPrint::QOPrint() = default;

QOPrint::~QOPrint()
{
    // progress_ is a QPointer: if the dialog was already destroyed with its parent, data() is null
    // and the delete does nothing.
    delete progress_.data();
}

void QOPrint::Proprietario(QWidget* window)
{
    owner_ = window;
}

void QOPrint::EsportazioneAttiva(bool active)
{
    exportActive_ = active;
}

void QOPrint::NomeDocumento(const QString& name)
{
    documentName_ = name;
}

void QOPrint::Orientamento(int orientation)
{
    // Any value other than 2, including 0 or an out-of-range number, gives portrait.
    orientation_ = orientation == 2 ? qoprint::Orientation::Landscape : qoprint::Orientation::Portrait;
    // The orientation is kept here for the output step and also passed to the layout, which needs
    // it for placing content.
    layout_.setOrientation(orientation_);
}

void QOPrint::Colonna(int number, double left, double width, int alignment)
{
    layout_.setColumn(number, left, width, alignment);
}

void QOPrint::FineCorpo(double y)
{
    layout_.setBodyEnd(y);
}

void QOPrint::NuovoModello()
{
    layout_.newTemplate();
}

void QOPrint::InizioIntestazione()
{
    layout_.beginHeader();
}

void QOPrint::FineIntestazione()
{
    layout_.endHeader();
}

void QOPrint::InizioPiede()
{
    layout_.beginFooter();
}

void QOPrint::FinePiede()
{
    layout_.endFooter();
}

void QOPrint::Testo(const QString& text, int placement, double y, double x, bool aCapo)
{
    if (accepting())
        layout_.text(text, placement, y, x, aCapo);
}

void QOPrint::Cella(int column, const QString& text, bool /*option*/)
{
    if (accepting())
        layout_.cell(column, text);
}

void QOPrint::FineRiga()
{
    if (accepting())
        layout_.endLine();
}

void QOPrint::Linea(double x1, double y1, double x2, double y2, bool rectangle)
{
    if (accepting())
        layout_.line(x1, y1, x2, y2, rectangle);
}

bool QOPrint::Immagine(double x, double y, const QString& path, double width, double height)
{
    if (!accepting())
        return false;
    QImageReader reader(path); // the format comes from the content: LOGO.IMG has no telling extension
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    // A missing or unreadable file gives a null image; in that case nothing is recorded.
    if (image.isNull())
        return false;
    layout_.image(image, x, y, width, height);
    return true;
}

void QOPrint::ColonnaEsportazione(int column, bool /*flag*/, int /*number*/, int /*format*/)
{
    // Declarations count in any state and whether or not export is active.
    export_.declareColumn(column);
}

void QOPrint::CampoEsportazione(int column, const QString& text)
{
    // After Fine the state is Ended, so fields fed later are dropped.
    if (exportActive_ && state_ == State::Running)
        export_.setField(column, text);
}

void QOPrint::RigaEsportazione()
{
    if (exportActive_ && state_ == State::Running)
        export_.endRow();
}

bool QOPrint::IniziaStampa(const QString& title, int top, int left, int right, int bottom, int totalRows)
{
    // A second call, whether after a start, a refusal or Fine, fails without asking the user
    // again.
    if (state_ != State::Setup)
        return false;
    title_ = title;
    const auto choice = qoprint::chooseOutput(
        qoprint::StartRequest{owner_.data(), title, documentName_, orientation_, exportActive_});
    // With no choice the state becomes Refused, which makes every later content call, Avanzamento
    // and Fine do nothing.
    if (!choice) {
        state_ = State::Refused;
        return false;
    }
    output_ = *choice;
    layout_.setMargins({marginOrOwn(top), marginOrOwn(left), marginOrOwn(right), marginOrOwn(bottom)});
    // A negative row count becomes 0, so the progress range stays valid.
    totalRows_ = std::max(totalRows, 0);
    state_ = State::Running;
    return true;
}

void QOPrint::OpzioneAvvio(bool showProgress)
{
    // At most one dialog per job, and only while the job runs.
    if (state_ != State::Running || !showProgress || progress_)
        return;
    progress_ = new QProgressDialog(QStringLiteral("Stampa di \"%1\" in corso...").arg(title_),
                                    QStringLiteral("Annulla"), 0, totalRows_, owner_.data());
    progress_->setWindowTitle(QStringLiteral("Stampa"));
    progress_->setWindowModality(Qt::WindowModal);
    // With auto-reset, reaching the maximum would reset the dialog and clear its cancelled flag;
    // with auto-close it would also hide it. The dialog stays until Fine deletes it.
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    // The window appears only once the work looks set to take more than half a second.
    progress_->setMinimumDuration(500);
}

bool QOPrint::Annullato() const
{
    return cancelled_ || (progress_ && progress_->wasCanceled());
}

void QOPrint::InizioCorpo(double y)
{
    layout_.setBodyStart(y);
}

void QOPrint::Avanzamento(int rowsDone)
{
    if (state_ != State::Running)
        return;
    if (progress_)
        progress_->setValue(std::clamp(rowsDone, 0, totalRows_));
    // Lets the progress window paint and take the click on its cancel button.
    QCoreApplication::processEvents();
}

bool QOPrint::Fine()
{
    if (state_ != State::Running)
        return false;
    // Ended is set first, so a second Fine and any later call are ignored even when producing the
    // output fails.
    state_ = State::Ended;
    // The cancel flag lives in the dialog, so it is read before the dialog is deleted.
    cancelled_ = Annullato();
    delete progress_.data();
    // The layout is finished before any branch reads its pages.
    layout_.finish();
    error_.clear();
    switch (output_.kind) {
    case qoprint::OutputKind::Pdf:
        return qoprint::writePdf(layout_.pages(), orientation_, title_, output_.path, error_);
    case qoprint::OutputKind::Export:
        // The export branch writes only the CSV; the pages are not drawn.
        return export_.writeCsv(output_.path, error_);
    case qoprint::OutputKind::Printer:
        // A missing printer is reported with the same error as a failed rendering.
        if (!output_.printer || !qoprint::renderPages(layout_.pages(), *output_.printer)) {
            error_ = QStringLiteral("Impossibile stampare \"%1\" sulla stampante scelta").arg(title_);
            return false;
        }
        return true;
    case qoprint::OutputKind::Preview:
        qoprint::showPreview(owner_.data(), layout_.pages(), orientation_, title_);
        return true;
    }
    // Reached only when the output kind holds none of the four listed values.
    return false;
}

bool QOPrint::accepting() const
{
    // Recording lets template parts be fed during Setup, before the job starts.
    return layout_.isRecording() || state_ == State::Running;
}
