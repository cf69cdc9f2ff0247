#pragma once

// clsPDFCreator writes one uncompressed PDF 1.3 document straight to disk while the caller draws:
// pages with their content streams, bitmap images, fonts and reusable form objects.
//
// Calling order: the properties; InitPDFFile; then resources (images, fonts, form objects) while no
// page is open, and pages (BeginPage, drawing, EndPage); last ClosePDFFile. A call out of this
// order throws std::logic_error and writes nothing, so a broken order never yields a broken file.
// Names written into PDF syntax (image, font and form names) take only ASCII letters, digits,
// ".", "_" and "-"; any other name throws std::invalid_argument. Errors of the file system throw
// std::system_error; what was written stays in the (unfinished) file.
//
// Texts are UTF-8 and are written in the Windows-1252 code page ("?" for what it cannot hold).
// Lengths are in the user unit chosen by ScaleMode (0 points, 1 inches, 2 millimetres,
// 3 centimetres) at the moment they are given.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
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

private:
    enum class State { Unopened, Open, InPage, InForm, Closed };
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void RequireState(State expected, const char* operation) const;
    void RequireStream(const char* operation) const;
    static void RequireName(std::string_view name);
    void ResetDocument();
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
