/*
 * Builds bitmap files from BitmapFixture values, writes them to the test folder and checks what
 * pdf::ReadBitmapFile returns, then what the writer's image loaders put into the PDF. Read
 * overwrites one file on each call and reads it with a colour space: 0 keeps colour, and 1 turns
 * samples or palette entries into pdf::GreyLevel values. The writer tests check the numbered
 * image, length and palette objects, the out-parameters on failure, and the argument checks of
 * LoadImgFromArray.
 */
#include "pdf/bitmapreader.h"
#include "pdftestsupport.h"

#include <filesystem>
#include <fstream>

using namespace pdftest;
using namespace std::string_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Three pixels a row, two rows: bottom row white, red, blue; top row black, green, grey.
BitmapFixture Colour3x2()
{
    BitmapFixture fixture;
    fixture.Width = 3;
    fixture.Height = 2;
    // Pixels are stored blue, green, red, so {0, 0, 255} is the red pixel, and the first row
    // listed is the bottom one.
    fixture.Rows = {{255, 255, 255, 0, 0, 255, 255, 0, 0}, {0, 0, 0, 0, 255, 0, 128, 128, 128}};
    return fixture;
}

// A palette of `entries` entries: entry i is red i, green 2i, blue 3i (modulo 256).
Bytes Palette(int entries)
{
    // Quads are stored blue, green, red, then zero, hence the bytes 3i, 2i, i; the reader turns
    // entry 1 into the triple 1, 2, 3.
    Bytes quads;
    for (int i = 0; i < entries; ++i)
        quads.insert(quads.end(), {static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(2 * i),
                                   static_cast<std::uint8_t>(i), 0});
    return quads;
}

// Height is the row count, and the palette always has every entry the depth allows: 2, 16 or 256.
BitmapFixture Indexed(int width, int bits, std::vector<Bytes> rows)
{
    BitmapFixture fixture;
    fixture.Width = width;
    fixture.Height = static_cast<int>(rows.size());
    fixture.BitsPerPixel = bits;
    fixture.Rows = std::move(rows);
    fixture.Palette = Palette(1 << bits);
    return fixture;
}

class BitmapTest : public PdfTest {
protected:
    std::optional<pdf::BitmapImage> Read(const BitmapFixture& fixture, std::int32_t colorSpace = 0)
    {
        const std::string path = PathOf("picture.bmp");
        WriteFileBytes(path, fixture.Bytes());
        return pdf::ReadBitmapFile(path, colorSpace);
    }
};

} // namespace

