/*
 * Checks the document side of clsPDFCreator through finished files: object order and numbering,
 * the cross-reference, the information and catalog dictionaries, the page tree's boxes, content
 * stream lengths, image placement, file naming and the order of calls the writer requires. Objects
 * 1 and 2 are written at the start and the page tree 3 and resources 4 at the end, while each
 * image, page, stream and length between takes the next number from 5. Most tests use the
 * fixture's Writer and Finish, and cases that need other settings build a fresh writer for each
 * case.
 */
#include "pdftestsupport.h"

#include <filesystem>
#include <functional>

using namespace pdftest;

namespace {

// The register's scan step: a bitmap becomes a one-page A4 PDF, 56 pixels to the centimetre.
void WriteScanPage(clsPDFCreator& writer, const std::string& pdfPath, const std::string& bitmapPath)
{
    // An empty title, centimetres (mode 3), A4 (size 0), no margin and portrait.
    writer.Title("");
    writer.ScaleMode(3);
    writer.PaperSize(0);
    writer.Margin(0);
    writer.Orientation(0);
    writer.InitPDFFile(pdfPath);
    std::int32_t width = 0;
    std::int32_t height = 0;
    writer.LoadImgFromBMPFile("Img1", bitmapPath, width, height, 0);
    writer.BeginPage();
    // The top edge goes at 29 cm, and the size at 56 pixels to the centimetre is 1176 / 56 = 21 cm
    // by 1663 / 56 ≈ 29.7 cm, the A4 page.
    writer.DrawImg("Img1", 0, 29, static_cast<float>(width) / 56, static_cast<float>(height) / 56);
    writer.EndPage();
    writer.ClosePDFFile();
}

BitmapFixture ScanBitmap()
{
    BitmapFixture scan;
    scan.Width = 1176;
    scan.Height = 1663;
    for (int y = 0; y < scan.Height; ++y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(scan.Width) * 3);
        // Bytes cycle through 0 to 250, shifted by the row number so that rows differ; each row is
        // 3528 bytes, already a multiple of four.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<std::uint8_t>((i + static_cast<std::size_t>(y)) % 251);
        scan.Rows.push_back(std::move(row));
    }
    return scan;
}

std::size_t ObjectPosition(const std::string& pdf, int number)
{
    // The leading newline keeps object 1 from matching inside "11 0 obj".
    return pdf.find("\n" + std::to_string(number) + " 0 obj\r\n");
}

} // namespace

TEST_F(PdfTest, ScanSequenceWritesOneImagePageWithACompleteCrossReference)
{
    const std::string bitmap = PathOf("Scansione.bmp");
    WriteFileBytes(bitmap, ScanBitmap().Bytes());
    WriteScanPage(Writer, File, bitmap);
    ExpectSoundPdf(File);
    const std::string pdf = ReadFileBytes(File);

    std::size_t previous = 0;
    // Info and catalog come first, then the image and its length, then the page, its content and
    // that content's length, and last the resources and page tree.
    for (const int number : {1, 2, 5, 6, 7, 8, 9, 4, 3}) {
        const std::size_t position = ObjectPosition(pdf, number);
        ASSERT_NE(position, std::string::npos) << number;
        EXPECT_GT(position, previous) << number;
        previous = position;
    }
    // Ten entries: the free entry 0 plus objects 1 to 9.
    EXPECT_NE(pdf.find("xref\r\n0 10\r\n"), std::string::npos);
    EXPECT_NE(pdf.find("/Size 10\r"), std::string::npos);
    EXPECT_EQ(ObjectText(pdf, 3), "<<\r/Type /Pages\r/Count 1\r/MediaBox [0 0 595.2 842]\r/CropBox [0 0 595.2 842]\r"
                                  "\r/Kids [7 0 R  ]\r/Resources 4 0 R\r>>\r\n");
    EXPECT_EQ(ObjectText(pdf, 4), "<<\r/ProcSet [/PDF /Text /ImageB /ImageC /ImageI ]\r/XObject <<\r/Img1 5 0 R \r\r>>"
                                  "\r>>\r\n");
    EXPECT_EQ(pdf.substr(pdf.size() - 8), "%%EOF\r\r\n");

    const ToolResult images = RunTool("pdfimages", {"-list", QString::fromStdString(File)});
    const std::vector<std::string> lines = Lines(images.Output);
    ASSERT_GE(lines.size(), 1u);
    EXPECT_NE(images.Output.find("1176  1663  rgb     3   8  image"), std::string::npos) << images.Output;
    EXPECT_EQ(images.Output.find("smask"), std::string::npos) << images.Output;
}

