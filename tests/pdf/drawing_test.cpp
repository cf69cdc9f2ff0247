/*
 * Checks the operators clsPDFCreator writes into a page's content stream for colours, line and
 * text state, text, paths, rectangles, circles and arcs. ExpectLines draws each case on a page of
 * a new document, finishes it and compares the page's content lines, while PageLines draws on the
 * fixture's writer, with a second callback loading fonts. Numbers appear with at most three
 * decimals, and positions and lengths are converted from the scale mode.
 */
#include "pdftestsupport.h"

#include <algorithm>
#include <functional>

using namespace pdftest;

namespace {

using Lines_ = std::vector<std::string>;
using Draw = std::function<void(clsPDFCreator&)>;

struct OperatorCase {
    std::string Label;
    Draw Operation;
    Lines_ Expected;
};

class DrawingTest : public PdfTest {
protected:
    // Each case on a page of its own document, so that one case's lines never mix with another's.
    void ExpectLines(const std::vector<OperatorCase>& cases, int scaleMode = 0)
    {
        // The scale mode is set before InitPDFFile, so every length in the case is converted by
        // it.
        for (const auto& [label, operation, expected] : cases) {
            clsPDFCreator writer;
            writer.ScaleMode(scaleMode);
            writer.InitPDFFile(File);
            writer.BeginPage();
            operation(writer);
            writer.EndPage();
            writer.ClosePDFFile();
            ExpectSoundPdf(File);
            EXPECT_EQ(Lines(PageContent(ReadFileBytes(File), 0)), expected) << label;
        }
    }
};

std::size_t Count(const Lines_& lines, const std::string& suffix)
{
    // Counts lines ending in the suffix, such as " l" for line-to operators.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&suffix](const std::string& line) {
        return line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
    }));
}

} // namespace

TEST_F(DrawingTest, ColoursAreGreyLevelsOrRgbChannels)
{
    // Zero and negatives down to -255 are grey levels, with -128 giving 128/255 = 0.502. Positive
    // values pack red in the low byte and green in the next, and bits above 24 are ignored, so
    // 32768 is green 128. Fill writes g or rg and stroke writes G or RG; values below -255 throw.
    ExpectLines({
        {"black", [](clsPDFCreator& w) { w.SetColorFill(0); }, {"0 g"}},
        {"white", [](clsPDFCreator& w) { w.SetColorFill(-255); }, {"1 g"}},
        {"mid grey", [](clsPDFCreator& w) { w.SetColorFill(-128); }, {"0.502 g"}},
        {"red", [](clsPDFCreator& w) { w.SetColorStroke(255); }, {"1 0 0 RG"}},
        {"green", [](clsPDFCreator& w) { w.SetColorStroke(32768); }, {"0 0.502 0 RG"}},
        {"white rgb", [](clsPDFCreator& w) { w.SetColorFill(16777215); }, {"1 1 1 rg"}},
        {"almost black", [](clsPDFCreator& w) { w.SetColorStroke(1); }, {"0.004 0 0 RG"}},
        {"high bits", [](clsPDFCreator& w) { w.SetColorFill(0x7F0000FF); }, {"1 0 0 rg"}},
        {"below -255", [](clsPDFCreator& w) { EXPECT_THROW(w.SetColorFill(-256), std::overflow_error); }, {}},
        {"below -255 stroke", [](clsPDFCreator& w) { EXPECT_THROW(w.SetColorStroke(-1000), std::overflow_error); }, {}},
    });
}

