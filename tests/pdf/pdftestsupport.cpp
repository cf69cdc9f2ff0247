/*
 * Helpers shared by the PDF tests: they read and write files, run qpdf, find objects, streams and
 * page contents in the written bytes, build bitmap files byte by byte, and set up the fixture that
 * owns the writer. The finders rely on CR LF line ends and "N 0 obj" headers at line starts. They
 * work by plain text search without parsing.
 */
#include "pdftestsupport.h"

#include <QProcess>
#include <fstream>
#include <iterator>

namespace pdftest {

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, because the iterator starts at end of
    // stream.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

ToolResult RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to 120000 ms. A crashed tool reports -1, and the merged channels return stdout and
    // stderr together.
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

void ExpectSoundPdf(const std::string& path)
{
    const ToolResult check = RunTool("qpdf", {"--check", QString::fromStdString(path)});
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_EQ(check.Output.find("WARNING"), std::string::npos) << check.Output;

    const std::string pdf = ReadFileBytes(path);
    // Skipping the 10 bytes of "startxref" and CR reaches the offset, which must land on "xref" CR
    // LF.
    const std::size_t startxref = pdf.rfind("startxref\r");
    ASSERT_NE(startxref, std::string::npos);
    const std::size_t xref = std::stoul(pdf.substr(startxref + 10));
    ASSERT_EQ(pdf.compare(xref, 6, "xref\r\n"), 0);
    // The subsection header is "0 count", so the number after the first space counts all entries,
    // including free entry 0.
    const std::size_t countStart = pdf.find(' ', xref) + 1;
    const int count = std::stoi(pdf.substr(countStart));
    std::size_t line = pdf.find("\r\n", countStart) + 2;
    EXPECT_EQ(pdf.substr(line, 20), "0000000000 65535 f\r\n");
    // Entries are fixed 20-byte lines, so entry N sits 20 × N bytes after entry 0. Each must be in
    // use with generation 0 and point at "N 0 obj".
    for (int number = 1; number < count; ++number) {
        line += 20;
        const std::string entry = pdf.substr(line, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n\r\n") << "object " << number;
        const std::string head = std::to_string(number) + " 0 obj\r\n";
        EXPECT_EQ(pdf.compare(std::stoul(entry.substr(0, 10)), head.size(), head), 0) << "object " << number;
    }
    EXPECT_EQ(pdf.compare(line + 20, 7, "trailer"), 0);
}

std::string ObjectText(const std::string& pdf, int number)
{
    const std::string head = std::to_string(number) + " 0 obj\r\n";
    std::size_t start = pdf.find(head);
    // Only a header at a line start counts, so a search for object 5 skips "15 0 obj".
    while (start != std::string::npos && start != 0 && pdf[start - 1] != '\n')
        start = pdf.find(head, start + 1);
    if (start == std::string::npos)
        return {};
    start += head.size();
    // The text stops before "endobj", so it keeps the CR LF of the object's last line.
    return pdf.substr(start, pdf.find("endobj\r\n", start) - start);
}

std::string StreamData(const std::string& pdf, int number)
{
    const std::string object = ObjectText(pdf, number);
    // Adding 8 skips "stream" and CR LF. The data keeps the CR LF written before "endstream".
    const std::size_t start = object.find("stream\r\n") + 8;
    return object.substr(start, object.rfind("endstream") - start);
}

std::string PageContent(const std::string& pdf, int index)
{
    std::size_t page = 0;
    // The CR after "/Type /Page" keeps "/Type /Pages" from matching. Each search starts one byte
    // past the previous hit.
    for (int i = 0; i <= index; ++i)
        page = pdf.find("/Type /Page\r", page + 1);
    const std::size_t contents = pdf.find("/Contents ", page) + 10;
    return StreamData(pdf, std::stoi(pdf.substr(contents)));
}

std::vector<std::string> Lines(const std::string& stream)
{
    std::vector<std::string> lines;
    // A last piece without CR LF still becomes a line. A trailing CR LF adds no empty line, and an
    // empty stream gives no lines.
    for (std::size_t start = 0; start < stream.size();) {
        const std::size_t end = stream.find("\r\n", start);
        lines.push_back(stream.substr(start, end - start));
        start = end == std::string::npos ? stream.size() : end + 2;
    }
    return lines;
}

namespace {

// Overwrites the low size bytes of value at offset in little-endian order, into bytes already
// present.
void PutLe(std::string& bytes, std::size_t offset, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string BitmapFixture::Bytes() const
{
    // Rows are padded to a multiple of 4 bytes, so width 1 at 24 bits gives (24 + 31) / 32 × 4 =
    // 4.
    const std::size_t rowBytes = (static_cast<std::size_t>(Width) * BitsPerPixel + 31) / 32 * 4;
    // The 14-byte file header plus the info header, never below 54, so a small InfoSize still
    // leaves room for the fields written below.
    const std::size_t paletteOffset = std::max<std::size_t>(14 + InfoSize, 54);
    const std::size_t pixelOffset = paletteOffset + Palette.size();
    std::string bytes(pixelOffset, '\0');
    bytes.replace(0, 2, Signature);
    PutLe(bytes, 10, static_cast<std::uint32_t>(pixelOffset), 4);
    PutLe(bytes, 14, InfoSize, 4);
    PutLe(bytes, 18, static_cast<std::uint32_t>(Width), 4);
    PutLe(bytes, 22, static_cast<std::uint32_t>(Height), 4);
    PutLe(bytes, 26, 1, 2);
    PutLe(bytes, 28, static_cast<std::uint32_t>(BitsPerPixel), 2);
    PutLe(bytes, 30, Compression, 4);
    PutLe(bytes, 46, ColorsUsed, 4);
    std::copy(Palette.begin(), Palette.end(), bytes.begin() + static_cast<std::ptrdiff_t>(paletteOffset));
    for (const auto& row : Rows) {
        std::string padded(rowBytes, '\0');
        std::copy(row.begin(), row.end(), padded.begin());
        bytes += padded;
    }
    // The size is written after the rows and before truncation, so a truncated file declares more
    // bytes than it holds.
    PutLe(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
    // min keeps a TruncateBy larger than the file from underflowing, and the result is then empty.
    bytes.resize(bytes.size() - std::min(TruncateBy, bytes.size()));
    return bytes;
}

PdfTest::PdfTest()
    : File(PathOf("test.pdf"))
{
    // A fixed clock and digit make every run write the same bytes.
    Writer.SetClock([] { return clsPDFCreator::LocalTime{2026, 12, 13, 15, 41, 29}; });
    Writer.SetRandomDigit([] { return 4; });
}

std::string PdfTest::PathOf(const std::string& name) const
{
    return Folder.filePath(QString::fromStdString(name)).toStdString();
}

std::string PdfTest::Finish()
{
    // Call once per test, after all drawing. The file is closed before qpdf and the offset checks
    // read it.
    Writer.ClosePDFFile();
    ExpectSoundPdf(File);
    return ReadFileBytes(File);
}

} // namespace pdftest
