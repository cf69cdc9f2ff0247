/*
 * Reads an uncompressed bitmap file and turns it into the sample and palette layout a PDF image
 * uses. The fields that decide how the file is read are parsed from the first 54 bytes, then
 * filtered by IsSupported. The palette and pixel bounds are checked against the file size before
 * each buffer is allocated. Rows keep file order; only 24-bit data is rearranged, either into grey
 * bytes or into RGB in place.
 */
#include "pdf/bitmapreader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace pdf {

namespace {

// The file header comes first, so the information header, and the palette after it, start at this
// offset.
constexpr std::uint64_t kFileHeaderSize = 14;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads little-endian bytes from the highest byte down: {0x36, 0, 0, 0} gives 54.
std::uint32_t ReadLe(const std::uint8_t* bytes, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The fields of the file header and the information header that decide how the file is read.
struct BitmapHeader {
    std::uint64_t PixelOffset = 0;
    std::uint64_t InfoSize = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::uint32_t Planes = 0;
    std::uint32_t BitsPerPixel = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ColorsUsed = 0;
};

BitmapHeader ParseHeader(const std::array<std::uint8_t, 54>& raw)
{
    BitmapHeader header;
    header.PixelOffset = ReadLe(&raw[10], 4);
    header.InfoSize = ReadLe(&raw[14], 4);
    // Width and height pass through int32, so a negative (top-down) height stays negative and
    // IsSupported rejects it.
    header.Width = static_cast<std::int32_t>(ReadLe(&raw[18], 4));
    header.Height = static_cast<std::int32_t>(ReadLe(&raw[22], 4));
    header.Planes = ReadLe(&raw[26], 2);
    header.BitsPerPixel = ReadLe(&raw[28], 2);
    header.Compression = ReadLe(&raw[30], 4);
    header.ColorsUsed = ReadLe(&raw[46], 4);
    return header;
}

bool IsSupported(const BitmapHeader& header)
{
    const bool knownInfo = header.InfoSize == 40 || header.InfoSize == 108 || header.InfoSize == 124;
    const auto bits = header.BitsPerPixel;
    // The limits keep Width * Height within int64 and every later buffer size within the caps.
    return knownInfo && header.Planes == 1 && header.Compression == 0
           && (bits == 1 || bits == 4 || bits == 8 || bits == 24) && header.Width >= 1
           && header.Width <= kMaxBitmapSide && header.Height >= 1 && header.Height <= kMaxBitmapSide
           && header.Width * header.Height <= kMaxBitmapPixels;
}

void ReadExactly(std::FILE* file, std::uint64_t offset, std::uint8_t* target, std::size_t size)
{
    // A short read at end of file may leave errno at 0, which becomes EIO.
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(target, 1, size, file) != size)
        throw std::system_error(errno ? errno : EIO, std::generic_category(), "reading the bitmap file");
}

} // namespace

std::uint8_t GreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // nearbyint rounds ties to even in the default rounding mode.
    const double level = std::nearbyint(0.33 * red + 0.59 * green + 0.11 * blue);
    // Pure white gives 0.33·255 + 0.59·255 + 0.11·255 ≈ 263, clipped to 255.
    return static_cast<std::uint8_t>(std::min(level, 255.0));
}