TEST_F(DrawingTest, LineStyleAndTextStateWriteOnlyAcceptedValues)
{
    ExpectLines({
        {"solid", [](clsPDFCreator& w) { w.SetDash(0); w.SetDash(0, 0); }, {"[ ] 0 d", "[ ] 0 d"}},
        {"dash", [](clsPDFCreator& w) { w.SetDash(3); }, {"[3 0] 0 d"}},
        {"dropped", [](clsPDFCreator& w) {
             // Values out of range write nothing: line cap 3, join -1, a miter limit below 1, and
             // text rendering modes 3 and -1.
             w.SetLineCap(3), w.SetLineJoin(-1), w.SetMiterLimit(0.5f), w.SetTextRenderingMode(3);
             w.SetTextRenderingMode(-1);
         }, {}},
        {"accepted", [](clsPDFCreator& w) {
             w.SetLineCap(2), w.SetLineJoin(0), w.SetMiterLimit(1), w.SetTextRenderingMode(2);
         }, {"2 J", "0 j", "1 M", "2 Tr"}},
        {"text state", [](clsPDFCreator& w) {
             // Spacing and scaling are written as given, with no conversion.
             w.SetWordSpacing(2), w.SetCharSpacing(-0.5f), w.SetTextHorizontalScaling(80);
         }, {"2 Tw", "-0.5 Tc", "80 Tz"}},
    });
    // In millimetres lengths are converted and spacing is not.
    ExpectLines({{"millimetres", [](clsPDFCreator& w) {
                      // With 72 / 25.4 = 2.835 points to the millimetre, a 1 mm width is 2.835 and
                      // (10, 20) is 28.346 56.693, while word spacing stays 2.
                      w.SetLineWidth(1), w.SetDash(2, 1), w.SetWordSpacing(2), w.MoveTo(10, 20);
                  }, {"2.835 w", "[5.669 2.835] 0 d", "2 Tw", "28.346 56.693 m"}}},
                2);
}

TEST_F(DrawingTest, DrawTextWritesOneTextObject)
{
    // The position is converted and the font size is not; parentheses in the text are escaped.
    ExpectLines({{"millimetres", [](clsPDFCreator& w) { w.DrawText(10, 20, "a(b)", "F1", 12); },
                  {"BT", "/F1 12 Tf", "28.346 56.693 Td", "(a\\(b\\)) Tj", "ET"}}},
                2);
    // A rotation replaces Td with a text matrix of cos, sin, minus sin, cos and the position. Text
    // is written in a single-byte code page, with à as 0xE0 and the euro as 0x80.
    ExpectLines({
        {"rotated 90", [](clsPDFCreator& w) { w.DrawText(100, 200, "x", "F1", 10, 0, 90); },
         {"BT", "/F1 10 Tf", "0 1 -1 0 100 200 Tm", "(x) Tj", "ET"}},
        {"rotated 180", [](clsPDFCreator& w) { w.DrawText(100, 200, "x", "F1", 10, 0, 180); },
         {"BT", "/F1 10 Tf", "-1 0 0 -1 100 200 Tm", "(x) Tj", "ET"}},
        {"code page", [](clsPDFCreator& w) { w.DrawText(0, 0, "Città €", "F1", 10); },
         {"BT", "/F1 10 Tf", "0 0 Td", "(Citt\xE0 \x80) Tj", "ET"}},
        {"bad font name", [](clsPDFCreator& w) {
             EXPECT_THROW(w.DrawText(0, 0, "x", "F1 12 Tf", 10), std::invalid_argument);
         }, {}},
    });
}

TEST_F(DrawingTest, DrawTextAlignsWithTheMeasuredWidth)
{
    float right = 0;
    float centred = 0;
    float left = 0;
    float standard = 0;
    const Lines_ lines = PageLines(
        [&] {
            // Returns the x where the text starts: right alignment subtracts the measured width,
            // 13.34 for AB at size 10, and centring subtracts half of it, 6.67. Left alignment,
            // and centring with the standard font H, keep 100.
            right = Writer.DrawText(100, 200, "AB", "F1", 10, 1);
            centred = Writer.DrawText(100, 200, "AB", "F1", 10, 2);
            left = Writer.DrawText(100, 200, "AB", "F1", 10, 3);
            standard = Writer.DrawText(100, 200, "AB", "H", 10, 2);
        },
        [this] {
            Writer.LoadFont("F1", "Arial");
            Writer.LoadFontStandard("H", "Helvetica");
        });
    EXPECT_FLOAT_EQ(right, 86.66f);
    EXPECT_FLOAT_EQ(centred, 93.33f);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(standard, 100);
    // Each DrawText writes five lines, so index 2 is the first call's Td and index 7 the second's.
    EXPECT_EQ(lines[2], "86.66 200 Td");
    EXPECT_EQ(lines[7], "93.33 200 Td");
}

