/*
 * Writes a PDF 1.3 file as the calls arrive. InitPDFFile opens the file and writes the info object
 * (1) and the catalog (2). BeginPage/EndPage and StartObject/EndObject open and close content
 * streams, and the drawing calls append operators to whichever stream is open. ClosePDFFile writes
 * the resources (4), the page tree (3), the cross-reference table and the trailer. Every byte goes
 * through WritePdfLine or WriteBytes, which advance m_BytesWritten, so OpenIndirectObject can
 * record each object's offset in m_XrefOffsets. A state value (Unopened, Open, InPage, InForm,
 * Closed) enforces call order: fonts, images and forms load only while no stream is open, and
 * drawing needs an open page or form.
 */
#include "pdf/pdfcreator.h"

#include "pdf/bitmapreader.h"
#include "pdf/pdfsyntax.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <system_error>

using pdf::FormatReal;

namespace {

// Marks an object number that is reserved but not yet written; ClosePDFFile lists any such entry
// as a free object.
constexpr std::uint64_t kNotWritten = std::numeric_limits<std::uint64_t>::max();
// Object numbers stop at the int16 maximum, 32767; OpenIndirectObject throws beyond it.
constexpr std::int32_t kMaxObjectNumber = std::numeric_limits<std::int16_t>::max();

// Default clock of every creator; localtime_r is the POSIX reentrant form of localtime.
clsPDFCreator::LocalTime CurrentLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts years since 1900 and tm_mon counts months from 0, so both are shifted to
    // calendar values here.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Default digit source: one generator, seeded from random_device on the first call and then shared
// by every creator.
int RandomDigit()
{
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 9)(generator);
}

// Pads to two digits: 7 gives "07", while 12 stays "12".
std::string TwoDigits(int value)
{
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
}

// The cross-reference line of an object at `offset`: ten digits, " 00000 n" (18 characters).
std::string XrefLine(std::uint64_t offset)
{
    std::string digits = std::to_string(offset);
    // An offset of 1234 gives "0000001234 00000 n"; an offset with more than ten digits gets no
    // padding and is written in full.
    return std::string(10 - std::min<std::size_t>(10, digits.size()), '0') + digits + " 00000 n";
}

// Resource names are compared without regard to case, as Length finds fonts.
std::string UpperCase(std::string_view text)
{
    // Each char is cast to unsigned char first, because std::toupper needs a value in unsigned
    // char range or EOF.
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Removes only ASCII spaces, so "Times New Roman" becomes "TimesNewRoman"; tabs and other blanks
// stay.
std::string WithoutBlanks(std::string_view text)
{
    std::string result;
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), [](char c) { return c != ' '; });
    return result;
}

// Views the string's own bytes, so the span is valid only while `text` is alive and unchanged.
std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

// The clock and digit source can be replaced through SetClock and SetRandomDigit, for example to
// make the creation stamp and the default file name repeatable.
clsPDFCreator::clsPDFCreator()
    : m_Clock(CurrentLocalTime), m_RandomDigit(RandomDigit)
{
}

clsPDFCreator::~clsPDFCreator() = default;

void clsPDFCreator::SetClock(ClockFunction clock)
{
    m_Clock = std::move(clock);
}

void clsPDFCreator::SetRandomDigit(RandomDigitFunction randomDigit)
{
    m_RandomDigit = std::move(randomDigit);
}

// Read each time an image is loaded, so the setting applies to images loaded after the call.
void clsPDFCreator::EncodeASCII85(bool vData)
{
    m_EncodeASCII85 = vData;
}

// Converted with the scale mode current at the call, so ScaleMode must be set first; a later
// ScaleMode does not rescale the stored points.
void clsPDFCreator::Margin(float vData)
{
    m_Margin = ToPoints(vData);
}

void clsPDFCreator::PaperWidth(float vData)
{
    // 255 marks a custom size; PaperSize stores any index it is given but changes the dimensions
    // only for indexes 0 to 3.
    m_PaperSize = 255;
    m_PaperWidth = ToPoints(vData);
}

void clsPDFCreator::PaperHeight(float vData)
{
    m_PaperSize = 255;
    m_PaperHeight = ToPoints(vData);
}

std::int16_t clsPDFCreator::Pages() const
{
    return m_PageCount;
}

// Affects only conversions made after the call; margins and paper sizes already stored stay in
// points.
void clsPDFCreator::ScaleMode(std::int32_t New_ScaleMode)
{
    m_ScaleMode = New_ScaleMode;
}

void clsPDFCreator::PaperSize(std::int32_t New_PaperSize)
{
    struct Paper {
        float Width, Height;
    };
    // Width and height in points for sizes 0 to 3; any other value is stored but leaves the
    // current dimensions unchanged.
    static constexpr Paper papers[] = {{595.2f, 842.0f}, {842.0f, 1190.5f}, {612.0f, 792.0f}, {612.0f, 864.0f}};
    m_PaperSize = New_PaperSize;
    if (New_PaperSize >= 0 && New_PaperSize < static_cast<std::int32_t>(std::size(papers))) {
        m_PaperWidth = papers[New_PaperSize].Width;
        m_PaperHeight = papers[New_PaperSize].Height;
    }
}

// ClosePDFFile reads this once for every page, and only the value 1 has an effect (a 90 degree
// rotation).
void clsPDFCreator::Orientation(std::int32_t NewOrientation)
{
    m_Orientation = NewOrientation;
}

// Written into the info object by InitPDFFile, so it must be set before that call.
void clsPDFCreator::Title(std::string_view New_Title)
{
    m_Title = New_Title;
}

void clsPDFCreator::DefaultFolder(std::string folder)
{
    m_DefaultFolder = std::move(folder);
}

// ---------------------------------------------------------------------------------------------
// Document and pages

