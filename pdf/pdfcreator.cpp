#include "pdf/pdfcreator.h"

#include "pdf/bitmapreader.h"
#include "pdf/pdfsyntax.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <system_error>

using pdf::FormatReal;

namespace {

constexpr std::uint64_t kNotWritten = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t kMaxObjectNumber = std::numeric_limits<std::int16_t>::max();

clsPDFCreator::LocalTime CurrentLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

int RandomDigit()
{
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 9)(generator);
}

std::string TwoDigits(int value)
{
    return std::string(value < 10 ? "0" : "") + std::to_string(value);
}

// The cross-reference line of an object at `offset`: ten digits, " 00000 n" (18 characters).
std::string XrefLine(std::uint64_t offset)
{
    std::string digits = std::to_string(offset);
    return std::string(10 - std::min<std::size_t>(10, digits.size()), '0') + digits + " 00000 n";
}

std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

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

void clsPDFCreator::EncodeASCII85(bool vData)
{
    m_EncodeASCII85 = vData;
}

void clsPDFCreator::Margin(float vData)
{
    m_Margin = ToPoints(vData);
}

void clsPDFCreator::PaperWidth(float vData)
{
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

void clsPDFCreator::ScaleMode(std::int32_t New_ScaleMode)
{
    m_ScaleMode = New_ScaleMode;
}

void clsPDFCreator::PaperSize(std::int32_t New_PaperSize)
{
    struct Paper {
        float Width, Height;
    };
    static constexpr Paper papers[] = {{595.2f, 842.0f}, {842.0f, 1190.5f}, {612.0f, 792.0f}, {612.0f, 864.0f}};
    m_PaperSize = New_PaperSize;
    if (New_PaperSize >= 0 && New_PaperSize < static_cast<std::int32_t>(std::size(papers))) {
        m_PaperWidth = papers[New_PaperSize].Width;
        m_PaperHeight = papers[New_PaperSize].Height;
    }
}

void clsPDFCreator::Orientation(std::int32_t NewOrientation)
{
    m_Orientation = NewOrientation;
}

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
    m_OutputFile.reset();
    ResetDocument();
    const LocalTime now = m_Clock();
    std::string fileName = strFileName;
    if (fileName.empty()) {
        fileName = MakeDefaultFile(now);
    } else {
        m_OutputFile.reset(std::fopen(fileName.c_str(), "wb"));
        if (!m_OutputFile)
            throw std::system_error(errno, std::generic_category(), "creating the PDF file " + fileName);
    }
    m_State = State::Open;

    WritePdfLine("%PDF-1.3");
    OpenIndirectObject(1);
    const std::string stamp = std::to_string(now.Year) + TwoDigits(now.Month) + TwoDigits(now.Day)
                              + TwoDigits(now.Hour) + TwoDigits(now.Minute) + TwoDigits(now.Second);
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
    m_XrefOffsets.resize(4, kNotWritten);
    return fileName;
}

std::string clsPDFCreator::MakeDefaultFile(const LocalTime& now)
{
    if (m_DefaultFolder.empty())
        throw std::logic_error("InitPDFFile: no folder set for a file name of its own");
    // Another file of the same second may exist: a fresh random digit gives another name.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string digits = std::to_string(now.Day) + TwoDigits(now.Hour) + TwoDigits(now.Minute)
                                   + TwoDigits(now.Second) + std::to_string(m_RandomDigit() % 10);
        char hex[16]{};
        char* const end = std::to_chars(hex, hex + sizeof hex, std::stoull(digits), 16).ptr;
        std::transform(hex, end, hex, [](char c) { return static_cast<char>(std::toupper(c)); });
        std::string name = "~";
        name.append(hex, end).append(".pdf");
        const std::string path = (std::filesystem::path(m_DefaultFolder) / name).string();
        m_OutputFile.reset(std::fopen(path.c_str(), "wbx"));
        if (m_OutputFile)
            return path;
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "creating the PDF file " + path);
    }
    throw std::system_error(EEXIST, std::generic_category(), "creating a PDF file in " + m_DefaultFolder);
}

void clsPDFCreator::ResetDocument()
{
    m_State = State::Unopened;
    m_PageCount = 0;
    m_PageKids.clear();
    m_ImageResources.clear();
    m_LastObjectNumber = 0;
    m_XrefOffsets.clear();
    m_BytesWritten = 0;
    m_StreamStart = 0;
    m_StreamLengthObject = 0;
    m_CharSpacing = 0.0f;
    m_WordSpacing = 0.0f;
    m_TextHorizontalScaling = 100.0f;
}

