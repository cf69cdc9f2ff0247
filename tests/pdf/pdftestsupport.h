#pragma once

// Helpers for the PDF writer's tests: bitmap files built in the test, the objects and streams of
// a written file, and the checks of qpdf.

#include "pdf/pdfcreator.h"

#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pdftest {

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Runs a program with arguments and gives back its exit code and everything it printed.
struct ToolResult {
    int ExitCode = -1;
    std::string Output;
};
ToolResult RunTool(const QString& program, const QStringList& arguments);

// The file passes "qpdf --check" without a warning, every cross-reference line is 20 bytes and
// points at "N 0 obj", and startxref points at "xref".
void ExpectSoundPdf(const std::string& path);

// The first line of object `number` up to "endobj" (exclusive), or empty when absent.
std::string ObjectText(const std::string& pdf, int number);
// The data of the stream of object `number`: the bytes after "stream" CR LF up to "endstream".
std::string StreamData(const std::string& pdf, int number);
// The content stream of page `index` (from 0), found through the page's /Contents entry.
std::string PageContent(const std::string& pdf, int index);
// Splits a content stream into its lines (each ended by CR LF).
std::vector<std::string> Lines(const std::string& stream);

// A bitmap file as the tests want it; the default header fields describe the rows given.
struct BitmapFixture {
    int Width = 1;
    int Height = 1;
    int BitsPerPixel = 24;
    std::vector<std::vector<std::uint8_t>> Rows; // file order (bottom row first), unpadded
    std::vector<std::uint8_t> Palette;           // blue, green, red, 0 per entry
    std::string Signature = "BM";
    std::uint32_t InfoSize = 40;
    std::uint32_t Compression = 0;
    std::uint32_t ColorsUsed = 0;
    std::size_t TruncateBy = 0; // bytes cut from the end of the file

    std::string Bytes() const;
};

// A writer on a file of a private temporary folder, with a fixed clock (13 Dec 2026 15:41:29)
// and random digit (4).
class PdfTest : public ::testing::Test {
protected:
    PdfTest();
    std::string PathOf(const std::string& name) const;
    // Closes the document and gives back the file's bytes after checking the whole file.
    std::string Finish();
    // A one-page document with `draw` run inside the page and `resources` before it; gives back
    // the page's content lines.
    template <typename Draw, typename Resources = void (*)()>
    std::vector<std::string> PageLines(Draw draw, Resources resources = [] {})
    {
        Writer.InitPDFFile(File);
        resources();
        Writer.BeginPage();
        draw();
        Writer.EndPage();
        return Lines(PageContent(Finish(), 0));
    }

    QTemporaryDir Folder;
    std::string File;
    clsPDFCreator Writer;
};

} // namespace pdftest
