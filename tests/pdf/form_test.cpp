/*
 * Checks the form objects written between StartObject and EndObject, which pages draw a form by
 * themselves, and the call order the writer accepts around forms. Each form is a stream followed
 * by an object holding its length, and it is listed under /XObject in resource object 4.
 */
#include "pdftestsupport.h"

#include <map>

using namespace pdftest;

TEST_F(PdfTest, FormObjectIsAStreamWithTheCropBoxAndItsOwnLength)
{
    Writer.Margin(10);
    Writer.InitPDFFile(File);
    Writer.StartObject("Logo");
    // The form's whole content is the "1 J" line that SetLineCap(1) writes.
    Writer.SetLineCap(1);
    Writer.EndObject();
    const std::string pdf = Finish();
    // The bounding box starts at the margin, 10 10, and /Length refers to the next object.
    EXPECT_EQ(ObjectText(pdf, 5), "<<\r/Type /XObject\r/Subtype /Form\r/FormType 1\r/Name /Logo\r"
                                  "/BBox [10 10 585.2 832]\r/Matrix [1 0 0 1 0 0]\r/Length 6 0 R >>\rstream\r\n"
                                  "1 J\r\nendstream\r\n");
    // The length object holds 5: the bytes of "1 J" plus CR LF.
    EXPECT_EQ(ObjectText(pdf, 6), "5\r\n");
    EXPECT_EQ(ObjectText(pdf, 4), "<<\r/ProcSet [/PDF /Text ]\r/XObject <<\r\r/Logo 5 0 R \r>>\r>>\r\n");
}

TEST_F(PdfTest, PageOptionsSelectThePagesThatDrawAFormByItself)
{
    // Options (four low bits) and the pages among 1 to 6 on which the form is drawn by itself.
    const std::map<int, std::string> pages = {
        {0, ""},       {1, ""},       {2, "246"},   {3, "246"},    {4, "135"},   {5, "135"},
        {6, "123456"}, {7, "123456"}, {8, ""},      {9, ""},       {10, "246"},  {11, "246"},
        {12, "35"},    {13, "35"},    {14, "23456"}, {15, "123456"}, {16 + 4, "135"}};
    // In the table, 2 selects even pages and 4 odd pages. 8 drops page 1 unless all four low bits
    // are set, 1 changes no page on its own, and 16 is ignored.
    Writer.InitPDFFile(File);
    for (const auto& [options, selected] : pages) {
        // Forms are defined in key order, which is also the order pages draw them, so expectations
        // built from the map line up.
        Writer.StartObject("O" + std::to_string(options), options);
        Writer.EndObject();
    }
    for (int page = 1; page <= 6; ++page) {
        Writer.BeginPage();
        Writer.EndPage();
    }
    const std::string pdf = Finish();
    for (int page = 1; page <= 6; ++page) {
        std::vector<std::string> expected;
        for (const auto& [options, selected] : pages) {
            if (selected.find(static_cast<char>('0' + page)) != std::string::npos)
                expected.push_back("/O" + std::to_string(options) + " Do");
        }
        EXPECT_EQ(Lines(PageContent(pdf, page - 1)), expected) << "page " << page;
    }
}

TEST_F(PdfTest, FormDefinedBetweenPagesIsDrawnFromTheNextPageOnBeforeTheCallersDrawing)
{
    const std::vector<std::uint8_t> pixel = {0, 0, 255};
    Writer.InitPDFFile(File);
    Writer.LoadImgFromArray("Img1", pixel, {}, 1, 1, 24);
    Writer.BeginPage();
    Writer.EndPage();
    // Per the table, 7 draws Frame on every page and 2 draws Footer on even pages. The first page
    // was closed earlier and gets neither.
    Writer.StartObject("Frame", 7);
    Writer.Rectangle(20, 20, 100, 100);
    Writer.DrawImg("Img1", 30, 110, 80, 80);
    Writer.EndObject();
    Writer.StartObject("Footer", 2);
    Writer.DrawObject("Frame");
    Writer.EndObject();
    Writer.BeginPage();
    Writer.DrawObject("Footer");
    Writer.EndPage();
    const std::string pdf = Finish();
    EXPECT_TRUE(Lines(PageContent(pdf, 0)).empty());
    // Page 2 opens with the automatic draws in definition order, then the caller's Footer.
    EXPECT_EQ(Lines(PageContent(pdf, 1)), (std::vector<std::string>{"/Frame Do", "/Footer Do", "/Footer Do"}));
    // Each form takes two objects, itself and its length, so Footer follows Frame's length object
    // 11.
    EXPECT_NE(ObjectText(pdf, 4).find("/XObject <<\r/Img1 5 0 R \r\r/Frame 10 0 R \r/Footer 12 0 R \r>>"),
              std::string::npos);
}

TEST_F(PdfTest, FormObjectsFollowTheCallingOrder)
{
    Writer.InitPDFFile(File);
    // With no form open, EndObject and a DrawObject outside any page are refused as misplaced
    // calls.
    EXPECT_THROW(Writer.EndObject(), std::logic_error);
    EXPECT_THROW(Writer.DrawObject("Logo"), std::logic_error);
    Writer.StartObject("Logo");
    EXPECT_THROW(Writer.StartObject("Other"), std::logic_error);
    EXPECT_THROW(Writer.BeginPage(), std::logic_error);
    EXPECT_THROW(Writer.LoadFont("F1", "Arial"), std::logic_error);
    EXPECT_THROW(Writer.LoadFontStandard("F1", "Helvetica"), std::logic_error);
    EXPECT_THROW(Writer.ClosePDFFile(), std::logic_error);
    EXPECT_THROW(Writer.DrawObject("Logo"), std::invalid_argument); // a form drawing itself never ends
    EXPECT_THROW(Writer.DrawObject("Later"), std::invalid_argument);
    // While a form is open the call order is checked before the name, so this bad name gives
    // logic_error; after EndObject it gives invalid_argument.
    EXPECT_THROW(Writer.StartObject("Bad Name"), std::logic_error);
    Writer.EndObject();
    EXPECT_THROW(Writer.StartObject("Bad Name"), std::invalid_argument);
    EXPECT_THROW(Writer.StartObject("LOGO"), std::invalid_argument); // one name, one object
    Writer.BeginPage();
    EXPECT_THROW(Writer.StartObject("Other"), std::logic_error);
    Writer.DrawObject("Logo");
    Writer.EndPage();
    const std::string pdf = Finish();
    EXPECT_EQ(Lines(PageContent(pdf, 0)), std::vector<std::string>{"/Logo Do"});
}