void clsPDFCreator::ClosePDFFile()
{
    RequireState(State::Open, "ClosePDFFile");
    OpenIndirectObject(4);
    std::string resources = "<<\r";
    resources += "/ProcSet [/PDF /Text";
    if (!m_ImageResources.empty())
        resources += " /ImageB /ImageC /ImageI";
    resources += " ]\r";
    if (!m_ImageResources.empty())
        resources += "/XObject <<\r" + m_ImageResources + "\r>>\r";
    resources += ">>";
    WritePdfLine(resources);
    CloseIndirectObject();

    OpenIndirectObject(3);
    const std::string margin = FormatReal(m_Margin);
    WritePdfLine("<<\r/Type /Pages\r/Count " + std::to_string(m_PageCount) + "\r/MediaBox [0 0 "
                 + FormatReal(m_PaperWidth) + " " + FormatReal(m_PaperHeight) + "]\r/CropBox [" + margin + " "
                 + margin + " " + FormatReal(m_PaperWidth - m_Margin) + " " + FormatReal(m_PaperHeight - m_Margin)
                 + "]\r" + (m_Orientation == 1 ? "/Rotate 90" : "") + "\r/Kids [" + m_PageKids
                 + " ]\r/Resources 4 0 R\r>>");
    CloseIndirectObject();

    const std::uint64_t xrefOffset = m_BytesWritten;
    WritePdfLine("xref");
    WritePdfLine("0 " + std::to_string(m_LastObjectNumber + 1));
    WritePdfLine("0000000000 65535 f");
    for (const std::uint64_t offset : m_XrefOffsets)
        WritePdfLine(offset == kNotWritten ? "0000000000 65535 f" : XrefLine(offset));
    WritePdfLine("trailer\r<<\r/Size " + std::to_string(m_LastObjectNumber + 1) + "\r/Info 1 0 R\r/Root 2 0 R\r>>");
    WritePdfLine("startxref\r" + std::to_string(xrefOffset));
    WritePdfLine("%%EOF\r");

    std::FILE* file = m_OutputFile.release();
    m_State = State::Closed;
    if (std::fclose(file) != 0)
        throw std::system_error(errno, std::generic_category(), "closing the PDF file");
}

std::int16_t clsPDFCreator::BeginPage()
{
    RequireState(State::Open, "BeginPage");
    if (m_PageCount == std::numeric_limits<std::int16_t>::max())
        throw std::overflow_error("BeginPage: too many pages");
    ++m_PageCount;
    const std::int32_t page = OpenIndirectObject(0);
    WritePdfLine("<<\r/Type /Page\r/Parent 3 0 R\r/Contents " + std::to_string(page + 1) + " 0 R\r>>");
    CloseIndirectObject();
    m_PageKids += std::to_string(page) + " 0 R ";
    OpenIndirectObject(page + 1);
    OpenStream("<< ", page + 2);
    m_State = State::InPage;
    m_WordSpacing = 0.0f;
    m_CharSpacing = 0.0f;
    m_TextHorizontalScaling = 100.0f;
    return m_PageCount;
}

void clsPDFCreator::EndPage()
{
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
    RequireName(Name);
    const auto bitmap = pdf::ReadBitmapFile(Filename, ColorSpace);
    if (!bitmap)
        return false;
    LoadImgFromArray(Name, bitmap->Samples, bitmap->Palette, bitmap->Width, bitmap->Height, bitmap->BitsPerPixel,
                     ColorSpace);
    ImgWidth = bitmap->Width;
    ImgHeight = bitmap->Height;
    return true;
}

