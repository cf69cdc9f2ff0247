#pragma once

// clsPDFCreator writes one uncompressed PDF 1.3 document straight to disk while the caller draws:
// pages with their content streams, bitmap images, fonts and reusable form objects.
//
// Calling order: the properties; InitPDFFile; then resources (images, fonts, form objects) while no
// page is open, and pages (BeginPage, drawing, EndPage); last ClosePDFFile. A call out of this
// order throws std::logic_error and writes nothing, so a broken order never yields a broken file.
// Names written into PDF syntax (image, font and form names) take only ASCII letters, digits,
// ".", "_" and "-", and a font, image or form name is defined once (without regard to case); any
// other name throws std::invalid_argument. Errors of the file system throw
// std::system_error; what was written stays in the (unfinished) file.
//
// Texts are UTF-8 and are written in the Windows-1252 code page ("?" for what it cannot hold).
// Lengths are in the user unit chosen by ScaleMode (0 points, 1 inches, 2 millimetres,
// 3 centimetres) at the moment they are given.

#include "pdf/fontmetrics.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class clsPDFCreator {
public:
    // The texts of the information dictionary, the same in every document.
    static constexpr std::string_view InfoAuthor = "Tavolent";
    static constexpr std::string_view InfoCreator = "Pelvora";
    static constexpr std::string_view InfoProducer = "Pelvora clsPDFCreator";

    struct LocalTime {
        int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    };
    using ClockFunction = std::function<LocalTime()>;
    using RandomDigitFunction = std::function<int()>; // 0 to 9

    clsPDFCreator();
    ~clsPDFCreator();
    clsPDFCreator(const clsPDFCreator&) = delete;
    clsPDFCreator& operator=(const clsPDFCreator&) = delete;

    // Seams for tests: the local time of the creation stamp and of the made file name, and the
    // random digit of the made file name.
    void SetClock(ClockFunction clock);
    void SetRandomDigit(RandomDigitFunction randomDigit);

    // Properties (write-only except Pages).
    void EncodeASCII85(bool vData);           // images defined afterwards are ASCII85-encoded
    void Margin(float vData);                 // user units: inset of the crop box and form boxes
    void PaperWidth(float vData);             // user units; sets PaperSize 255 (custom)
    void PaperHeight(float vData);            // user units; sets PaperSize 255 (custom)
    std::int16_t Pages() const;               // pages begun so far
    void ScaleMode(std::int32_t New_ScaleMode);
    void PaperSize(std::int32_t New_PaperSize); // 0 A4, 1 A3, 2 Letter, 3 8.5x12 in; others keep the size
    void Orientation(std::int32_t NewOrientation); // 1 rotates every page by 90 degrees
    void Title(std::string_view New_Title);
    // The folder in which InitPDFFile creates its own file name when given none.
    void DefaultFolder(std::string folder);

    // Starts the document at `strFileName`, created or emptied; a document still open is closed
    // unfinished first, and every document state (pages, resources, fonts, forms) starts afresh.
    // With an empty name the writer makes one, "~<hex number>.pdf", and creates it exclusively in
    // DefaultFolder (std::logic_error when none is set). Returns the path written.
    std::string InitPDFFile(const std::string& strFileName = {});
    // Writes the resources, the page tree, the cross-reference table and the trailer; the file
    // is then complete and closed.
    void ClosePDFFile();
    // Begins the next page and returns its number (from 1); draws the form objects registered
    // for it and resets the text state (word and character spacing 0, scaling 100).
    std::int16_t BeginPage();
    void EndPage();

    // Images. LoadImgFromBMPFile reads an uncompressed bitmap (see pdf/bitmapreader.h) and
    // defines it under `Name`; it returns false and leaves the sizes alone for a missing or
    // refused file. LoadImgFromArray takes the samples bottom row first (palette indices for 1, 4
    // and 8 bits, RGB or grey bytes for 24) and, for 1, 4 and 8 bits, a palette of 2^bits entries
    // (RGB, or grey when ColorSpace is not 0); too short arrays, sizes below 1 or other bit counts
    // throw std::invalid_argument. DrawImg places an image with its top edge at DestY.
    bool LoadImgFromBMPFile(std::string_view Name, const std::string& Filename, std::int32_t& ImgWidth,
                            std::int32_t& ImgHeight, std::int32_t ColorSpace = 0);
    void LoadImgFromArray(std::string_view Name, std::span<const std::uint8_t> ImgBuf,
                          std::span<const std::uint8_t> ImgColor, std::int32_t ImgWidth, std::int32_t ImgHeight,
                          std::uint8_t ImgBPP, std::int32_t ColorSpace = 0);
    void DrawImg(std::string_view Name, float DestX, float DestY, float ImgWidth, float ImgHeight);

    // Drawing operations write their content lines into the open page or form object at once.
    // Text state: spacing in unscaled text-space units, scaling in percent; BeginPage resets them.
    void SetWordSpacing(float W);
    void SetCharSpacing(float W);
    void SetTextHorizontalScaling(float W);
    void SetTextRenderingMode(float W); // 0 fill, 1 stroke, 2 both; anything else is dropped
    // One text object at (x, Y), turned counter-clockwise by Rotate degrees. Align 1 ends the text
    // at x and 2 centres it there (with the width Length gives, 0 for a standard font); any other
    // value starts it at x. Returns the x at which the text starts.
    float DrawText(float x, float Y, std::string_view strTemp, std::string_view FontName, float Fontsize,
                   std::int32_t Align = 0, float Rotate = 0);
    // Colours: -255..0 a grey level (0 black, -255 white), otherwise red in the low byte, then
    // green and blue. A value below -255 that gives a negative channel throws std::overflow_error.
    void SetColorStroke(std::int32_t rgb);
    void SetColorFill(std::int32_t rgb);
    void SetDash(float dash_on, float dash_off = 0);
    void SetLineWidth(float W);
    void SetLineCap(std::int16_t W);  // 0 to 2; anything else is dropped
    void SetLineJoin(std::int16_t W); // 0 to 2; anything else is dropped
    void SetMiterLimit(float W);      // 1 or more; anything less is dropped
    // Paths. Options: 1 stroke, 2 close, 4 fill (0 leaves the path open for further segments).
    void MoveTo(float x, float Y);
    void LineTo(float x, float Y, std::int32_t Options = 1);
    void Curve(float x1, float y1, float X2, float Y2, float X3, float Y3, std::int32_t Options = 1);
    // A rectangle from its lowest corner; with Ray above 0 its corners are rounded, the radius at
    // most half of each side. Returns the radius used.
    float Rectangle(float x, float Y, float xdim, float ydim, std::int32_t Options = 1, float Ray = 0);
    void DrawCircle(float x, float Y, float Ray, std::int32_t Options = 1);
    // An elliptic arc around (x, Y), horizontal radius Ray and vertical Ratio * Ray, turned by
    // Rotate degrees, one point every Quality degrees from StartAngle while not past EndAngle.
    // A pie runs back to the centre; a fill (Options 4) always makes one. Returns whether it was a
    // pie. Quality 0, angles that are not numbers, or more than kMaxArcPoints points throw
    // std::invalid_argument before anything is written.
    static constexpr std::int64_t kMaxArcPoints = 100000;
    bool Arc(float x, float Y, float Ray, float StartAngle = 0, float EndAngle = 360, float Ratio = 1, bool Pie = false,
             float Rotate = 0, std::int16_t Quality = 1, std::int32_t Options = 1);

    // Fonts (while no page or form object is open). LoadFontStandard declares a Type 1 font by
    // its name (blanks removed; style 1 bold, 2 italic, 3 bold italic). LoadFont declares a
    // TrueType font with built-in widths: "Times New Roman", "Courier New" or "Symbol" (any case
    // and blanks), Arial for any other name; a style outside 0 to 3 throws std::out_of_range and
    // writes nothing. Length gives the width of a text in a font of LoadFont, in user units, with
    // the spacing and scaling last set; 0 for any other name.
    void LoadFontStandard(std::string_view Name, std::string_view BaseFont, std::int32_t Options = 0);
    void LoadFont(std::string_view Name, std::string_view BaseFont, std::int32_t Options = 0);
    float Length(std::string_view Phrase, std::string_view FontName, float Fontsize) const;

    // Form objects. StartObject begins a drawing stored once and placed by DrawObject; its page
    // options make BeginPage draw it first on the pages they select: bit 2 even pages, bit 4 odd
    // pages (bit 8 leaves out page 1 from those), bits 1, 2 and 4 together every page. Inside a
    // form object DrawObject takes only form objects already ended (so no form can draw itself).
    void StartObject(std::string_view Name, std::int32_t Options = 0);
    void EndObject();
    void DrawObject(std::string_view Name);

