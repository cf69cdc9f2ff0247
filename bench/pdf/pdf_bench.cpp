// Writes the register's scan page (one A4 page with a 1176x1663 24-bit bitmap, its top edge
// 29 cm above the bottom, 56 pixels to the centimetre) with each PDF writer, each in a child
// process of its own so that its peak memory can be told apart. Every writer starts from the
// bitmap file on disk and ends with the closed PDF file.
//
// Usage: pdf_bench [repetitions]   (default 10; the median time is reported)

#include "pdf/bitmapreader.h"
#include "pdf/pdfcreator.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#ifdef PELVORA_BENCH_LIBHARU
#include <hpdf.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The scan bitmap is 21 cm wide at 56 pixels per centimetre (1176 / 56).
constexpr int kWidth = 1176;
constexpr int kHeight = 1663;
// 72 points per inch over 2.54 cm per inch, about 28.35 points per centimetre.
constexpr double kPointsPerCm = 72.0 / 2.54;

void WriteScanBitmap(const std::string& path)
{
    // BMP rows are padded to a multiple of 4 bytes; 1176 × 3 = 3528 already is, so each row takes
    // 3528 bytes.
    const int rowBytes = (kWidth * 3 + 3) / 4 * 4;
    // 54 header bytes (14 file header plus 40 info header), all zero to start, so fields not set
    // below, compression included, stay 0.
    std::vector<unsigned char> file(54 + static_cast<std::size_t>(rowBytes) * kHeight, 0);
    // Writes a 32-bit value little-endian, as BMP headers need.
    const auto put = [&file](std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()));
    put(10, 54);
    put(14, 40);
    put(18, kWidth);
    // A positive height marks the rows as stored bottom row first.
    put(22, kHeight);
    // One plane at offset 26, 24 bits per pixel at offset 28.
    file[26] = 1;
    file[28] = 24;
    // A scanned letter: white paper with dark text-like stripes and a grey gradient.
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = &file[54 + static_cast<std::size_t>(y) * rowBytes];
        for (int x = 0; x < kWidth; ++x) {
            // Ink falls in the first band of every three 12-row bands, between columns 100 and
            // 1076, with every fifth 7-pixel column left blank.
            const bool ink = (y / 12) % 3 == 0 && (x / 7) % 5 != 0 && x > 100 && x < 1076;
            const auto level = static_cast<unsigned char>(ink ? 30 + x % 20 : 235 + (x + y) % 20);
            row[x * 3] = level;
            row[x * 3 + 1] = level;
            // Bytes are in blue-green-red order, so the last byte is red, lifted by 5; `std::min`
            // caps it, e.g. level 254 gives 255, not 259.
            row[x * 3 + 2] = static_cast<unsigned char>(std::min(255, level + 5));
        }
    }
    // The temporary stream is flushed and closed at the end of this statement, before any writer
    // reads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

void WriteWithPelvora(const std::string& bitmap, const std::string& pdf)
{
    clsPDFCreator writer;
    writer.Title("");
    writer.ScaleMode(3);
    writer.PaperSize(0);
    writer.Margin(0);
    writer.Orientation(0);
    writer.InitPDFFile(pdf);
    std::int32_t width = 0;
    std::int32_t height = 0;
    writer.LoadImgFromBMPFile("Img1", bitmap, width, height, 0);
    writer.BeginPage();
    // The size in centimetres is pixels over 56: 1176 / 56 = 21 cm wide, 1663 / 56 ≈ 29.7 cm tall.
    writer.DrawImg("Img1", 0, 29, static_cast<float>(width) / 56, static_cast<float>(height) / 56);
    writer.EndPage();
    writer.ClosePDFFile();
}

void WriteWithQt(const std::string& bitmap, const std::string& pdf)
{
    const QImage image(QString::fromStdString(bitmap));
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, so the centimetre sizes scale by
    // `kPointsPerCm`.
    writer.setResolution(72);
    QPainter painter(&writer);
    // Qt measures from the top, so the image top sits at the A4 height (about 841.9 points) minus
    // 29 cm (about 822 points), near 19.8 points down.
    const double top = writer.pageLayout().fullRect(QPageLayout::Point).height() - 29 * kPointsPerCm;
    painter.drawImage(QRectF(0, top, image.width() / 56.0 * kPointsPerCm, image.height() / 56.0 * kPointsPerCm),
                      image);
    // The painter is ended before the writer is destroyed, which closes the page and the file.
    painter.end();
}

