#pragma once

// Draws laid-out pages on a paged device: a PDF file, a printer or the preview.

#include "platform/print/page_model.h"

#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPrinter;

namespace qoprint {

// Sets page size, orientation and zero margins, so that the device's origin is the sheet's corner.
void preparePrinter(QPrinter& printer, Orientation orientation);

// Draws every page, starting a new device page for each after the first. False when the device
// cannot be painted on.
bool renderPages(const std::vector<Page>& pages, QPagedPaintDevice& device);

// Writes the pages to a PDF file; the file appears whole or not at all. False with `error` set on
// failure.
bool writePdf(const std::vector<Page>& pages, Orientation orientation, const QString& title, const QString& path,
              QString& error);

} // namespace qoprint
