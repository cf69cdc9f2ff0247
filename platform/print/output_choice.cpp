/*
 * Decides where a print job goes. chooseOutput calls the chooser installed by setOutputChooser
 * when there is one. Otherwise it runs the dialogs: a radio-button choice of output kind, then a
 * print dialog for the printer or a save dialog for PDF and CSV. The installed chooser lives in a
 * single function-local static that both entry points share. showPreview stands apart and renders
 * already laid-out pages into a preview driven by a high-resolution printer.
 */
#include "platform/print/output_choice.h"

#include "platform/dialogs/pulsanti.h"
#include "platform/print/page_renderer.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <utility>

namespace qoprint {

namespace {

// Starts empty, so chooseOutput uses the dialogs until a chooser is set.
OutputChooser& chooserInUse()
{
    static OutputChooser chooser;
    return chooser;
}

// Each radio button's id in the group is the integer value of its OutputKind, so the checked id
// converts straight back into the kind.
std::optional<OutputKind> askKind(const StartRequest& request)
{
    QDialog dialog(request.owner);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(request.title, &dialog));
    auto* group = new QButtonGroup(&dialog);
    const auto option = [&](const QString& caption, OutputKind kind, bool enabled) {
        auto* button = new QRadioButton(caption, &dialog);
        button->setEnabled(enabled);
        group->addButton(button, int(kind));
        layout->addWidget(button);
    };
    option(QStringLiteral("Anteprima di stampa"), OutputKind::Preview, true);
    option(QStringLiteral("Stampante"), OutputKind::Printer, !QPrinterInfo::availablePrinterNames().isEmpty());
    option(QStringLiteral("File PDF"), OutputKind::Pdf, true);
    if (request.exportEnabled)
        option(QStringLiteral("Esportazione in tabella (CSV)"), OutputKind::Export, true);
    // Preview is checked before the dialog opens, so an accepted dialog always reports a checked
    // button.
    group->button(int(OutputKind::Preview))->setChecked(true);
    layout->addWidget(dialoghi::PulsantiOkAnnulla(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return OutputKind(group->checkedId());
}

QString proposedPath(const StartRequest& request, const QString& extension)
{
    // Every character that is not a word character, space or hyphen becomes an underscore, so
    // "Fattura 3/2" gives "Fattura 3_2". A name left empty after trimming gets the default name.
    static const QRegularExpression unsafe(QStringLiteral("[^\\w \\-]"));
    QString name = request.documentName.isEmpty() ? request.title : request.documentName;
    name = name.replace(unsafe, QStringLiteral("_")).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Stampa");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(name + extension);
}

std::optional<QString> askFile(const StartRequest& request, const QString& extension, const QString& filter)
{
    QString path = QFileDialog::getSaveFileName(request.owner, QStringLiteral("Salva come"),
                                                proposedPath(request, extension), filter);
    if (path.isEmpty())
        return std::nullopt;
    // The extension is added when the user typed a name without it. The comparison ignores case,
    // so "Report.PDF" is kept as it is.
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    return path;
}

std::optional<OutputChoice> askWithDialogs(const StartRequest& request)
{
    const auto kind = askKind(request);
    if (!kind)
        return std::nullopt;
    // Preview needs nothing more. The other kinds fill printer or path below, and cancelling their
    // second dialog abandons the whole choice.
    OutputChoice choice{*kind, {}, {}};
    switch (*kind) {
    case OutputKind::Preview:
        return choice;
    case OutputKind::Printer: {
        // The printer gets the job's orientation and title before the print dialog opens, so the
        // dialog starts from those settings. The shared_ptr keeps the printer alive inside the
        // returned choice.
        choice.printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        preparePrinter(*choice.printer, request.orientation);
        choice.printer->setDocName(request.title);
        QPrintDialog dialog(choice.printer.get(), request.owner);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return choice;
    }
    case OutputKind::Pdf:
    case OutputKind::Export: {
        const bool pdf = *kind == OutputKind::Pdf;
        const auto path = pdf ? askFile(request, QStringLiteral(".pdf"), QStringLiteral("Documento PDF (*.pdf)"))
                              : askFile(request, QStringLiteral(".csv"), QStringLiteral("Tabella CSV (*.csv)"));
        if (!path)
            return std::nullopt;
        choice.path = *path;
        return choice;
    }
    }
    // Reached only for a value outside the enumeration, since every case returns.
    return std::nullopt;
}

} // namespace

OutputChooser setOutputChooser(OutputChooser chooser)
{
    // Swaps in the new chooser and hands back the previous one, so a caller can put it back
    // afterwards.
    return std::exchange(chooserInUse(), std::move(chooser));
}

std::optional<OutputChoice> chooseOutput(const StartRequest& request)
{
    if (chooserInUse())
        return chooserInUse()(request);
    return askWithDialogs(request);
}

void showPreview(QWidget* owner, const std::vector<Page>& pages, Orientation orientation, const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, orientation);
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, owner);
    preview.setWindowTitle(title);
    // Opened on the whole screen: a page can be read and the toolbar keeps its print command.
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    // The preview requests painting whenever it needs the pages, for display or for printing. The
    // lambda holds pages by reference, which stays usable because exec blocks until the dialog
    // closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&pages](QPrinter* target) { renderPages(pages, *target); });
    preview.exec();
}

} // namespace qoprint