std::string clsPDFCreator::InitPDFFile(const std::string& strFileName)
{
    // Any file still held from an earlier document is dropped before the counters are reset, so
    // one creator can write several documents in turn.
    m_OutputFile.reset();
    ResetDocument();
    // One reading of the clock serves both the default file name and the creation date, so the two
    // always agree.
    const LocalTime now = m_Clock();
    std::string fileName = strFileName;
    // An empty name makes MakeDefaultFile pick an unused name in m_DefaultFolder; the returned
    // path tells the caller which file was created.
    if (fileName.empty()) {
        fileName = MakeDefaultFile(now);
    } else {
        // Mode "wb" truncates a file that already exists at that path.
        m_OutputFile.reset(std::fopen(fileName.c_str(), "wb"));
        if (!m_OutputFile)
            throw std::system_error(errno, std::generic_category(), "creating the PDF file " + fileName);
    }
    m_State = State::Open;

    WritePdfLine("%PDF-1.3");
    OpenIndirectObject(1);
    // Stamp layout is year, month, day, hour, minute, second; only the year is not padded.
    const std::string stamp = std::to_string(now.Year) + TwoDigits(now.Month) + TwoDigits(now.Day)
                              + TwoDigits(now.Hour) + TwoDigits(now.Minute) + TwoDigits(now.Second);
    // The time zone written after the stamp is always +01'00', whatever the clock returns.
    WritePdfLine("<<\r/Title (" + pdf::EscapePdfString(m_Title) + ")\r/Author ("
                 + pdf::EscapePdfString(InfoAuthor) + ")\r/Creator  (" + pdf::EscapePdfString(InfoCreator)
                 + ")\r/Producer (" + pdf::EscapePdfString(InfoProducer) + ")\r/CreationDate (D:" + stamp
                 + "+01'00')\r>>");
    CloseIndirectObject();
    OpenIndirectObject(2);
    WritePdfLine("<<\r/Type /Catalog\r/Pages 3 0 R\r/PageLayout /OneColumn\r/PageMode /UseNone\r/Lang (it) \r"
                 "/ViewerPreferences << /HideToolbar false /DisplayDocTitle true /HideWindowUI false >>\r>>");
    CloseIndirectObject();
    // 3 and 4 stay for the page tree and the resources, which ClosePDFFile writes last.
    m_LastObjectNumber = 4;
    // Entries 3 and 4 start as kNotWritten and receive their real offsets when ClosePDFFile opens
    // them; objects 1 and 2 already have offsets.
    m_XrefOffsets.resize(4, kNotWritten);
    return fileName;
}

std::string clsPDFCreator::MakeDefaultFile(const LocalTime& now)
{
    // A default name is built only inside m_DefaultFolder, so that folder must be set when
    // InitPDFFile gets an empty name.
    if (m_DefaultFolder.empty())
        throw std::logic_error("InitPDFFile: no folder set for a file name of its own");
    // Another file of the same second may exist: a fresh random digit gives another name.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Day (not padded), hour, minute, second and one random digit, read as a decimal number
        // and written in upper-case hex: day 5 at 14:03:09 with digit 7 gives 51403097, which is
        // 0x3105959 and the file "~3105959.pdf".
        const std::string digits = std::to_string(now.Day) + TwoDigits(now.Hour) + TwoDigits(now.Minute)
                                   + TwoDigits(now.Second) + std::to_string(m_RandomDigit() % 10);
        char hex[16]{};
        char* const end = std::to_chars(hex, hex + sizeof hex, std::stoull(digits), 16).ptr;
        std::transform(hex, end, hex, [](char c) { return static_cast<char>(std::toupper(c)); });
        std::string name = "~";
        name.append(hex, end).append(".pdf");
        const std::string path = (std::filesystem::path(m_DefaultFolder) / name).string();
        // The "x" flag makes fopen fail with EEXIST rather than overwrite an existing file; any
        // other error ends the attempts at once.
        m_OutputFile.reset(std::fopen(path.c_str(), "wbx"));
        if (m_OutputFile)
            return path;
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "creating the PDF file " + path);
    }
    // Reached only after ten attempts in a row found their names taken.
    throw std::system_error(EEXIST, std::generic_category(), "creating a PDF file in " + m_DefaultFolder);
}

// Clears only per-document records; settings such as paper size, margin, scale mode, orientation,
// title and the ASCII85 flag carry over to the next document.
void clsPDFCreator::ResetDocument()
{
    m_State = State::Unopened;
    m_PageCount = 0;
    m_PageKids.clear();
    m_ImageResources.clear();
    m_FontResources.clear();
    m_FormResources.clear();
    m_FormObjects.clear();
    m_LoadedFonts.clear();
    m_FontNames.clear();
    m_XObjectNames.clear();
    m_LastObjectNumber = 0;
    m_XrefOffsets.clear();
    m_BytesWritten = 0;
    m_StreamStart = 0;
    m_StreamLengthObject = 0;
    // These values start at PDF's text-state defaults because Length reads them, and each new
    // content stream starts from those defaults.
    m_CharSpacing = 0.0f;
    m_WordSpacing = 0.0f;
    m_TextHorizontalScaling = 100.0f;
}

