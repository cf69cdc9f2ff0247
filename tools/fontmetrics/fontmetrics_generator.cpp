// Writes the width tables of the PDF writer's built-in fonts (pdf/fontmetrics_tables.cpp) to standard output.
//
//   fontmetrics_generator LIBERATION_DIR SYMBOL_TYPE1_FILE
//
// Arial and Times New Roman come from the metric-compatible Liberation Sans and Serif 1.07, whose advance widths
// match the Windows fonts for every character of code page 1252. Symbol comes from URW Standard Symbols, whose
// widths are the published ones of the standard Symbol font, read through the font's own encoding.
// Courier New needs no table: every code is 600 wide.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_IDS_H

#include <array>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kLatinFirstChar = 32;
constexpr int kSymbolFirstChar = 30;
constexpr int kLastChar = 255;

// Widths the Windows fonts give to the codes that code page 1252 leaves without a printable character.
constexpr int kArialUndefinedWidth = 750;
constexpr int kTimesUndefinedWidth = 778;
// Width of the Symbol codes that the standard Symbol encoding leaves empty or that the Windows font sets apart.
constexpr int kSymbolFixedWidth = 600;

// Code page 1252 at 0x80..0x9F; 0 marks the codes without a character. The other codes from 32 are Unicode
// itself, except 127 (DEL, no character).
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<char32_t> cp1252ToUnicode(int code)
{
    if (code == 127)
        return std::nullopt;
    if (code >= 0x80 && code <= 0x9F) {
        const char32_t c = kCp1252High[static_cast<std::size_t>(code - 0x80)];
        return c == 0 ? std::nullopt : std::optional<char32_t>(c);
    }
    return static_cast<char32_t>(code);
}

void check(FT_Error error, const std::string &what)
{
    if (error != 0)
        throw std::runtime_error(what + ": FreeType error " + std::to_string(error));
}

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

class FontLibrary {
public:
    FontLibrary() { check(FT_Init_FreeType(&library_), "starting FreeType"); }
    ~FontLibrary() { FT_Done_FreeType(library_); }
    FontLibrary(const FontLibrary &) = delete;
    FontLibrary &operator=(const FontLibrary &) = delete;

    FacePtr open(const std::string &path) const
    {
        FT_Face face = nullptr;
        check(FT_New_Face(library_, path.c_str(), 0, &face), "opening " + path);
        return FacePtr(face);
    }

private:
    FT_Library library_ = nullptr;
};

// The advance width of a glyph in thousandths of the em, rounded to the nearest integer.
int advanceWidth(FT_Face face, FT_UInt glyph, const std::string &what)
{
    FT_Fixed advance = 0;
    check(FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance), "reading the advance of " + what);
    const long units = face->units_per_EM;
    return static_cast<int>((2 * advance * 1000 + units) / (2 * units));
}

// The Liberation releases after 1.07 changed some widths, so only 1.07 gives the committed tables.
void requireLiberation107(FT_Face face, const std::string &path)
{
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_VERSION_STRING)
            continue;
        std::string version;
        for (FT_UInt k = 0; k < name.string_len; ++k)
            if (name.string[k] != 0) // the Windows names are UTF-16BE; the version is plain ASCII
                version += static_cast<char>(name.string[k]);
        if (version.starts_with("Version 1.07"))
            return;
        throw std::runtime_error(path + " is \"" + version + "\", not Liberation 1.07");
    }
    throw std::runtime_error(path + " has no version name");
}

std::vector<int> latinWidths(const FontLibrary &fonts, const std::string &path, int undefinedWidth)
{
    const FacePtr face = fonts.open(path);
    requireLiberation107(face.get(), path);
    check(FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE), "choosing the Unicode map of " + path);
    std::vector<int> widths;
    for (int code = kLatinFirstChar; code <= kLastChar; ++code) {
        const std::optional<char32_t> character = cp1252ToUnicode(code);
        if (!character) {
            widths.push_back(undefinedWidth);
            continue;
        }
        const std::string what = path + " code " + std::to_string(code);
        const FT_UInt glyph = FT_Get_Char_Index(face.get(), *character);
        if (glyph == 0)
            throw std::runtime_error(what + " has no glyph");
        widths.push_back(advanceWidth(face.get(), glyph, what));
    }
    return widths;
}

