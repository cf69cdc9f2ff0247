#pragma once

// How a print job is produced: the user chooses when the job starts. Tests replace the dialogs with
// a fixed answer through setOutputChooser, so that no dialog opens.

#include "platform/print/page_model.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace qoprint {

enum class OutputKind {
    Preview, // the pages are shown when the job ends; the preview can print them
    Printer, // the pages go to `printer`
    Pdf,     // the pages are written to the PDF file `path`
    Export,  // the export table is written to the CSV file `path`; no pages
};

struct OutputChoice {
    OutputKind kind = OutputKind::Preview;
    QString path;
    std::shared_ptr<QPrinter> printer; // set up by the print dialog, for OutputKind::Printer
};

struct StartRequest {
    QWidget* owner = nullptr;
    QString title;
    QString documentName; // proposed file name, without extension; the title when empty
    Orientation orientation = Orientation::Portrait;
    bool exportEnabled = false;
};

// Answers a start request; no value when the user gives up.
using OutputChooser = std::function<std::optional<OutputChoice>(const StartRequest&)>;

// Replaces how the output is chosen (an empty chooser brings back the dialogs); returns the chooser
// it replaces.
OutputChooser setOutputChooser(OutputChooser chooser);

// Asks through the chooser set, or through the dialogs: the choice of output (the printer only when
// one is installed, the export only when the job collects one), then the file or print dialog.
std::optional<OutputChoice> chooseOutput(const StartRequest& request);

// Shows the pages in the print preview, modal to `owner`, until the user closes it.
void showPreview(QWidget* owner, const std::vector<Page>& pages, Orientation orientation, const QString& title);

} // namespace qoprint