TEST_F(DrawingTest, PaintingOptionsChooseThePaintOperators)
{
    // Option bits are 1 to stroke, 2 to close and 4 to fill; close with fill becomes f or b, and
    // bit 8 adds nothing, so 15 acts as 7.
    const std::vector<std::pair<int, Lines_>> options = {
        {0, {}}, {1, {"S"}}, {2, {"h"}}, {3, {"h", "S"}}, {4, {"f"}}, {5, {"B"}}, {6, {"f"}}, {7, {"b"}}, {8, {}}, {15, {"b"}}};
    std::vector<OperatorCase> cases;
    for (const auto& [option, paint] : options) {
        Lines_ expected = {"0 0 m", "10 20 l"};
        expected.insert(expected.end(), paint.begin(), paint.end());
        cases.push_back({"options " + std::to_string(option),
                         [option](clsPDFCreator& w) { w.MoveTo(0, 0), w.LineTo(10, 20, option); }, expected});
    }
    // Curve uses the default option, which strokes.
    cases.push_back({"curve", [](clsPDFCreator& w) { w.MoveTo(0, 0), w.Curve(1, 2, 3, 4, 5, 6); },
                     {"0 0 m", "1 2 3 4 5 6 c", "S"}});
    ExpectLines(cases);
}

TEST_F(DrawingTest, RectanglesAreSquareOrRounded)
{
    float clamped = 0;
    // Each rectangle starts with n. The returned radius is the one drawn, capped at half the
    // shorter side, so 40 on a box 50 high becomes 25. Curve control points lie 0.55 of the radius
    // from each arc end: 90 + 5.5 = 95.5.
    ExpectLines({
        {"square", [](clsPDFCreator& w) { w.Rectangle(0, 0, 100, 50); }, {"n", "0 0 100 50 re", "S"}},
        {"negative size", [](clsPDFCreator& w) { w.Rectangle(10, 10, -5, -5, 4); }, {"n", "10 10 -5 -5 re", "f"}},
        {"rounded", [](clsPDFCreator& w) { EXPECT_EQ(w.Rectangle(0, 0, 100, 50, 1, 10), 10); },
         {"n", "10 0 m", "90 0 l", "95.5 0 100 4.5 100 10 c", "100 40 l", "100 45.5 95.5 50 90 50 c", "10 50 l",
          "4.5 50 0 45.5 0 40 c", "0 10 l", "0 4.5 4.5 0 10 0 c", "S"}},
        {"clamped radius", [&clamped](clsPDFCreator& w) { clamped = w.Rectangle(0, 0, 100, 50, 3, 40); },
         {"n", "25 0 m", "75 0 l", "88.75 0 100 11.25 100 25 c", "100 25 l", "100 38.75 88.75 50 75 50 c", "25 50 l",
          "11.25 50 0 38.75 0 25 c", "0 25 l", "0 11.25 11.25 0 25 0 c", "h", "S"}},
    });
    EXPECT_EQ(clamped, 25);
}

TEST_F(DrawingTest, CircleIsOneMoveAndFourCurves)
{
    // Starts at the bottom point and draws four quarter curves anticlockwise, with control points
    // 0.55 of the radius (5.5 here) out; option 5 fills and strokes with B.
    ExpectLines({{"circle", [](clsPDFCreator& w) { w.DrawCircle(50, 50, 10, 5); },
                  {"50 40 m", "55.5 40 60 44.5 60 50 c", "60 55.5 55.5 60 50 60 c", "44.5 60 40 55.5 40 50 c",
                   "40 44.5 44.5 40 50 40 c", "B"}}});
}