private:
    enum class State { Unopened, Open, InPage, InForm, Closed };
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void RequireState(State expected, std::string_view operation) const;
    void RequireStream(std::string_view operation) const;
    static void RequireName(std::string_view name);
    // A valid name not yet in `names` (compared without regard to case): a resource dictionary
    // with a name twice is malformed, and Length could measure another font than the page shows.
    static void RequireNewName(const std::set<std::string>& names, std::string_view name);
    void ResetDocument();
    // Writes a spacing or scaling operator and remembers its value for Length.
    void SetRememberedTextState(float& field, float W, std::string_view textOperator);
    void PaintPath(std::int32_t Options);
    void WriteColor(std::int32_t rgb, std::string_view greyOperator, std::string_view rgbOperator);
    void DrawRepeatedObjects();
    std::string MakeDefaultFile(const LocalTime& now);

    // Services shared by every kind of object.
    std::int32_t OpenIndirectObject(std::int32_t number);
    void CloseIndirectObject();
    void WritePdfLine(std::string_view text);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // The data of an image or palette stream as written: the bytes, or their ASCII85 text kept in `encoded`.
    std::span<const std::uint8_t> StreamData(std::span<const std::uint8_t> data, std::string& encoded) const;
    // Writes the line that opens a stream whose length object is `lengthObject`, and notes where its data starts.
    void OpenStream(std::string_view dictionaryStart, std::int32_t lengthObject);
    // Ends the open stream and writes its length object.
    void CloseStream();
    float ToPoints(float value) const;
    float FromPoints(float value) const;
    std::string Points(float value) const; // ToPoints, then FormatReal with 3 decimals

    std::unique_ptr<std::FILE, FileCloser> m_OutputFile;
    std::string m_Title = "(senza titolo)";
    std::int32_t m_PaperSize = 0;
    float m_PaperWidth = 595.2f;
    float m_PaperHeight = 842.0f;
    std::int32_t m_ScaleMode = 0;
    std::int32_t m_Orientation = 0;
    std::int16_t m_PageCount = 0;
    float m_Margin = 0.0f;
    bool m_EncodeASCII85 = false;
    std::string m_PageKids;
    std::string m_ImageResources;
    std::string m_FontResources;
    std::string m_FormResources;
    struct FormObject {
        std::string Name;
        std::int32_t Options;
    };
    std::vector<FormObject> m_FormObjects; // in definition order; an open one is the last
    struct LoadedFont {
        std::string Name;
        pdf::FontMetrics Metrics;
    };
    std::vector<LoadedFont> m_LoadedFonts;
    std::set<std::string> m_FontNames;    // upper case
    std::set<std::string> m_XObjectNames; // images and form objects, upper case
    std::int32_t m_LastObjectNumber = 0;
    // Byte offset of each object 1..m_LastObjectNumber; kNotWritten for a number never written.
    std::vector<std::uint64_t> m_XrefOffsets;
    std::uint64_t m_BytesWritten = 0;
    std::uint64_t m_StreamStart = 0;
    std::int32_t m_StreamLengthObject = 0;
    float m_CharSpacing = 0.0f;
    float m_WordSpacing = 0.0f;
    float m_TextHorizontalScaling = 100.0f;

    State m_State = State::Unopened;
    std::string m_DefaultFolder;
    ClockFunction m_Clock;
    RandomDigitFunction m_RandomDigit;
};