void clsPDFCreator::ClosePDFFile()
{
    // Also rejects a call made while a page or form is still open, so every stream has been closed
    // and its length written.
    RequireState(State::Open, "ClosePDFFile");
    // Resources are written last because only now are all fonts, images and forms known; reopening
    // number 4 records its offset.
    OpenIndirectObject(4);
    std::string resources = "<<\r";
    if (!m_FontResources.empty())
        resources += "/Font <<\r" + m_FontResources + ">>\r";
    resources += "/ProcSet [/PDF /Text";
    // The image procedure sets are named only when at least one image was loaded.
    if (!m_ImageResources.empty())
        resources += " /ImageB /ImageC /ImageI";
    resources += " ]\r";
    // Images and forms share one /XObject dictionary, with image entries first.
    if (!m_ImageResources.empty() || !m_FormResources.empty())
        resources += "/XObject <<\r" + m_ImageResources + "\r" + m_FormResources + ">>\r";
    resources += ">>";
    WritePdfLine(resources);
    CloseIndirectObject();

    OpenIndirectObject(3);
    const std::string margin = FormatReal(m_Margin);
    // MediaBox, CropBox, Rotate and Resources sit in the page tree, so every page inherits them.
    // With paper 595.2 by 842 and a margin of 20, the CropBox is [20 20 575.2 822].
    WritePdfLine("<<\r/Type /Pages\r/Count " + std::to_string(m_PageCount) + "\r/MediaBox [0 0 "
                 + FormatReal(m_PaperWidth) + " " + FormatReal(m_PaperHeight) + "]\r/CropBox [" + margin + " "
                 + margin + " " + FormatReal(m_PaperWidth - m_Margin) + " " + FormatReal(m_PaperHeight - m_Margin)
                 + "]\r" + (m_Orientation == 1 ? "/Rotate 90" : "") + "\r/Kids [" + m_PageKids
                 + " ]\r/Resources 4 0 R\r>>");
    CloseIndirectObject();

    // startxref must give the offset of the "xref" keyword, so it is taken before that line is
    // written.
    const std::uint64_t xrefOffset = m_BytesWritten;
    WritePdfLine("xref");
    // The section covers objects 0 to the last number, which makes last + 1 entries.
    WritePdfLine("0 " + std::to_string(m_LastObjectNumber + 1));
    WritePdfLine("0000000000 65535 f");
    // Element i holds object i + 1; numbers that were reserved but never written are listed as
    // free, so the numbering stays contiguous.
    for (const std::uint64_t offset : m_XrefOffsets)
        WritePdfLine(offset == kNotWritten ? "0000000000 65535 f" : XrefLine(offset));
    WritePdfLine("trailer\r<<\r/Size " + std::to_string(m_LastObjectNumber + 1) + "\r/Info 1 0 R\r/Root 2 0 R\r>>");
    WritePdfLine("startxref\r" + std::to_string(xrefOffset));
    WritePdfLine("%%EOF\r");

    // The pointer gives up the file so fclose's result can be checked here; the state is Closed
    // even when fclose fails, so a second ClosePDFFile is rejected.
    std::FILE* file = m_OutputFile.release();
    m_State = State::Closed;
    if (std::fclose(file) != 0)
        throw std::system_error(errno, std::generic_category(), "closing the PDF file");
}

std::int16_t clsPDFCreator::BeginPage()
{
    RequireState(State::Open, "BeginPage");
    // Page count is an int16, so page 32768 is refused before any object is written.
    if (m_PageCount == std::numeric_limits<std::int16_t>::max())
        throw std::overflow_error("BeginPage: too many pages");
    ++m_PageCount;
    // A page takes three numbers in a row: the page n, its contents n + 1 and that stream's length
    // n + 2. After InitPDFFile with nothing loaded, these are 5, 6 and 7. No other object can open
    // while the page stream is open, so n + 2 is still free when EndPage writes it.
    const std::int32_t page = OpenIndirectObject(0);
    // The contents are referenced by number before they exist; MediaBox, resources and rotation
    // come from the parent, object 3.
    WritePdfLine("<<\r/Type /Page\r/Parent 3 0 R\r/Contents " + std::to_string(page + 1) + " 0 R\r>>");
    CloseIndirectObject();
    m_PageKids += std::to_string(page) + " 0 R ";
    OpenIndirectObject(page + 1);
    OpenStream("<< ", page + 2);
    m_State = State::InPage;
    // Repeated forms are drawn first, so the page's own drawing lies on top of them.
    DrawRepeatedObjects();
    // The remembered text state returns to the values each new content stream starts with, so that
    // Length matches what the viewer applies.
    m_WordSpacing = 0.0f;
    m_CharSpacing = 0.0f;
    m_TextHorizontalScaling = 100.0f;
    return m_PageCount;
}

void clsPDFCreator::EndPage()
{
    // CloseStream writes "endstream" and then the length object reserved by BeginPage.
    RequireState(State::InPage, "EndPage");
    CloseStream();
    m_State = State::Open;
}

// ---------------------------------------------------------------------------------------------
// Images

bool clsPDFCreator::LoadImgFromBMPFile(std::string_view Name, const std::string& Filename, std::int32_t& ImgWidth,
                                       std::int32_t& ImgHeight, std::int32_t ColorSpace)
{
    RequireState(State::Open, "LoadImgFromBMPFile");
    // The name is checked before the file is read, so a duplicate name fails without touching the
    // file; a false return means no bitmap came back and nothing was written.
    RequireNewName(m_XObjectNames, Name);
    const auto bitmap = pdf::ReadBitmapFile(Filename, ColorSpace);
    if (!bitmap)
        return false;
    LoadImgFromArray(Name, bitmap->Samples, bitmap->Palette, bitmap->Width, bitmap->Height, bitmap->BitsPerPixel,
                     ColorSpace);
    // The sizes are written to the out parameters only on success.
    ImgWidth = bitmap->Width;
    ImgHeight = bitmap->Height;
    return true;
}