TEST_F(DrawingTest, ArcWritesOnePointPerStepAndAlwaysEnds)
{
    // Each arc opens with n and a move to the centre, then moves to the first point and draws a
    // line to each step from start to end inclusive, so 0, 30, 60 and 90 give four lines. The
    // ratio scales the second axis and the rotation turns the result, so 90° at ratio 0.5 becomes
    // (-5, 0). A start above the end with a positive step draws nothing. A pie, whether asked for
    // or made by filling, closes through the centre, and Arc then returns true.
    ExpectLines({
        {"quarter by 30", [](clsPDFCreator& w) { w.Arc(0, 0, 10, 0, 100, 1, false, 0, 30); },
         {"n", "0 0 m", "10 0 m", "10 0 l", "8.66 5 l", "5 8.66 l", "0 10 l", "S"}},
        {"downwards", [](clsPDFCreator& w) { w.Arc(0, 0, 10, 90, 0, 1, false, 0, -45); },
         {"n", "0 0 m", "0 10 m", "0 10 l", "7.071 7.071 l", "10 0 l", "S"}},
        {"ellipse turned", [](clsPDFCreator& w) { w.Arc(0, 0, 10, 0, 90, 0.5f, false, 90, 90); },
         {"n", "0 0 m", "0 10 m", "0 10 l", "-5 0 l", "S"}},
        {"nothing to step", [](clsPDFCreator& w) { w.Arc(5, 5, 10, 100, 0); }, {"n", "5 5 m", "S"}},
        {"pie by fill", [](clsPDFCreator& w) { EXPECT_TRUE(w.Arc(0, 0, 10, 0, 90, 1, false, 0, 90, 5)); },
         {"n", "0 0 m", "10 0 l", "0 10 l", "0 0 l", "B"}},
        {"pie asked", [](clsPDFCreator& w) { EXPECT_TRUE(w.Arc(0, 0, 10, 0, 90, 1, true, 0, 90)); },
         {"n", "0 0 m", "10 0 l", "0 10 l", "0 0 l", "S"}},
        {"step 0", [](clsPDFCreator& w) { EXPECT_THROW(w.Arc(0, 0, 10, 0, 90, 1, false, 0, 0), std::invalid_argument); },
         {}},
        {"huge span", [](clsPDFCreator& w) { EXPECT_THROW(w.Arc(0, 0, 10, 0, 1e30f), std::invalid_argument); }, {}},
        {"huge negative span", [](clsPDFCreator& w) {
             // A zero step, or a span too large to step through, throws.
             EXPECT_THROW(w.Arc(0, 0, 10, 0, -1e9f, 1, false, 0, -1), std::invalid_argument);
         }, {}},
    });

    // The defaults trace a full circle in one-degree steps: 361 lines from 0 to 360 inclusive,
    // plus n, two moves and S, make 365 lines, and no pie is drawn.
    const Lines_ full = PageLines([this] { EXPECT_FALSE(Writer.Arc(50, 50, 10)); });
    ASSERT_EQ(full.size(), 365u);
    EXPECT_EQ(Count(full, " l"), 361u);
    EXPECT_EQ(Count(full, " m"), 2u);
    EXPECT_EQ(full.front(), "n");
    EXPECT_EQ(full.back(), "S");
}

TEST_F(DrawingTest, DrawingOutsideAPageOrFormIsRefused)
{
    Writer.InitPDFFile(File);
    // After InitPDFFile but before BeginPage, every drawing call throws logic_error.
    const std::vector<Draw> operations = {
        [](clsPDFCreator& w) { w.SetColorFill(0); },    [](clsPDFCreator& w) { w.MoveTo(0, 0); },
        [](clsPDFCreator& w) { w.Rectangle(0, 0, 1, 1); }, [](clsPDFCreator& w) { w.Arc(0, 0, 1); },
        [](clsPDFCreator& w) { w.DrawText(0, 0, "x", "F1", 1); }, [](clsPDFCreator& w) { w.SetWordSpacing(1); },
    };
    for (const auto& operation : operations)
        EXPECT_THROW(operation(Writer), std::logic_error);
    Finish();
}