bool symbolCodeIsFixed(int code)
{
    return code < 32 || (code >= 127 && code <= 160) || code == 240 || code == 255;
}

std::vector<int> symbolWidths(const FontLibrary &fonts, const std::string &path)
{
    const FacePtr face = fonts.open(path);
    // A Type 1 font offers its own encoding as the custom map, beside the Unicode map that FreeType builds.
    check(FT_Select_Charmap(face.get(), FT_ENCODING_ADOBE_CUSTOM), "choosing the font's own encoding of " + path);
    std::vector<int> widths;
    for (int code = kSymbolFirstChar; code <= kLastChar; ++code) {
        if (symbolCodeIsFixed(code)) {
            widths.push_back(kSymbolFixedWidth);
            continue;
        }
        const std::string what = path + " code " + std::to_string(code);
        const FT_UInt glyph = FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(code));
        if (glyph == 0)
            throw std::runtime_error(what + " has no glyph");
        widths.push_back(advanceWidth(face.get(), glyph, what));
    }
    return widths;
}

// One table, 16 widths a line, so that each line holds the codes of one line of a PDF /Widths array.
void writeTable(std::ostream &out, const std::string &type, const std::string &name, const std::string &source,
                int firstChar, const std::vector<int> &widths)
{
    out << "\n// " << source << ", codes " << firstChar << " to " << kLastChar << ".\n";
    out << "const " << type << ' ' << name << " = {";
    for (std::size_t i = 0; i < widths.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << widths[i] << ',';
    }
    out << "\n};\n";
}

void generate(const std::string &liberationDir, const std::string &symbolFile, std::ostream &out)
{
    const FontLibrary fonts;
    struct Latin {
        const char *name;
        const char *file;
        int undefinedWidth;
    };
    // Arial italic and bold italic have the widths of regular and bold, so they need no table of their own.
    const std::array<Latin, 6> latin = {{
        {"kArialRegular", "LiberationSans-Regular.ttf", kArialUndefinedWidth},
        {"kArialBold", "LiberationSans-Bold.ttf", kArialUndefinedWidth},
        {"kTimesNewRomanRegular", "LiberationSerif-Regular.ttf", kTimesUndefinedWidth},
        {"kTimesNewRomanBold", "LiberationSerif-Bold.ttf", kTimesUndefinedWidth},
        {"kTimesNewRomanItalic", "LiberationSerif-Italic.ttf", kTimesUndefinedWidth},
        {"kTimesNewRomanBoldItalic", "LiberationSerif-BoldItalic.ttf", kTimesUndefinedWidth},
    }};

    out << "// Generated by tools/fontmetrics/generate from the Liberation fonts 1.07 and URW Standard Symbols.\n"
           "// Do not edit: change the generator and run it again.\n\n"
           "#include \"pdf/fontmetrics_tables.h\"\n\n"
           "namespace pdf::fontmetrics_tables {\n";
    for (const Latin &font : latin) {
        writeTable(out, "LatinWidths", font.name, font.file, kLatinFirstChar,
                   latinWidths(fonts, liberationDir + "/" + font.file, font.undefinedWidth));
    }
    writeTable(out, "SymbolWidths", "kSymbol", "StandardSymbolsPS", kSymbolFirstChar, symbolWidths(fonts, symbolFile));
    out << "\n} // namespace pdf::fontmetrics_tables\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " LIBERATION_DIR SYMBOL_TYPE1_FILE\n";
        return 2;
    }
    try {
        generate(argv[1], argv[2], std::cout);
    } catch (const std::exception &e) {
        std::cerr << argv[0] << ": " << e.what() << '\n';
        return 1;
    }
    return std::cout.flush() ? 0 : 1;
}