std::optional<BitmapImage> ReadBitmapFile(const std::string& path, std::int32_t ColorSpace)
{
    std::error_code error;
    // A file that cannot be sized counts as missing, so the result is nullopt rather than an
    // exception.
    const std::uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw std::system_error(errno, std::generic_category(), "opening the bitmap file " + path);

    std::array<std::uint8_t, 54> raw{};
    if (fileSize < raw.size())
        return std::nullopt;
    ReadExactly(file.get(), 0, raw.data(), raw.size());
    if (raw[0] != 'B' || raw[1] != 'M')
        return std::nullopt;
    const BitmapHeader header = ParseHeader(raw);
    if (!IsSupported(header))
        return std::nullopt;

    const bool grey = ColorSpace != 0;
    const auto bits = header.BitsPerPixel;
    const auto width = static_cast<std::uint64_t>(header.Width);
    const auto height = static_cast<std::uint64_t>(header.Height);
    // Rows are padded to 4 bytes: 3 pixels at 24 bits give dataBytes 9 and rowBytes 12; 10 pixels
    // at 1 bit give dataBytes 2 and rowBytes 4.
    const std::uint64_t dataBytes = (width * bits + 7) / 8;
    const std::uint64_t rowBytes = (dataBytes + 3) / 4 * 4;
    const std::uint64_t paletteStart = kFileHeaderSize + header.InfoSize;

    BitmapImage image;
    image.Width = header.Width;
    image.Height = header.Height;
    image.BitsPerPixel = static_cast<std::uint8_t>(bits);

    if (bits <= 8) {
        // A file may store fewer entries than the bits allow; the missing ones stay black.
        const std::uint64_t entries = std::uint64_t{1} << bits;
        // ColorsUsed counts only when it is below 2^bits: 8 bits with ColorsUsed 16 stores 16
        // entries, and the palette still holds 256.
        const std::uint64_t stored = header.ColorsUsed != 0 && header.ColorsUsed < entries ? header.ColorsUsed : entries;
        // The stored palette must end before the pixel data and inside the file before it is
        // allocated or read.
        if (paletteStart + stored * 4 > header.PixelOffset || paletteStart + stored * 4 > fileSize)
            return std::nullopt;
        std::vector<std::uint8_t> quads(stored * 4);
        ReadExactly(file.get(), paletteStart, quads.data(), quads.size());
        // One byte per entry for grey, three for RGB; the file stores blue, green, red, reserved.
        image.Palette.assign(entries * (grey ? 1 : 3), 0);
        for (std::uint64_t i = 0; i < stored; ++i) {
            const std::uint8_t blue = quads[i * 4], green = quads[i * 4 + 1], red = quads[i * 4 + 2];
            if (grey) {
                image.Palette[i] = GreyLevel(red, green, blue);
            } else {
                image.Palette[i * 3] = red;
                image.Palette[i * 3 + 1] = green;
                image.Palette[i * 3 + 2] = blue;
            }
        }
    }

    // The checks use subtraction, not rowBytes * height + PixelOffset, and PixelOffset is first
    // shown to be no larger than fileSize.
    if (header.PixelOffset < paletteStart || header.PixelOffset > fileSize
        || rowBytes * height > fileSize - header.PixelOffset)
        return std::nullopt;
    std::vector<std::uint8_t> pixels(rowBytes * height);
    ReadExactly(file.get(), header.PixelOffset, pixels.data(), pixels.size());
    file.reset();

    if (bits <= 8) {
        // Palette rows drop their padding and are copied as they are, without conversion.
        image.Samples.resize(dataBytes * height);
        for (std::uint64_t row = 0; row < height; ++row)
            std::copy_n(&pixels[row * rowBytes], dataBytes, &image.Samples[row * dataBytes]);
    } else if (grey) {
        image.Samples.resize(width * height);
        std::uint8_t* out = image.Samples.data();
        for (std::uint64_t row = 0; row < height; ++row) {
            const std::uint8_t* in = &pixels[row * rowBytes];
            for (std::uint64_t x = 0; x < width; ++x, in += 3)
                *out++ = GreyLevel(in[2], in[1], in[0]);
        }
    } else {
        // Blue, green, red become red, green, blue in place, rows closed up; the samples fill the
        // start of an array as long as the file's pixel data, and the rest (one row's padding per
        // row) becomes 0.
        std::uint8_t* out = pixels.data();
        // In-place writing is sound because the write position never passes the read position: row
        // r is read from r·rowBytes and written at r·3·width.
        for (std::uint64_t row = 0; row < height; ++row) {
            const std::uint8_t* in = &pixels[row * rowBytes];
            for (std::uint64_t x = 0; x < width; ++x, in += 3, out += 3) {
                const std::uint8_t blue = in[0], green = in[1], red = in[2];
                out[0] = red;
                out[1] = green;
                out[2] = blue;
            }
        }
        std::fill(out, pixels.data() + pixels.size(), 0);
        image.Samples = std::move(pixels);
    }
    return image;
}

} // namespace pdf
