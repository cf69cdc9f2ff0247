/*
 * Runs scanimage as a child process with an argument list. It then waits in a local event loop
 * that ends when the process finishes, fails to start, runs out of time or is cancelled from the
 * optional dialog. After that it reads the PNG the program wrote, brings it to the page density
 * and writes the BMP. Every failure sets one error code and returns. The temporary folder, with
 * its PNG, is removed when `work` goes out of scope.
 */
#include "platform/scanner/qoscanner.h"

#include "platform/scanner/page_bitmap.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// 142 dpi is about 5591 pixels per metre, within 1% of 5600, so a scanner that honours it needs no
// rescaling.
constexpr int kScanResolutionDpi = 142;
// Three minutes.
constexpr int kScanTimeLimitMs = 180'000;

QStringList scanArguments(const QString& device, const QString& output)
{
    QStringList arguments;
    // Without a device name, scanimage uses SANE's default device.
    if (!device.isEmpty())
        arguments << QStringLiteral("--device-name=%1").arg(device);
    arguments << QStringLiteral("--mode") << QStringLiteral("Color") << QStringLiteral("--resolution")
              << QString::number(kScanResolutionDpi) << QStringLiteral("--format=png")
              << QStringLiteral("--output-file=%1").arg(output);
    return arguments;
}

} // namespace

void QOScanner::Acquisisci(QWidget* finestraPadre, const QString& percorsoBitmap, int& errore)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
    if (program.isEmpty()) {
        errore = ProgrammaMancante;
        return;
    }
    // The scan goes to a private folder beside the bitmap, so a failed scan leaves no file behind.
    QTemporaryDir work(QFileInfo(percorsoBitmap).absoluteDir().filePath(QStringLiteral("scansione-XXXXXX")));
    // A folder that cannot be created, for example in an unwritable directory, is reported as a
    // bitmap that could not be written.
    if (!work.isValid()) {
        errore = BitmapNonScritta;
        return;
    }
    const QString scanned = work.filePath(QStringLiteral("pagina.png"));

    QProcess scanimage;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // Any of the four events ends the wait; what happened is worked out afterwards from the
    // process state.
    QObject::connect(&scanimage, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&scanimage, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    std::unique_ptr<QProgressDialog> waiting;
    bool cancelled = false;
    if (finestraPadre) {
        waiting = std::make_unique<QProgressDialog>(QStringLiteral("Acquisizione della pagina in corso..."),
                                                    QStringLiteral("Annulla"), 0, 0, finestraPadre);
        waiting->setWindowModality(Qt::WindowModal);
        waiting->setMinimumDuration(500);
        // The lambda captures locals by reference; they outlive the dialog, which is destroyed at
        // the end of this function.
        QObject::connect(waiting.get(), &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            loop.quit();
        });
    }

    scanimage.start(program, scanArguments(Dispositivo, scanned));
    limit.start(kScanTimeLimitMs);
    // If the start failed at once, the process is not running and the loop is skipped.
    if (scanimage.state() != QProcess::NotRunning)
        loop.exec();
    // A process still running here means the time limit or a cancel ended the wait. It is killed
    // and given up to 5 seconds to stop.
    if (scanimage.state() != QProcess::NotRunning) {
        scanimage.kill();
        scanimage.waitForFinished(5000);
        errore = cancelled ? Annullata : ScannerNonRisponde;
        return;
    }
    // A program that was found but could not be executed counts as missing.
    if (scanimage.error() == QProcess::FailedToStart) {
        errore = ProgrammaMancante;
        return;
    }
    // A crash or a non-zero exit code means no usable scan.
    if (scanimage.exitStatus() != QProcess::NormalExit || scanimage.exitCode() != 0) {
        errore = ScannerNonRisponde;
        return;
    }

    QFile scan(scanned);
    // A file that cannot be read gives an empty array and so a null picture.
    const QByteArray png = scan.open(QIODevice::ReadOnly) ? scan.readAll() : QByteArray();
    const QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull()) {
        errore = ImmagineNonValida;
        return;
    }
    // The density comes from the PNG itself. When it states none the value is 0, and the picture
    // is kept at its own size.
    const QImage page = platform::atPixelsPerMetre(picture, platform::pngPixelsPerMetre(png), platform::kPagePixelsPerMetre);
    errore = platform::writeBitmap24(page, percorsoBitmap, platform::kPagePixelsPerMetre) ? Nessuno : BitmapNonScritta;
}
