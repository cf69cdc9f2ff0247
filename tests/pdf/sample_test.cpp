/*
 * Writes one two-page PDF that goes through fonts, a raw image, a named drawing reused on a later
 * page, text state, line styles, paths, shapes and an image. The file is then checked with the
 * pdffonts and pdftotext command-line tools, which must read it back. The fonts must be listed
 * with their styles and the text must come back whole.
 */
#include "pdftestsupport.h"

#include <cstdlib>

using namespace pdftest;

namespace {

// A document that uses every kind of object and operator the writer has.
void WriteSample(clsPDFCreator& w, const std::string& path)
{
    w.Title("Prova di tutti gli operatori");
    w.ScaleMode(2);
    w.Margin(5);
    w.InitPDFFile(path);
    w.LoadFontStandard("H", "Helvetica", 1);
    w.LoadFont("F1", "Arial");
    w.LoadFont("F2", "Times New Roman", 3);
    w.LoadFont("F3", "Courier New", 2);
    w.LoadFont("F4", "Symbol");
    // Each of the 16 x 16 pixels takes three bytes, so the array holds 768 bytes for the 24-bit
    // image; the first two channels run in opposite directions across the pixels and the third
    // stays at 128.
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 16 * 16; ++i)
        samples.insert(samples.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 128});
    w.LoadImgFromArray("Img1", samples, {}, 16, 16, 24);
    // Everything drawn between StartObject and EndObject is kept under the name "Header" and
    // appears only where DrawObject asks for it, on the second page.
    w.StartObject("Header", 7);
    w.SetColorFill(-200);
    w.Rectangle(10, 270, 190, 20, 4, 3);
    w.SetColorFill(0);
    w.DrawText(105, 277, "Pelvora - intestazione", "F2", 14, 2);
    w.EndObject();

    w.BeginPage();
    w.SetColorFill(0);
    w.DrawText(20, 250, "a(b)", "F1", 12);
    w.DrawText(20, 240, "Città", "F1", 12);
    w.DrawText(190, 230, "Courier a destra", "F3", 10, 1);
    w.DrawText(20, 220, "abg", "F4", 12);
    w.DrawText(20, 210, "Helvetica", "H", 12);
    w.SetWordSpacing(2);
    w.SetCharSpacing(0.5f);
    w.SetTextHorizontalScaling(90);
    // In the PDF text rendering modes, 1 strokes the glyph outlines instead of filling them; going
    // back to 0 keeps the later text filled.
    w.SetTextRenderingMode(1);
    w.DrawText(120, 160, "Ruotato", "F1", 12, 0, 45);
    w.SetTextRenderingMode(0);
    w.SetColorStroke(255);
    w.SetLineWidth(0.5f);
    w.SetDash(2, 1);
    w.SetLineCap(1);
    w.SetLineJoin(1);
    w.SetMiterLimit(2);
    w.MoveTo(20, 200);
    w.LineTo(100, 200);
    w.SetDash(0);
    w.MoveTo(20, 190);
    w.Curve(40, 210, 60, 170, 80, 190);
    w.SetColorFill(32768);
    w.DrawCircle(140, 120, 15, 5);
    w.Arc(60, 120, 25, 30, 300, 0.6f, false, 15, 5, 7);
    w.Rectangle(20, 40, 60, 30, 3, 8);
    w.DrawImg("Img1", 120, 80, 40, 40);
    w.EndPage();

    w.BeginPage();
    w.DrawText(20, 250, "Seconda pagina", "F1", 12);
    w.DrawObject("Header");
    w.EndPage();
    w.ClosePDFFile();
}

} // namespace

TEST_F(PdfTest, SampleWithEveryOperatorReadsBackInPdfTools)
{
    WriteSample(Writer, File);
    ExpectSoundPdf(File);
    const QString file = QString::fromStdString(File);

    // pdffonts prints one padded row per font, so each expected line includes the spaces up to the
    // type column; the style argument shows in the name, as 3 on Times New Roman gives
    // ",BoldItalic".
    const ToolResult fonts = RunTool("pdffonts", {file});
    EXPECT_EQ(fonts.ExitCode, 0) << fonts.Output;
    for (const char* line : {"Helvetica,Bold                       Type 1", "Arial                                TrueType",
                             "TimesNewRoman,BoldItalic             TrueType", "CourierNew,Italic                    TrueType",
                             "Symbol                               TrueType"})
        EXPECT_NE(fonts.Output.find(line), std::string::npos) << line << "\n" << fonts.Output;

    // The last argument "-" sends the text to standard output, which RunTool captures; "a(b)"
    // shows the parentheses survived escaping and "Città" that the accented letter was encoded and
    // reads back.
    const ToolResult text = RunTool("pdftotext", {"-enc", "UTF-8", file, "-"});
    EXPECT_NE(text.Output.find("a(b)"), std::string::npos) << text.Output;
    EXPECT_NE(text.Output.find("Città"), std::string::npos) << text.Output;
    EXPECT_NE(text.Output.find("Seconda pagina"), std::string::npos) << text.Output;

    // PELVORA_PDF_SAMPLE=<path> keeps a copy to look at (pdftoppm -png -r 60 <path> page).
    if (const char* keep = std::getenv("PELVORA_PDF_SAMPLE"))
        WriteFileBytes(keep, ReadFileBytes(File));
}