TEST_F(BitmapTest, TwentyFourBitRowsBecomeRgbOrGreySamplesBottomRowFirst)
{
    // Colour rows come back as red-green-blue, bottom row first. The buffer is 24 bytes, the size
    // of two 12-byte file rows, with the 18 pixel bytes first and six zeros after them.
    const auto colour = Read(Colour3x2(), 0);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->Samples, (Bytes{255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 128, 128, 128,
                                      0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(colour->Palette.empty());
    EXPECT_EQ(colour->BitsPerPixel, 24);

    const auto grey = Read(Colour3x2(), 1);
    ASSERT_TRUE(grey);
    // Grey gives one byte per pixel and nothing after: white 255, red 84, blue 28, black 0, green
    // 150, and mid grey 128 becomes 132.
    EXPECT_EQ(grey->Samples, (Bytes{255, 84, 28, 0, 150, 132}));
}

TEST(GreyLevelTest, WeighsRedGreenBlueAndCapsAt255)
{
    // Full red, green and blue weigh 84, 150 and 28, which together exceed 255, so white is
    // capped.
    EXPECT_EQ(pdf::GreyLevel(255, 255, 255), 255);
    EXPECT_EQ(pdf::GreyLevel(255, 0, 0), 84);
    EXPECT_EQ(pdf::GreyLevel(0, 0, 255), 28);
    EXPECT_EQ(pdf::GreyLevel(0, 0, 0), 0);
    EXPECT_EQ(pdf::GreyLevel(50, 0, 0), 16); // 16.5 goes to the even 16
}

TEST_F(BitmapTest, IndexedRowsKeepTheirBytesWithoutPadding)
{
    struct Case {
        BitmapFixture Fixture;
        Bytes Samples;
        std::size_t PaletteBytes;
    };
    const std::vector<Case> cases = {
        {Indexed(3, 8, {{1, 2, 3}, {4, 5, 6}}), {1, 2, 3, 4, 5, 6}, 768},
        {Indexed(33, 1, {{0xF0, 0, 0, 0, 0x80}, {1, 2, 3, 4, 0}}), {0xF0, 0, 0, 0, 0x80, 1, 2, 3, 4, 0}, 6},
        {Indexed(8, 1, {{0xA5}, {0x5A}}), {0xA5, 0x5A}, 6},
        {Indexed(7, 4, {{0x12, 0x34, 0x56, 0x70}}), {0x12, 0x34, 0x56, 0x70}, 48},
    };
    // Samples keep the packed indices without row padding, so 33 one-bit pixels take five bytes a
    // row. The palette has three bytes per entry: 768 for 8 bits, 48 for 4 and 6 for 1.
    for (const auto& [fixture, samples, paletteBytes] : cases) {
        const auto image = Read(fixture);
        ASSERT_TRUE(image) << fixture.Width;
        EXPECT_EQ(image->Samples, samples) << fixture.Width;
        ASSERT_EQ(image->Palette.size(), paletteBytes) << fixture.Width;
        EXPECT_EQ((Bytes(image->Palette.begin(), image->Palette.begin() + 6)), (Bytes{0, 0, 0, 1, 2, 3}));
    }
    // In grey the palette keeps one byte per entry, and entry 10 (red 10, green 20, blue 30)
    // becomes its grey level.
    const auto grey = Read(Indexed(3, 8, {{1, 2, 3}}), 1);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->Palette.size(), 256u);
    EXPECT_EQ(grey->Palette[10], pdf::GreyLevel(10, 20, 30));
}

TEST_F(BitmapTest, ShortPaletteIsReadAsFarAsTheFileStoresIt)
{
    BitmapFixture fixture = Indexed(3, 8, {{0, 1, 2}});
    fixture.Palette = Palette(2);
    fixture.ColorsUsed = 2;
    // Only two entries are stored, yet the reader still returns 768 bytes, and the third entry,
    // absent from the file, reads as zero.
    const auto image = Read(fixture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Palette.size(), 768u);
    EXPECT_EQ((Bytes(image->Palette.begin(), image->Palette.begin() + 9)), (Bytes{0, 0, 0, 1, 2, 3, 0, 0, 0}));
}

TEST_F(BitmapTest, FilesTheReaderCannotReadSoundlyAreRefused)
{
    std::vector<std::pair<std::string, BitmapFixture>> cases;
    const auto variant = [&](std::string label, auto change) {
        // Each variant changes one field of the valid colour fixture, so each refusal is due to
        // that field alone.
        BitmapFixture fixture = Colour3x2();
        change(fixture);
        cases.emplace_back(std::move(label), std::move(fixture));
    };
    variant("not BM", [](BitmapFixture& f) { f.Signature = "MB"; });
    variant("16 bits", [](BitmapFixture& f) { f.BitsPerPixel = 16; });
    variant("32 bits", [](BitmapFixture& f) { f.BitsPerPixel = 32; });
    variant("run-length", [](BitmapFixture& f) { f.Compression = 1; });
    variant("core header", [](BitmapFixture& f) { f.InfoSize = 12; });
    variant("truncated", [](BitmapFixture& f) { f.TruncateBy = 1; });
    variant("huge", [](BitmapFixture& f) { f.Width = 70000; });
    variant("huge in the file", [](BitmapFixture& f) { f.Height = 60000; });
    variant("65535 x 65535 in a small file", [](BitmapFixture& f) { f.Width = f.Height = 65535; });
    variant("top-down", [](BitmapFixture& f) { f.Height = -2; });
    variant("no width", [](BitmapFixture& f) { f.Width = 0; });
    variant("shorter than a header", [](BitmapFixture& f) { f.TruncateBy = 40; });

    for (const auto& [label, fixture] : cases)
        EXPECT_FALSE(Read(fixture)) << label;
    // A missing file also gives an empty result rather than an exception.
    EXPECT_FALSE(pdf::ReadBitmapFile(PathOf("missing.bmp"), 0));
}

TEST_F(BitmapTest, PixelCountAboveTheBoundIsRefusedEvenWhenTheFileHoldsIt)
{
    // A sparse file as long as the rows it declares: 20000 x 20000 bytes of pixels.
    BitmapFixture fixture = Indexed(4, 8, {{1, 2, 3, 4}});
    const std::string path = PathOf("sparse.bmp");
    WriteFileBytes(path, fixture.Bytes());
    {
        // The stream closes at the end of this block, so both writes reach the file before it is
        // resized.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const char side[4] = {0x20, 0x4e, 0, 0};  // 20000
        // Offset 18 is the width field, after the 14-byte file header and the info header's 4-byte
        // size; the height follows at 22, so two writes in a row set both.
        file.seekp(18);
        file.write(side, 4);
        file.write(side, 4);
    }
    // The added 400,000,000 zero bytes are exactly 20000 rows of 20000 one-byte indices, so the
    // file is long enough and only the pixel-count bound can refuse it.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + std::uintmax_t{20000} * 20000);
    EXPECT_FALSE(pdf::ReadBitmapFile(path, 0));
}

TEST_F(BitmapTest, RefusedFileDefinesNothingAndKeepsTheSizes)
{
    BitmapFixture fixture = Colour3x2();
    fixture.BitsPerPixel = 16;
    const std::string refused = PathOf("refused.bmp");
    WriteFileBytes(refused, fixture.Bytes());
    const std::string good = PathOf("good.bmp");
    WriteFileBytes(good, Colour3x2().Bytes());

    std::int32_t width = 7;
    std::int32_t height = 9;
    Writer.InitPDFFile(File);
    // Both failures return false, leave width and height as they were and take no object number:
    // the first image object, 5, is Img2.
    EXPECT_FALSE(Writer.LoadImgFromBMPFile("Img1", refused, width, height));
    EXPECT_FALSE(Writer.LoadImgFromBMPFile("Img1", PathOf("missing.bmp"), width, height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_TRUE(Writer.LoadImgFromBMPFile("Img2", good, width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    const std::string pdf = Finish();
    EXPECT_NE(ObjectText(pdf, 5).find("/Name /Img2"), std::string::npos);
}

TEST_F(BitmapTest, ImageObjectsDescribeColourSpaceLengthAndPalette)
{
    const std::string colour = PathOf("colour.bmp");
    WriteFileBytes(colour, Colour3x2().Bytes());
    const std::string indexed = PathOf("indexed.bmp");
    WriteFileBytes(indexed, Indexed(33, 1, {{0xF0, 0, 0, 0, 0x80}}).Bytes());
    std::int32_t width = 0;
    std::int32_t height = 0;
    Writer.InitPDFFile(File);
    // Each image takes the next object number and its Length the one after (5 and 6, 7 and 8, 9
    // and 10), with the palette stream as 11.
    ASSERT_TRUE(Writer.LoadImgFromBMPFile("Img1", colour, width, height, 0));
    ASSERT_TRUE(Writer.LoadImgFromBMPFile("Grey", colour, width, height, 1));
    ASSERT_TRUE(Writer.LoadImgFromBMPFile("Mono", indexed, width, height, 0));
    Writer.BeginPage();
    Writer.DrawImg("Img1", 0, 100, 30, 20);
    Writer.DrawImg("Grey", 40, 100, 30, 20);
    Writer.DrawImg("Mono", 80, 100, 33, 1);
    Writer.EndPage();
    const std::string pdf = Finish();

    const std::string head = "<<\r/Type /XObject\r/Subtype /Image\r/Name /Img1\r/Width 3\r/Height 2\r\n"
                             "/BitsPerComponent 8\r/ColorSpace /DeviceRGB\r/Length 6 0 R\r\n>>\rstream\r\n";
    EXPECT_EQ(ObjectText(pdf, 5).substr(0, head.size()), head);
    EXPECT_EQ(StreamData(pdf, 5).size(), 24u + 1); // the samples, then the CR before "endstream"
    EXPECT_EQ(ObjectText(pdf, 6), "24\r\n");
    EXPECT_NE(ObjectText(pdf, 7).find("/ColorSpace /DeviceGray\r/Length 8 0 R"), std::string::npos);
    EXPECT_EQ(ObjectText(pdf, 8), "6\r\n");
    // The indexed colour space gives the highest index, which is 1 for two entries, and object 11
    // holds those two entries as six red-green-blue bytes.
    EXPECT_NE(ObjectText(pdf, 9).find("/BitsPerComponent 1\r/ColorSpace [/Indexed /DeviceRGB 1 11 0 R]\r/Length 10 0 R"),
              std::string::npos);
    EXPECT_EQ(ObjectText(pdf, 10), "5\r\n");
    EXPECT_EQ(ObjectText(pdf, 11), "<</Length 6 >>\rstream\r\n\0\0\0\x01\x02\x03\rendstream\r\n"s);
    EXPECT_EQ(ObjectText(pdf, 4), "<<\r/ProcSet [/PDF /Text /ImageB /ImageC /ImageI ]\r/XObject <<\r"
                                  "/Img1 5 0 R \r/Grey 7 0 R \r/Mono 9 0 R \r\r>>\r>>\r\n");

    // pdfimages must read the three images as rgb, gray and index.
    const ToolResult images = RunTool("pdfimages", {"-list", QString::fromStdString(File)});
    EXPECT_NE(images.Output.find("3     2  rgb "), std::string::npos) << images.Output;
    EXPECT_NE(images.Output.find("3     2  gray"), std::string::npos) << images.Output;
    EXPECT_NE(images.Output.find("33     1  index"), std::string::npos) << images.Output;
}

TEST_F(BitmapTest, Ascii85StreamsCountTheirClosingMark)
{
    const std::vector<std::uint8_t> samples = {0, 0, 0, 0};
    const std::vector<std::uint8_t> palette(256 * 3, 0);
    Writer.EncodeASCII85(true);
    Writer.InitPDFFile(File);
    Writer.LoadImgFromArray("Img1", samples, palette, 4, 1, 8);
    const std::string pdf = Finish();
    EXPECT_NE(ObjectText(pdf, 5).find("/Height 1\r/Filter /ASCII85Decode\r\n"), std::string::npos);
    // Four zero bytes encode as a single z, and the Length of 3 counts the closing ~> but not the
    // CR. The 768 zero palette bytes form 192 groups of four, hence 192 z characters plus ~>.
    EXPECT_EQ(StreamData(pdf, 5), "z~>\r");
    EXPECT_EQ(ObjectText(pdf, 6), "3\r\n");
    EXPECT_EQ(ObjectText(pdf, 7), "<</Filter /ASCII85Decode\r/Length " + std::to_string(192 + 2)
                                      + " >>\rstream\r\n" + std::string(192, 'z') + "~>\rendstream\r\n");
}

TEST_F(BitmapTest, ArraysThatDoNotDescribeAnImageAreRefused)
{
    const std::vector<std::uint8_t> rgb(6, 9);
    const std::vector<std::uint8_t> palette(6, 0);
    Writer.InitPDFFile(File);
    EXPECT_THROW(Writer.LoadImgFromArray("A", rgb, {}, 3, 1, 16), std::invalid_argument);
    EXPECT_THROW(Writer.LoadImgFromArray("A", rgb, {}, 3, 1, 24), std::invalid_argument); // 9 bytes needed
    EXPECT_THROW(Writer.LoadImgFromArray("A", rgb, {}, 0, 1, 24), std::invalid_argument);
    EXPECT_THROW(Writer.LoadImgFromArray("A", rgb, palette, 6, 1, 4), std::invalid_argument); // 16 entries needed
    // Two 24-bit pixels use the six bytes exactly; eight one-bit pixels need one byte, and a
    // longer array is accepted.
    Writer.LoadImgFromArray("A", rgb, {}, 2, 1, 24);
    Writer.LoadImgFromArray("B", rgb, palette, 8, 1, 1);
    EXPECT_THROW(Writer.LoadImgFromArray("A", rgb, {}, 2, 1, 24), std::invalid_argument); // one name, one image
    const std::string pdf = Finish();
    // Object 5 is the first A, so the refused calls took no object number.
    EXPECT_NE(ObjectText(pdf, 5).find("/Name /A\r"), std::string::npos);
}