#ifdef PELVORA_BENCH_LIBHARU
void WriteWithLibharu(const std::string& bitmap, const std::string& pdf)
{
    // libharu reads no bitmap files: the rows come from our reader, turned top row first.
    const auto picture = pdf::ReadBitmapFile(bitmap, 0);
    // The reader's rows are packed with no padding, 3 bytes per pixel.
    const std::size_t rowBytes = static_cast<std::size_t>(picture->Width) * 3;
    std::vector<HPDF_BYTE> rows(rowBytes * static_cast<std::size_t>(picture->Height));
    // Row y of the reader's bottom-first samples goes to position Height − 1 − y, giving libharu
    // the top row first.
    for (int y = 0; y < picture->Height; ++y)
        std::memcpy(&rows[rowBytes * static_cast<std::size_t>(picture->Height - 1 - y)],
                    &picture->Samples[rowBytes * static_cast<std::size_t>(y)], rowBytes);
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    HPDF_Page page = HPDF_AddPage(doc);
    // 595.2 × 842 points is about A4.
    HPDF_Page_SetWidth(page, 595.2f);
    HPDF_Page_SetHeight(page, 842);
    HPDF_Image image = HPDF_LoadRawImageFromMem(doc, rows.data(), static_cast<HPDF_UINT>(picture->Width),
                                                static_cast<HPDF_UINT>(picture->Height), HPDF_CS_DEVICE_RGB, 8);
    const auto width = static_cast<HPDF_REAL>(picture->Width / 56.0 * kPointsPerCm);
    const auto height = static_cast<HPDF_REAL>(picture->Height / 56.0 * kPointsPerCm);
    // The PDF origin is the bottom-left corner, so the lower edge is placed at 29 cm minus the
    // image height, putting the top edge at 29 cm.
    HPDF_Page_DrawImage(page, image, 0, static_cast<HPDF_REAL>(29 * kPointsPerCm) - height, width, height);
    HPDF_SaveToFile(doc, pdf.c_str());
    HPDF_Free(doc);
}
#endif

struct Writer {
    const char* Name;
    std::function<void(const std::string&, const std::string&)> Write;
};

// Runs `writer` `repetitions` times in a child process; the child sends back its median time.
void Measure(const Writer& writer, const std::string& bitmap, const std::string& pdf, int repetitions)
{
    // The pipe carries only the child's median back to the parent. Its peak memory comes
    // separately from `wait4`.
    int channel[2];
    if (pipe(channel) != 0)
        return;
    const pid_t child = fork();
    // Each writer runs in a fresh fork, so memory it allocates never shows in another writer's
    // peak.
    if (child == 0) {
        close(channel[0]);
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            const auto start = std::chrono::steady_clock::now();
            writer.Write(bitmap, pdf);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        // For an even count this takes the upper middle: 10 runs give index 5.
        const double median = times.empty() ? 0 : times[times.size() / 2];
        // `_exit` ends the child without running destructors or exit handlers copied from the
        // parent.
        if (write(channel[1], &median, sizeof median) != sizeof median)
            _exit(1);
        _exit(0);
    }
    close(channel[1]);
    double median = 0;
    // `got` is false when the child ended before writing its median.
    const bool got = read(channel[0], &median, sizeof median) == sizeof median;
    close(channel[0]);
    int status = 0;
    rusage usage{};
    // `wait4` both reaps the child and fills `usage`. The division below by 1024 treats
    // `ru_maxrss` as kilobytes, as Linux reports it.
    wait4(child, &status, 0, &usage);
    std::error_code error;
    // The file size is taken from what the child's last run left. On error it is printed as 0.
    const auto size = std::filesystem::file_size(pdf, error);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%-16s failed\n", writer.Name);
        return;
    }
    std::printf("%-16s %10.1f ms %10.1f MB %12.2f MB\n", writer.Name, median, usage.ru_maxrss / 1024.0,
                error ? 0.0 : static_cast<double>(size) / (1024 * 1024));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument gives `atoi` 0, raised to 1.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    char folderTemplate[] = "/tmp/pelvora-pdf-bench-XXXXXX";
    // `mkdtemp` replaces the XXXXXX in the buffer itself and returns it, or null on failure.
    const char* folder = mkdtemp(folderTemplate);
    if (!folder)
        return 1;
    const std::string bitmap = std::string(folder) + "/Scansione.bmp";
    WriteScanBitmap(bitmap);

    // Qt's painter needs a GUI application; the other writers run without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The `QGuiApplication` is created only inside the Qt writer's child, at its first run, and
    // kept in a static for later runs. Its cost lands in that writer's first timing and its peak
    // memory, not in the parent.
    const auto withQt = [&argc, &argv](auto write) {
        return [&argc, &argv, write](const std::string& in, const std::string& out) {
            static QGuiApplication* app = new QGuiApplication(argc, argv);
            (void)app;
            write(in, out);
        };
    };
    // The empty writer gives the floor that fork and the measuring alone cost in time and memory.
    std::vector<Writer> writers = {
        {"baseline", [](const std::string&, const std::string&) {}},
        {"clsPDFCreator", WriteWithPelvora},
        {"QPdfWriter", withQt(WriteWithQt)},
    };
#ifdef PELVORA_BENCH_LIBHARU
    writers.push_back({"libharu", WriteWithLibharu});
#else
    std::printf("libharu not built in (install libhpdf-dev and configure again)\n");
#endif

    std::printf("scan page %dx%d, 24 bits, median of %d runs\n", kWidth, kHeight, repetitions);
    std::printf("%-16s %13s %13s %15s\n", "writer", "time", "peak RSS", "file size");
    for (const Writer& writer : writers)
        Measure(writer, bitmap, std::string(folder) + "/" + writer.Name + ".pdf", repetitions);
    // Removes the bitmap and every PDF written.
    std::filesystem::remove_all(folder);
    return 0;
}