void clsPDFCreator::LoadImgFromArray(std::string_view Name, std::span<const std::uint8_t> ImgBuf,
                                     std::span<const std::uint8_t> ImgColor, std::int32_t ImgWidth,
                                     std::int32_t ImgHeight, std::uint8_t ImgBPP, std::int32_t ColorSpace)
{
    RequireState(State::Open, "LoadImgFromArray");
    RequireName(Name);
    if (ImgBPP != 1 && ImgBPP != 4 && ImgBPP != 8 && ImgBPP != 24)
        throw std::invalid_argument("LoadImgFromArray: bits per pixel must be 1, 4, 8 or 24");
    if (ImgWidth < 1 || ImgHeight < 1)
        throw std::invalid_argument("LoadImgFromArray: the image has no pixels");
    const bool grey = ColorSpace != 0;
    const bool indexed = ImgBPP != 24;
    const auto width = static_cast<std::uint64_t>(ImgWidth);
    const auto height = static_cast<std::uint64_t>(ImgHeight);
    const std::uint64_t samplesNeeded =
        indexed ? (width * ImgBPP + 7) / 8 * height : width * height * (grey ? 1 : 3);
    const std::uint64_t paletteNeeded = indexed ? (std::uint64_t{1} << ImgBPP) * (grey ? 1 : 3) : 0;
    if (ImgBuf.size() < samplesNeeded || ImgColor.size() < paletteNeeded)
        throw std::invalid_argument("LoadImgFromArray: the arrays are shorter than the image needs");

    const std::string colorSpace = grey ? "DeviceGray" : "DeviceRGB";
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
    std::string encoded;
    const auto samples = StreamData(ImgBuf, encoded);
    WritePdfLine(">>\rstream");
    WriteBytes(samples);
    WritePdfLine("\rendstream");
    CloseIndirectObject();
    m_ImageResources += "/" + std::string(Name) + " " + std::to_string(image) + " 0 R \r";
    OpenIndirectObject(0);
    WritePdfLine(std::to_string(samples.size()));
    CloseIndirectObject();

    if (indexed) {
        const auto palette = StreamData(ImgColor, encoded);
        OpenIndirectObject(0);
        WritePdfLine(std::string("<<") + (m_EncodeASCII85 ? "/Filter /ASCII85Decode\r" : "") + "/Length "
                     + std::to_string(palette.size()) + " >>\rstream");
        WriteBytes(palette);
        WritePdfLine("\rendstream");
        CloseIndirectObject();
    }
}

void clsPDFCreator::DrawImg(std::string_view Name, float DestX, float DestY, float ImgWidth, float ImgHeight)
{
    RequireStream("DrawImg");
    RequireName(Name);
    // The height enters negated so that a negative height gives a positive number, never "--".
    WritePdfLine("q\r" + Points(ImgWidth) + "  0 0 " + FormatReal(-ToPoints(ImgHeight)) + " " + Points(DestX) + " "
                 + Points(DestY) + " cm\r/" + std::string(Name) + " Do\rQ");
}

// ---------------------------------------------------------------------------------------------
// Services

void clsPDFCreator::RequireState(State expected, const char* operation) const
{
    if (m_State != expected)
        throw std::logic_error(std::string(operation) + ": called out of order");
}

void clsPDFCreator::RequireStream(const char* operation) const
{
    if (m_State != State::InPage && m_State != State::InForm)
        throw std::logic_error(std::string(operation) + ": no page or form object is open");
}

void clsPDFCreator::RequireName(std::string_view name)
{
    if (!pdf::IsValidPdfName(name))
        throw std::invalid_argument("not a valid PDF resource name: " + std::string(name));
}

std::int32_t clsPDFCreator::OpenIndirectObject(std::int32_t number)
{
    if (number == 0)
        number = m_LastObjectNumber + 1;
    if (number > kMaxObjectNumber)
        throw std::overflow_error("the PDF file has too many objects");
    if (number > m_LastObjectNumber) {
        m_LastObjectNumber = number;
        m_XrefOffsets.resize(static_cast<std::size_t>(number), kNotWritten);
    }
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
    std::string line = pdf::ToWindows1252(text);
    line += "\r\n";
    WriteBytes(AsBytes(line));
}

void clsPDFCreator::WriteBytes(std::span<const std::uint8_t> bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_OutputFile.get()) != bytes.size())
        throw std::system_error(errno, std::generic_category(), "writing the PDF file");
    m_BytesWritten += bytes.size();
}

std::span<const std::uint8_t> clsPDFCreator::StreamData(std::span<const std::uint8_t> data,
                                                        std::string& encoded) const
{
    if (!m_EncodeASCII85)
        return data;
    encoded = pdf::EncodeAscii85Bytes(data);
    return AsBytes(encoded);
}

void clsPDFCreator::OpenStream(std::string_view dictionaryStart, std::int32_t lengthObject)
{
    WritePdfLine(std::string(dictionaryStart) + "/Length " + std::to_string(lengthObject) + " 0 R >>\rstream");
    m_StreamStart = m_BytesWritten;
    m_StreamLengthObject = lengthObject;
}

void clsPDFCreator::CloseStream()
{
    const std::uint64_t length = m_BytesWritten - m_StreamStart;
    WritePdfLine("endstream");
    CloseIndirectObject();
    OpenIndirectObject(m_StreamLengthObject);
    WritePdfLine(std::to_string(length));
    CloseIndirectObject();
}

float clsPDFCreator::ToPoints(float value) const
{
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
    return FormatReal(ToPoints(value));
}