void clsPDFCreator::LoadImgFromArray(std::string_view Name, std::span<const std::uint8_t> ImgBuf,
                                     std::span<const std::uint8_t> ImgColor, std::int32_t ImgWidth,
                                     std::int32_t ImgHeight, std::uint8_t ImgBPP, std::int32_t ColorSpace)
{
    RequireState(State::Open, "LoadImgFromArray");
    RequireNewName(m_XObjectNames, Name);
    if (ImgBPP != 1 && ImgBPP != 4 && ImgBPP != 8 && ImgBPP != 24)
        throw std::invalid_argument("LoadImgFromArray: bits per pixel must be 1, 4, 8 or 24");
    if (ImgWidth < 1 || ImgHeight < 1)
        throw std::invalid_argument("LoadImgFromArray: the image has no pixels");
    // Any non-zero ColorSpace means grey, with 1 byte per sample or palette entry instead of 3.
    const bool grey = ColorSpace != 0;
    const bool indexed = ImgBPP != 24;
    const auto width = static_cast<std::uint64_t>(ImgWidth);
    const auto height = static_cast<std::uint64_t>(ImgHeight);
    // Indexed rows are padded to whole bytes: width 10 at 4 bits per pixel needs (40 + 7) / 8 = 5
    // bytes per row, times the height. 64-bit arithmetic keeps int32 dimensions from overflowing
    // the product.
    const std::uint64_t samplesNeeded =
        indexed ? (width * ImgBPP + 7) / 8 * height : width * height * (grey ? 1 : 3);
    // The palette has 2^bpp entries of 1 or 3 bytes, so 8 bits per pixel in RGB needs 256 * 3 =
    // 768 bytes.
    const std::uint64_t paletteNeeded = indexed ? (std::uint64_t{1} << ImgBPP) * (grey ? 1 : 3) : 0;
    if (ImgBuf.size() < samplesNeeded || ImgColor.size() < paletteNeeded)
        throw std::invalid_argument("LoadImgFromArray: the arrays are shorter than the image needs");

    const std::string colorSpace = grey ? "DeviceGray" : "DeviceRGB";
    // Object numbers: the image is n, its length n + 1 and, when indexed, the palette n + 2. All
    // are referenced before they are written, and the following OpenIndirectObject(0) calls take
    // exactly these numbers.
    const std::int32_t image = OpenIndirectObject(0);
    WritePdfLine("<<\r/Type /XObject\r/Subtype /Image\r/Name /" + std::string(Name) + "\r/Width "
                 + std::to_string(ImgWidth) + "\r/Height " + std::to_string(ImgHeight)
                 + (m_EncodeASCII85 ? "\r/Filter /ASCII85Decode" : ""));
    const std::string length = "/Length " + std::to_string(image + 1) + " 0 R";
    if (indexed)
        WritePdfLine("/BitsPerComponent " + std::to_string(ImgBPP) + "\r/ColorSpace [/Indexed /" + colorSpace + " "
                     + std::to_string((1 << ImgBPP) - 1) + " " + std::to_string(image + 2) + " 0 R]\r" + length);
    else
        WritePdfLine("/BitsPerComponent 8\r/ColorSpace /" + colorSpace + "\r" + length);
    // `encoded` owns the ASCII85 text that `samples` views, so it must outlive the write; it is
    // reused for the palette only after the samples have been written.
    std::string encoded;
    const auto samples = StreamData(ImgBuf, encoded);
    WritePdfLine(">>\rstream");
    WriteBytes(samples);
    WritePdfLine("\rendstream");
    CloseIndirectObject();
    m_ImageResources += "/" + std::string(Name) + " " + std::to_string(image) + " 0 R \r";
    m_XObjectNames.insert(UpperCase(Name));
    OpenIndirectObject(0);
    // The length counts the bytes actually written, whether encoded or raw.
    WritePdfLine(std::to_string(samples.size()));
    CloseIndirectObject();

    if (indexed) {
        const auto palette = StreamData(ImgColor, encoded);
        OpenIndirectObject(0);
        // The palette's length is known before its stream, so it is written directly in the
        // dictionary.
        WritePdfLine(std::string("<<") + (m_EncodeASCII85 ? "/Filter /ASCII85Decode\r" : "") + "/Length "
                     + std::to_string(palette.size()) + " >>\rstream");
        WriteBytes(palette);
        WritePdfLine("\rendstream");
        CloseIndirectObject();
    }
}

void clsPDFCreator::DrawImg(std::string_view Name, float DestX, float DestY, float ImgWidth, float ImgHeight)
{
    // q and Q keep the cm matrix from affecting later drawing. The matrix maps the image's unit
    // square to width by height at DestX, DestY; the negated height flips it, so with a positive
    // height it extends below DestY.
    RequireStream("DrawImg");
    RequireName(Name);
    // The height enters negated so that a negative height gives a positive number, never "--".
    WritePdfLine("q\r" + Points(ImgWidth) + "  0 0 " + FormatReal(-ToPoints(ImgHeight)) + " " + Points(DestX) + " "
                 + Points(DestY) + " cm\r/" + std::string(Name) + " Do\rQ");
}

// ---------------------------------------------------------------------------------------------
// Drawing operators

void clsPDFCreator::SetWordSpacing(float W)
{
    // W is written as given, without scale-mode conversion, and Length adds the stored value as
    // points per space.
    SetRememberedTextState(m_WordSpacing, W, "Tw");
}

void clsPDFCreator::SetCharSpacing(float W)
{
    SetRememberedTextState(m_CharSpacing, W, "Tc");
}

void clsPDFCreator::SetTextHorizontalScaling(float W)
{
    SetRememberedTextState(m_TextHorizontalScaling, W, "Tz");
}

void clsPDFCreator::SetRememberedTextState(float& field, float W, std::string_view textOperator)
{
    // The operator doubles as the operation name in the error message when no stream is open.
    RequireStream(textOperator);
    WritePdfLine(FormatReal(W) + " " + std::string(textOperator));
    field = W;
}

void clsPDFCreator::SetTextRenderingMode(float W)
{
    RequireStream("SetTextRenderingMode");
    // Only modes 0 to 2 are written; any other value is ignored without error.
    if (W >= 0 && W <= 2)
        WritePdfLine(FormatReal(W) + " Tr");
}