TEST_F(PdfTest, InformationDictionaryCarriesTitleStampAndProgramNames)
{
    const std::vector<std::pair<std::function<void(clsPDFCreator&)>, std::string>> cases = {
        {[](clsPDFCreator&) {}, "/Title (\\(senza titolo\\))"},
        {[](clsPDFCreator& w) { w.Title(""); }, "/Title ()"},
        {[](clsPDFCreator& w) { w.Title("a(b)\\c"); }, "/Title (a\\(b\\)\\\\c)"},
        {[](clsPDFCreator& w) { w.Title("Città"); }, "/Title (Citt\xE0)"},
    };
    // Parentheses and backslashes in the title are escaped, a non-ASCII letter is written as one
    // code-page byte (0xE0 for à), and with no Title call a default title is used.
    for (const auto& [setTitle, expected] : cases) {
        clsPDFCreator writer;
        // A fixed clock makes the CreationDate line exact enough to compare.
        writer.SetClock([] { return clsPDFCreator::LocalTime{2026, 3, 4, 5, 6, 7}; });
        setTitle(writer);
        writer.InitPDFFile(File);
        writer.ClosePDFFile();
        ExpectSoundPdf(File);
        const std::string info = ObjectText(ReadFileBytes(File), 1);
        EXPECT_EQ(info, "<<\r" + expected + "\r/Author (Tavolent)\r/Creator  (Pelvora)\r/Producer (Pelvora clsPDFCreator)"
                        "\r/CreationDate (D:20260304050607+01'00')\r>>\r\n");
    }
}

TEST_F(PdfTest, DocumentWithoutPagesHasAnEmptyPageTree)
{
    Writer.InitPDFFile(File);
    const std::string pdf = Finish();
    // With no pages the tree has count 0 and empty kids, and the resources list only the PDF and
    // Text procedure sets.
    EXPECT_NE(ObjectText(pdf, 3).find("/Count 0\r"), std::string::npos);
    EXPECT_NE(ObjectText(pdf, 3).find("/Kids [ ]\r"), std::string::npos);
    EXPECT_EQ(ObjectText(pdf, 4), "<<\r/ProcSet [/PDF /Text ]\r>>\r\n");
    EXPECT_EQ(ObjectText(pdf, 2), "<<\r/Type /Catalog\r/Pages 3 0 R\r/PageLayout /OneColumn\r/PageMode /UseNone\r"
                                  "/Lang (it) \r/ViewerPreferences << /HideToolbar false /DisplayDocTitle true "
                                  "/HideWindowUI false >>\r>>\r\n");
}