float clsPDFCreator::DrawText(float x, float Y, std::string_view strTemp, std::string_view FontName, float Fontsize,
                              std::int32_t Align, float Rotate)
{
    RequireStream("DrawText");
    RequireName(FontName);
    // Align 1 ends the text at x and Align 2 centres it on x. Length returns 0 for a font not
    // loaded by LoadFont, so text in such a font stays left-aligned; the adjusted x is returned in
    // user units.
    if (Align == 1)
        x -= Length(strTemp, FontName, Fontsize);
    else if (Align == 2)
        x -= Length(strTemp, FontName, Fontsize) / 2;
    std::string position = Points(x) + " " + Points(Y);
    // A rotation is written as the text matrix [cos sin -sin cos x y], so 90 degrees gives about 0
    // 1 -1 0 and turns the text anticlockwise; without rotation Td is enough, since each BT starts
    // from the identity matrix.
    if (Rotate != 0) {
        const float k = static_cast<float>(3.141592 / 180);
        const auto c = static_cast<float>(std::cos(Rotate * k));
        const auto sine = static_cast<float>(std::sin(Rotate * k));
        position = FormatReal(c) + " " + FormatReal(sine) + " " + FormatReal(-sine) + " " + FormatReal(c) + " "
                   + position + " Tm";
    } else {
        position += " Td";
    }
    const std::string font = "/" + std::string(FontName) + " " + FormatReal(Fontsize) + " Tf";
    WritePdfLine("BT");
    WritePdfLine(font);
    WritePdfLine(position);
    // WritePdfLine turns the escaped text into Windows-1252 bytes, which match the fonts'
    // WinAnsiEncoding.
    WritePdfLine("(" + pdf::EscapePdfString(strTemp) + ") Tj");
    WritePdfLine("ET");
    return x;
}

void clsPDFCreator::SetColorStroke(std::int32_t rgb)
{
    WriteColor(rgb, "G", "RG");
}

void clsPDFCreator::SetColorFill(std::int32_t rgb)
{
    WriteColor(rgb, "g", "rg");
}

void clsPDFCreator::WriteColor(std::int32_t rgb, std::string_view greyOperator, std::string_view rgbOperator)
{
    RequireStream("SetColor");
    // Values from -255 to 0 are grey levels: -255 gives 1 (white) and 0 gives black. A positive
    // value holds red in the low byte, then green, then blue, so 255 gives "1 0 0 RG"; % 256 drops
    // any bits above the third byte.
    if (rgb >= -255 && rgb <= 0) {
        WritePdfLine(FormatReal(-rgb / 255.0) + " " + std::string(greyOperator));
        return;
    }
    // Integer division and remainder truncate toward zero, so values below -255 give negative channels.
    const std::int32_t channels[] = {rgb % 256, rgb / 256 % 256, rgb / 65536 % 256};
    std::string line;
    for (const std::int32_t channel : channels) {
        if (channel < 0)
            throw std::overflow_error("colour value out of range: " + std::to_string(rgb));
        line += FormatReal(channel / 255.0) + " ";
    }
    WritePdfLine(line + std::string(rgbOperator));
}

void clsPDFCreator::SetDash(float dash_on, float dash_off)
{
    RequireStream("SetDash");
    // Both lengths zero writes an empty dash array, which is a solid line.
    if (dash_on == 0 && dash_off == 0)
        WritePdfLine("[ ] 0 d");
    else
        WritePdfLine("[" + Points(dash_on) + " " + Points(dash_off) + "] 0 d");
}

void clsPDFCreator::SetLineWidth(float W)
{
    RequireStream("SetLineWidth");
    WritePdfLine(Points(W) + " w");
}

void clsPDFCreator::SetLineCap(std::int16_t W)
{
    RequireStream("SetLineCap");
    // Only caps 0 to 2 are written; any other value is ignored, as in SetLineJoin.
    if (W >= 0 && W <= 2)
        WritePdfLine(std::to_string(W) + " J");
}

void clsPDFCreator::SetLineJoin(std::int16_t W)
{
    RequireStream("SetLineJoin");
    if (W >= 0 && W <= 2)
        WritePdfLine(std::to_string(W) + " j");
}

void clsPDFCreator::SetMiterLimit(float W)
{
    RequireStream("SetMiterLimit");
    // A limit below 1 is ignored without error.
    if (W >= 1)
        WritePdfLine(FormatReal(W) + " M");
}

void clsPDFCreator::MoveTo(float x, float Y)
{
    RequireStream("MoveTo");
    WritePdfLine(Points(x) + " " + Points(Y) + " m");
}

void clsPDFCreator::LineTo(float x, float Y, std::int32_t Options)
{
    RequireStream("LineTo");
    WritePdfLine(Points(x) + " " + Points(Y) + " l");
    PaintPath(Options);
}

void clsPDFCreator::Curve(float x1, float y1, float X2, float Y2, float X3, float Y3, std::int32_t Options)
{
    RequireStream("Curve");
    WritePdfLine(Points(x1) + " " + Points(y1) + " " + Points(X2) + " " + Points(Y2) + " " + Points(X3) + " "
                 + Points(Y3) + " c");
    PaintPath(Options);
}

void clsPDFCreator::PaintPath(std::int32_t Options)
{
    // Bit 1 strokes, bit 2 closes and bit 4 fills. 7 gives b, 5 gives B, 4 or 6 gives f (a fill
    // closes the path itself), 3 gives h then S, and 1 gives S. With 0 nothing is written and the
    // path stays open, which is how Rectangle, DrawCircle and Arc chain segments with Options 0.
    const bool stroke = (Options & 1) != 0;
    const bool close = (Options & 2) != 0;
    const bool fill = (Options & 4) != 0;
    if (stroke && close && fill) {
        WritePdfLine("b");
    } else if (stroke && fill) {
        WritePdfLine("B");
    } else if (fill) {
        WritePdfLine("f");
    } else {
        if (close)
            WritePdfLine("h");
        if (stroke)
            WritePdfLine("S");
    }
}

float clsPDFCreator::Rectangle(float x, float Y, float xdim, float ydim, std::int32_t Options, float Ray)
{
    RequireStream("Rectangle");
    // "n" ends any pending path unpainted, so earlier unpainted segments are not painted together
    // with this shape.
    WritePdfLine("n");
    if (Ray <= 0) {
        WritePdfLine(Points(x) + " " + Points(Y) + " " + Points(xdim) + " " + Points(ydim) + " re");
    } else {
        // The radius is limited to half the smaller side: 100 by 40 with Ray 30 draws with 20, and
        // the radius actually used is returned.
        Ray = std::min({Ray, xdim / 2, ydim / 2});
        // Control points at 0.55 of the radius make each Bézier curve close to a quarter circle;
        // the corners run anticlockwise from the bottom edge.
        const auto d = static_cast<float>(0.55 * Ray);
        const float w = xdim;
        const float h = ydim;
        const float R = Ray;
        MoveTo(x + R, Y);
        LineTo(x + w - R, Y, 0);
        Curve(x + w - R + d, Y, x + w, Y + R - d, x + w, Y + R, 0);
        LineTo(x + w, Y + h - R, 0);
        Curve(x + w, Y + h - R + d, x + w - R + d, Y + h, x + w - R, Y + h, 0);
        LineTo(x + R, Y + h, 0);
        Curve(x + R - d, Y + h, x, Y + h - R + d, x, Y + h - R, 0);
        LineTo(x, Y + R, 0);
        Curve(x, Y + R - d, x + R - d, Y, x + R, Y, 0);
    }
    PaintPath(Options);
    return Ray;
}

void clsPDFCreator::DrawCircle(float x, float Y, float Ray, std::int32_t Options)
{
    RequireStream("DrawCircle");
    const float R = Ray;
    // Four Bézier quarters, anticlockwise from the bottom point, with handles at 0.55 of the
    // radius; unlike Rectangle, no "n" is written first.
    const auto k = static_cast<float>(0.55 * R);
    MoveTo(x, Y - R);
    Curve(x + k, Y - R, x + R, Y - k, x + R, Y, 0);
    Curve(x + R, Y + k, x + k, Y + R, x, Y + R, 0);
    Curve(x - k, Y + R, x - R, Y + k, x - R, Y, 0);
    Curve(x - R, Y - k, x - k, Y - R, x, Y - R, 0);
    PaintPath(Options);
}

bool clsPDFCreator::Arc(float x, float Y, float Ray, float StartAngle, float EndAngle, float Ratio, bool Pie,
                        float Rotate, std::int16_t Quality, std::int32_t Options)
{
    RequireStream("Arc");
    // Quality is the step in degrees. From 0 to 90 with step 10 there are 9 steps and so 10
    // points, at 0, 10 and so on to 90. A negative step walks backwards when EndAngle is below
    // StartAngle.
    if (Quality == 0)
        throw std::invalid_argument("Arc: the step must not be 0");
    if (!std::isfinite(StartAngle) || !std::isfinite(EndAngle))
        throw std::invalid_argument("Arc: the angles must be numbers");
    // The number of points comes first, so that no span and no step can keep the loop going.
    const double steps = (static_cast<double>(EndAngle) - StartAngle) / Quality;
    if (steps >= kMaxArcPoints)
        throw std::invalid_argument("Arc: too many points");
    // A span that the step does not reach gives no points; steps are truncated, so 0 to 95 with
    // step 10 gives 10 points and stops at 90.
    const std::int64_t points = steps < 0 ? 0 : static_cast<std::int64_t>(steps) + 1;

    WritePdfLine("n");
    // The path starts at the centre. For a pie the first LineTo runs from there to the arc;
    // otherwise a second MoveTo at the first point replaces this start.
    MoveTo(x, Y);
    // Filling forces a pie, so a filled arc is closed through the centre and the returned value
    // shows this.
    if ((Options & 4) != 0)
        Pie = true;
    const auto k = static_cast<float>(3.141592 / 180);
    // With cr = cos(-Rotate) and sr = sin(-Rotate), the lines below give px = A cos r - C sin r
    // and py = A sin r + C cos r: an anticlockwise rotation of an ellipse whose y semi-axis is
    // Ratio times Ray.
    const auto cr = static_cast<float>(std::cos(-Rotate * k));
    const auto sr = static_cast<float>(std::sin(-Rotate * k));
    for (std::int64_t i = 0; i < points; ++i) {
        const auto angle = static_cast<float>(StartAngle + static_cast<double>(i) * Quality);
        const float t = angle * k;
        const auto A = static_cast<float>(Ray * std::cos(t));
        const auto C = static_cast<float>(Ratio * Ray * std::sin(t));
        const float px = cr * A + sr * C;
        const float py = -A * sr + cr * C;
        if (!Pie && i == 0)
            MoveTo(x + px, Y + py);
        LineTo(x + px, Y + py, 0);
    }
    if (Pie)
        LineTo(x, Y, 0);
    PaintPath(Options);
    return Pie;
}

// ---------------------------------------------------------------------------------------------
// Fonts

void clsPDFCreator::LoadFontStandard(std::string_view Name, std::string_view BaseFont, std::int32_t Options)
{
    // Writes only a name reference: a Type1 font with no widths, so Length returns 0 for it.
    // Blanks are removed from BaseFont, and Options outside 1 to 3 give the regular style.
    RequireState(State::Open, "LoadFontStandard");
    RequireNewName(m_FontNames, Name);
    const std::string baseFont = WithoutBlanks(BaseFont);
    RequireName(baseFont);
    static constexpr std::string_view suffixes[] = {"", ",Bold", ",Italic", ",BoldItalic"};
    const std::string_view suffix = Options >= 1 && Options <= 3 ? suffixes[Options] : suffixes[0];
    const std::int32_t font = OpenIndirectObject(0);
    WritePdfLine("<< /Type /Font /Subtype /Type1 /Name /" + std::string(Name) + " /BaseFont /" + baseFont
                 + std::string(suffix) + " /Encoding /WinAnsiEncoding >>");
    CloseIndirectObject();
    m_FontResources += "/" + std::string(Name) + " " + std::to_string(font) + " 0 R \r";
    m_FontNames.insert(UpperCase(Name));
}