TEST_F(PdfTest, PaperSizeScaleModeMarginAndOrientationSetThePageTree)
{
    struct Case {
        std::function<void(clsPDFCreator&)> Setup;
        std::string Boxes;
    };
    // The default is A4 at 595.2 by 842 points. Lengths follow the scale in force when they are
    // set: 21 cm gives 595.276 and 11 in gives 792, while a 10 mm margin stays 28.346 after
    // switching back to points. A later PaperSize replaces the width, an unknown size 7 leaves
    // Letter as it was, orientation 1 adds Rotate 90 and orientation 2 adds nothing.
    const std::vector<Case> cases = {
        {[](clsPDFCreator&) {}, "/MediaBox [0 0 595.2 842]\r/CropBox [0 0 595.2 842]\r\r"},
        {[](clsPDFCreator& w) { w.ScaleMode(3), w.PaperWidth(21); }, "/MediaBox [0 0 595.276 842]\r/CropBox [0 0 595.276 842]\r\r"},
        {[](clsPDFCreator& w) { w.ScaleMode(3), w.PaperWidth(21), w.PaperSize(0); },
         "/MediaBox [0 0 595.2 842]\r/CropBox [0 0 595.2 842]\r\r"},
        {[](clsPDFCreator& w) { w.ScaleMode(1), w.PaperHeight(11); }, "/MediaBox [0 0 595.2 792]\r/CropBox [0 0 595.2 792]\r\r"},
        {[](clsPDFCreator& w) { w.PaperSize(1); }, "/MediaBox [0 0 842 1190.5]\r/CropBox [0 0 842 1190.5]\r\r"},
        {[](clsPDFCreator& w) { w.PaperSize(2); }, "/MediaBox [0 0 612 792]\r/CropBox [0 0 612 792]\r\r"},
        {[](clsPDFCreator& w) { w.PaperSize(3); }, "/MediaBox [0 0 612 864]\r/CropBox [0 0 612 864]\r\r"},
        {[](clsPDFCreator& w) { w.PaperSize(2), w.PaperSize(7); }, "/MediaBox [0 0 612 792]\r/CropBox [0 0 612 792]\r\r"},
        {[](clsPDFCreator& w) { w.Margin(10); }, "/MediaBox [0 0 595.2 842]\r/CropBox [10 10 585.2 832]\r\r"},
        {[](clsPDFCreator& w) { w.ScaleMode(2), w.Margin(10), w.ScaleMode(0); },
         "/MediaBox [0 0 595.2 842]\r/CropBox [28.346 28.346 566.854 813.654]\r\r"},
        {[](clsPDFCreator& w) { w.ScaleMode(9), w.PaperSize(2), w.Margin(5), w.PaperWidth(100); },
         "/MediaBox [0 0 0 792]\r/CropBox [0 0 0 792]\r\r"},
        {[](clsPDFCreator& w) { w.Orientation(1); }, "/MediaBox [0 0 595.2 842]\r/CropBox [0 0 595.2 842]\r/Rotate 90\r"},
        {[](clsPDFCreator& w) { w.Orientation(2); }, "/MediaBox [0 0 595.2 842]\r/CropBox [0 0 595.2 842]\r\r"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        clsPDFCreator writer;
        cases[i].Setup(writer);
        writer.InitPDFFile(File);
        writer.BeginPage();
        writer.EndPage();
        writer.ClosePDFFile();
        ExpectSoundPdf(File);
        // Each case's boxes must come right before /Kids, so an extra or missing Rotate line fails
        // the match.
        EXPECT_NE(ObjectText(ReadFileBytes(File), 3).find(cases[i].Boxes + "/Kids"), std::string::npos)
            << "case " << i << ": " << ObjectText(ReadFileBytes(File), 3);
    }
}

TEST_F(PdfTest, ContentStreamLengthCountsEveryByteUpToEndstream)
{
    Writer.InitPDFFile(File);
    // BeginPage returns the number of the page it opens.
    EXPECT_EQ(Writer.BeginPage(), 1);
    Writer.EndPage();
    EXPECT_EQ(Writer.BeginPage(), 2);
    Writer.DrawImg("Img1", 1, 2, 3, 4);
    Writer.EndPage();
    EXPECT_EQ(Writer.Pages(), 2);
    const std::string pdf = Finish();
    // The first page holds objects 5 to 7 and the second 8 to 10: the page, its content stream,
    // then the stream's length as a separate object.
    EXPECT_EQ(ObjectText(pdf, 5), "<<\r/Type /Page\r/Parent 3 0 R\r/Contents 6 0 R\r>>\r\n");
    EXPECT_EQ(ObjectText(pdf, 6), "<< /Length 7 0 R >>\rstream\r\nendstream\r\n");
    EXPECT_EQ(ObjectText(pdf, 7), "0\r\n");
    // DrawImg accepts a name never loaded, and the Length counts every byte through the CR LF
    // before endstream.
    const std::string content = "q\r3  0 0 -4 1 2 cm\r/Img1 Do\rQ\r\n";
    EXPECT_EQ(StreamData(pdf, 9), content);
    EXPECT_EQ(ObjectText(pdf, 10), std::to_string(content.size()) + "\r\n");
    EXPECT_NE(ObjectText(pdf, 3).find("/Kids [5 0 R 8 0 R  ]"), std::string::npos);
}

TEST_F(PdfTest, DrawImgPlacesTheTopEdgeAtTheGivenHeight)
{
    // The matrix is width, 0, 0, minus height, x, y, so the top edge sits at y and the image
    // extends downward: 29 cm is 822.047 points and 29.7 cm is 841.89. A height of -40 becomes a
    // positive 40, and zero stays 0.
    const std::vector<std::tuple<int, float, float, float, float, std::string>> cases = {
        {3, 0, 29, 21, 29.7f, "595.276  0 0 -841.89 0 822.047 cm"},
        {0, 10, 20, 30, -40, "30  0 0 40 10 20 cm"},
        {0, 0, 0, 5, 0, "5  0 0 0 0 0 cm"},
    };
    for (const auto& [scaleMode, x, y, width, height, matrix] : cases) {
        clsPDFCreator writer;
        writer.ScaleMode(scaleMode);
        writer.InitPDFFile(File);
        writer.BeginPage();
        writer.DrawImg("Img1", x, y, width, height);
        writer.EndPage();
        writer.ClosePDFFile();
        EXPECT_EQ(PageContent(ReadFileBytes(File), 0), "q\r" + matrix + "\r/Img1 Do\rQ\r\n");
    }
}

TEST_F(PdfTest, EmptyFileNameMakesAFreshFileInTheDefaultFolder)
{
    // With no default folder set, an empty name is a logic error.
    EXPECT_THROW(Writer.InitPDFFile(""), std::logic_error);

    Writer.DefaultFolder(Folder.path().toStdString());
    int digit = 4;
    Writer.SetRandomDigit([&digit] { return digit++; });
    // The name is a tilde followed by that number in upper-case hex, 131541294 being 7D7292E;
    // because the file exists the next digit is drawn, giving 131541295 and ~7D7292F.
    const std::string existing = PathOf("~7D7292E.pdf"); // 13, 15:41:29 and digit 4 give 131541294
    WriteFileBytes(existing, "keep me");

    const std::string made = Writer.InitPDFFile();
    EXPECT_EQ(made, PathOf("~7D7292F.pdf")); // digit 5: the existing file is left alone
    Writer.ClosePDFFile();
    ExpectSoundPdf(made);
    EXPECT_EQ(ReadFileBytes(existing), "keep me");
}

TEST_F(PdfTest, CallsOutOfOrderFailWithoutBreakingTheFile)
{
    // Without InitPDFFile, neither opening a page nor closing is allowed.
    clsPDFCreator unopened;
    EXPECT_THROW(unopened.BeginPage(), std::logic_error);
    EXPECT_THROW(unopened.ClosePDFFile(), std::logic_error);

    const std::vector<std::uint8_t> pixel = {1, 2, 3};
    Writer.InitPDFFile(File);
    // Each refused call throws without changing state, so the later EndPage and Finish still give
    // a one-page file, and closing a second time throws.
    EXPECT_THROW(Writer.EndPage(), std::logic_error);
    EXPECT_THROW(Writer.DrawImg("Img1", 0, 0, 1, 1), std::logic_error);
    Writer.BeginPage();
    EXPECT_THROW(Writer.BeginPage(), std::logic_error);
    EXPECT_THROW(Writer.LoadImgFromArray("Img1", pixel, {}, 1, 1, 24), std::logic_error);
    EXPECT_THROW(Writer.ClosePDFFile(), std::logic_error);
    Writer.EndPage();
    const std::string pdf = Finish();
    EXPECT_THROW(Writer.ClosePDFFile(), std::logic_error);
    EXPECT_NE(ObjectText(pdf, 3).find("/Count 1\r"), std::string::npos);
}

TEST_F(PdfTest, NamesOutsidePlainPdfNamesAreRefused)
{
    const std::vector<std::uint8_t> pixel = {1, 2, 3};
    Writer.InitPDFFile(File);
    // Empty names, spaces, slashes, delimiters and non-ASCII letters are refused, and
    // LoadImgFromBMPFile refuses them before opening the file.
    for (const char* name : {"", "Img 1", "a/b", "Img1>>", "Città"}) {
        std::int32_t width = 7;
        std::int32_t height = 7;
        EXPECT_THROW(Writer.LoadImgFromArray(name, pixel, {}, 1, 1, 24), std::invalid_argument) << name;
        EXPECT_THROW(Writer.LoadImgFromBMPFile(name, PathOf("none.bmp"), width, height), std::invalid_argument) << name;
    }
    Writer.BeginPage();
    // DrawImg also refuses a name that would inject content operators.
    EXPECT_THROW(Writer.DrawImg("Img1 Do Q", 0, 0, 1, 1), std::invalid_argument);
    Writer.EndPage();
    const std::string pdf = Finish();
    EXPECT_NE(ObjectText(pdf, 5).find("/Contents 6 0 R"), std::string::npos); // nothing was defined
}

TEST_F(PdfTest, SecondInitStartsAFreshDocument)
{
    const std::vector<std::uint8_t> pixel = {1, 2, 3};
    Writer.InitPDFFile(PathOf("first.pdf"));
    Writer.LoadImgFromArray("Img1", pixel, {}, 1, 1, 24);
    Writer.BeginPage();
    // A second InitPDFFile drops the open page, the loaded image and the page count of the first
    // document.
    Writer.InitPDFFile(File);
    EXPECT_EQ(Writer.Pages(), 0);
    Writer.BeginPage();
    Writer.EndPage();
    const std::string pdf = Finish();
    EXPECT_EQ(ObjectText(pdf, 4), "<<\r/ProcSet [/PDF /Text ]\r>>\r\n");
    EXPECT_NE(ObjectText(pdf, 3).find("/Count 1\r"), std::string::npos);
}

TEST_F(PdfTest, FileThatCannotBeCreatedIsReported)
{
    // A file that cannot be created throws, and the writer stays unopened.
    EXPECT_THROW(Writer.InitPDFFile(PathOf("missing/folder/x.pdf")), std::system_error);
    EXPECT_THROW(Writer.BeginPage(), std::logic_error);
}