void clsPDFCreator::LoadFont(std::string_view Name, std::string_view BaseFont, std::int32_t Options)
{
    RequireState(State::Open, "LoadFont");
    RequireNewName(m_FontNames, Name);
    if (m_LoadedFonts.size() >= 9999)
        throw std::overflow_error("LoadFont: too many TrueType fonts");
    // The family is matched without case or blanks, and any family not listed gets Arial's
    // metrics. The Fill functions throw for a style outside 0 to 3 before any object is written.
    const std::string family = UpperCase(WithoutBlanks(BaseFont));
    pdf::FontMetrics metrics = family == "TIMESNEWROMAN" ? pdf::FillTimesNewRomanMetrics(Options)
                               : family == "COURIERNEW"  ? pdf::FillCourierNewMetrics(Options)
                               : family == "SYMBOL"      ? pdf::FillSymbolMetrics(Options)
                                                         : pdf::FillArialMetrics(Options);

    // The font is object n and its descriptor n + 1, which is referenced before it is written.
    const std::int32_t font = OpenIndirectObject(0);
    WritePdfLine("<< /Type /Font \r/Subtype /TrueType\r/Name /" + std::string(Name) + "\r/BaseFont /" + metrics.BaseFont
                 + "\r/FirstChar " + std::to_string(metrics.FirstChar) + "\r/LastChar "
                 + std::to_string(metrics.LastChar) + "\r/FontDescriptor " + std::to_string(font + 1)
                 + " 0 R\r/Encoding /WinAnsiEncoding\r/Widths [");
    std::string line;
    for (int code = metrics.FirstChar; code <= metrics.LastChar; ++code) {
        line += FormatReal(metrics.Widths[static_cast<std::size_t>(code)]) + " ";
        // Sixteen widths per line, so Arial's 224 codes give 14 lines and Symbol's 226 codes give
        // 15.
        if (code == metrics.LastChar || (code - metrics.FirstChar + 1) % 16 == 0) {
            WritePdfLine(line);
            line.clear();
        }
    }
    WritePdfLine("] >>");
    CloseIndirectObject();
    m_FontResources += "/" + std::string(Name) + " " + std::to_string(font) + " 0 R \r";
    m_FontNames.insert(UpperCase(Name));

    OpenIndirectObject(font + 1);
    WritePdfLine("<<\r/Type /FontDescriptor\r/FontName /" + metrics.BaseFont + "\r" + metrics.Descriptor + "\r>>");
    CloseIndirectObject();
    // The metrics stay with the name as given, for Length to measure with.
    m_LoadedFonts.push_back({std::string(Name), std::move(metrics)});
}

float clsPDFCreator::Length(std::string_view Phrase, std::string_view FontName, float Fontsize) const
{
    // Found by case-blind name among the LoadFont fonts only; any other name measures 0.
    const std::string name = UpperCase(FontName);
    const auto font = std::find_if(m_LoadedFonts.begin(), m_LoadedFonts.end(),
                                   [&name](const LoadedFont& loaded) { return UpperCase(loaded.Name) == name; });
    if (font == m_LoadedFonts.end())
        return 0.0f;
    const pdf::FontMetrics& metrics = font->Metrics;
    // Measured as Windows-1252 bytes, one width per byte, as WritePdfLine writes the text. Two
    // codes of width 500 at size 12 measure 1000 * 12 / 1000 = 12 points, before spacing and
    // scaling; the total is returned in user units.
    const std::string codes = pdf::ToWindows1252(Phrase);
    std::int64_t widths = 0;
    std::int64_t spaces = 0;
    for (const char c : codes) {
        const auto code = static_cast<unsigned char>(c);
        widths += code >= metrics.FirstChar && code <= metrics.LastChar ? metrics.Widths[code] : metrics.MissingWidth;
        spaces += code == ' ' ? 1 : 0;
    }
    const float points = (static_cast<float>(widths) * Fontsize / 1000.0f + static_cast<float>(spaces) * m_WordSpacing
                          + static_cast<float>(codes.size()) * m_CharSpacing)
                         * m_TextHorizontalScaling / 100.0f;
    return FromPoints(points);
}

// ---------------------------------------------------------------------------------------------
// Form objects

void clsPDFCreator::StartObject(std::string_view Name, std::int32_t Options)
{
    // A form is object n with its length n + 1, as a page stream. Its BBox is the paper area
    // inside the margin at the current paper size, and Options holds the repeat flags that
    // DrawRepeatedObjects reads.
    RequireState(State::Open, "StartObject");
    RequireNewName(m_XObjectNames, Name);
    if (m_FormObjects.size() >= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        throw std::overflow_error("StartObject: too many form objects");
    const std::int32_t form = OpenIndirectObject(0);
    const std::string margin = FormatReal(m_Margin);
    OpenStream("<<\r/Type /XObject\r/Subtype /Form\r/FormType 1\r/Name /" + std::string(Name) + "\r/BBox [" + margin
                   + " " + margin + " " + FormatReal(m_PaperWidth - m_Margin) + " "
                   + FormatReal(m_PaperHeight - m_Margin) + "]\r/Matrix [1 0 0 1 0 0]\r",
               form + 1);
    m_FormResources += "/" + std::string(Name) + " " + std::to_string(form) + " 0 R \r";
    m_XObjectNames.insert(UpperCase(Name));
    m_FormObjects.push_back({std::string(Name), Options});
    // Until EndObject, drawing calls write into the form's stream instead of a page's.
    m_State = State::InForm;
}

void clsPDFCreator::EndObject()
{
    // CloseStream writes the form's length object, reserved as form + 1.
    RequireState(State::InForm, "EndObject");
    CloseStream();
    m_State = State::Open;
}

void clsPDFCreator::DrawObject(std::string_view Name)
{
    RequireStream("DrawObject");
    RequireName(Name);
    // The form being defined is the last entry, so end() - 1 leaves it out and a form cannot draw
    // itself. Names are compared here with case, unlike the other resource checks.
    if (m_State == State::InForm) {
        // A form may only draw forms already ended: that keeps every chain of forms finite.
        const bool ended = std::any_of(m_FormObjects.begin(), m_FormObjects.end() - 1,
                                       [Name](const FormObject& form) { return form.Name == Name; });
        if (!ended)
            throw std::invalid_argument("DrawObject: a form object can only draw form objects defined before it");
    }
    WritePdfLine("/" + std::string(Name) + " Do");
}

void clsPDFCreator::DrawRepeatedObjects()
{
    const std::int32_t page = m_PageCount;
    // Bit 2 selects even pages and bit 4 odd pages, with bit 8 leaving out page 1. Options 7
    // selects every page even when bit 8 is set: 15 includes page 1, while 14 gives every page but
    // page 1, and 12 gives odd pages from page 3 on.
    const bool even = page % 2 == 0;
    for (const FormObject& form : m_FormObjects) {
        const std::int32_t options = form.Options;
        const bool selected = (even && (options & 2) != 0) || (options & 7) == 7
                              || (!even && (options & 4) != 0 && !((options & 8) != 0 && page == 1));
        if (selected)
            WritePdfLine("/" + form.Name + " Do");
    }
}

// ---------------------------------------------------------------------------------------------
// Services

void clsPDFCreator::RequireState(State expected, std::string_view operation) const
{
    // Errors name the operation, so the caller sees which call came in the wrong state.
    if (m_State != expected)
        throw std::logic_error(std::string(operation) + ": called out of order");
}

void clsPDFCreator::RequireStream(std::string_view operation) const
{
    if (m_State != State::InPage && m_State != State::InForm)
        throw std::logic_error(std::string(operation) + ": no page or form object is open");
}

void clsPDFCreator::RequireNewName(const std::set<std::string>& names, std::string_view name)
{
    // Names are kept upper-cased, so "F1" and "f1" clash; fonts and XObjects keep separate sets,
    // so a font and an image may share a name.
    RequireName(name);
    if (names.count(UpperCase(name)) != 0)
        throw std::invalid_argument("resource name already used: " + std::string(name));
}

void clsPDFCreator::RequireName(std::string_view name)
{
    if (!pdf::IsValidPdfName(name))
        throw std::invalid_argument("not a valid PDF resource name: " + std::string(name));
}

std::int32_t clsPDFCreator::OpenIndirectObject(std::int32_t number)
{
    // Number 0 takes the next free number. An explicit number above the last reserves every number
    // between as kNotWritten, and a lower one overwrites its own offset, which is how objects 3
    // and 4 are filled in at close.
    if (number == 0)
        number = m_LastObjectNumber + 1;
    if (number > kMaxObjectNumber)
        throw std::overflow_error("the PDF file has too many objects");
    if (number > m_LastObjectNumber) {
        m_LastObjectNumber = number;
        m_XrefOffsets.resize(static_cast<std::size_t>(number), kNotWritten);
    }
    // The offset is taken before the header is written, so the cross-reference entry points at the
    // "n 0 obj" line itself.
    m_XrefOffsets[static_cast<std::size_t>(number - 1)] = m_BytesWritten;
    WritePdfLine(std::to_string(number) + " 0 obj");
    return number;
}

void clsPDFCreator::CloseIndirectObject()
{
    WritePdfLine("endobj");
}

void clsPDFCreator::WritePdfLine(std::string_view text)
{
    // The offset counter advances by the bytes after the Windows-1252 conversion, which is why all
    // output must pass through here or WriteBytes.
    std::string line = pdf::ToWindows1252(text);
    line += "\r\n";
    WriteBytes(AsBytes(line));
}

void clsPDFCreator::WriteBytes(std::span<const std::uint8_t> bytes)
{
    // A short write throws, and the counter advances only after a complete write.
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_OutputFile.get()) != bytes.size())
        throw std::system_error(errno, std::generic_category(), "writing the PDF file");
    m_BytesWritten += bytes.size();
}

std::span<const std::uint8_t> clsPDFCreator::StreamData(std::span<const std::uint8_t> data,
                                                        std::string& encoded) const
{
    // Returns the input as it is, or a view of `encoded`, which the caller must keep alive while
    // the span is used.
    if (!m_EncodeASCII85)
        return data;
    encoded = pdf::EncodeAscii85Bytes(data);
    return AsBytes(encoded);
}

void clsPDFCreator::OpenStream(std::string_view dictionaryStart, std::int32_t lengthObject)
{
    // The length is indirect because it is known only at CloseStream; m_StreamStart is the first
    // byte after the "stream" line's CR LF.
    WritePdfLine(std::string(dictionaryStart) + "/Length " + std::to_string(lengthObject) + " 0 R >>\rstream");
    m_StreamStart = m_BytesWritten;
    m_StreamLengthObject = lengthObject;
}

void clsPDFCreator::CloseStream()
{
    // Counts everything written since "stream", including the CR LF of the last content line, and
    // is measured before "endstream" is written.
    const std::uint64_t length = m_BytesWritten - m_StreamStart;
    WritePdfLine("endstream");
    CloseIndirectObject();
    // Uses the number reserved in OpenStream: n + 2 for a page and n + 1 for a form.
    OpenIndirectObject(m_StreamLengthObject);
    WritePdfLine(std::to_string(length));
    CloseIndirectObject();
}

float clsPDFCreator::ToPoints(float value) const
{
    // Mode 0 is points, 1 inches (times 72), 2 millimetres (10 mm gives about 28.35 points) and 3
    // centimetres; any other mode turns every value into 0.
    switch (m_ScaleMode) {
    case 0: return value;
    case 1: return static_cast<float>(value * 72.0);
    case 2: return static_cast<float>(value * 72.0 / 25.4);
    case 3: return static_cast<float>(value * 72.0 / 2.54);
    default: return 0.0f;
    }
}

float clsPDFCreator::FromPoints(float value) const
{
    // Inverse of ToPoints for the same mode, so 72 points give 1 in mode 1; an unknown mode gives
    // 0.
    switch (m_ScaleMode) {
    case 0: return value;
    case 1: return static_cast<float>(value / 72.0);
    case 2: return static_cast<float>(value / 72.0 * 25.4);
    case 3: return static_cast<float>(value / 72.0 * 2.54);
    default: return 0.0f;
    }
}

std::string clsPDFCreator::Points(float value) const
{
    // Used for coordinates and sizes given in user units, so they are converted before being
    // formatted.
    return FormatReal(ToPoints(value));
}
