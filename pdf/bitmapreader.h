#pragma once

// Reader of uncompressed Windows bitmap files for the PDF writer's images.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

// The samples of a bitmap as the PDF image takes them, rows in file order (bottom row first).
struct BitmapImage {
    std::vector<std::uint8_t> Samples; // palette indices (1, 4, 8 bits), RGB or grey bytes (24 bits)
    std::vector<std::uint8_t> Palette; // 2^bits entries, RGB or grey; empty for 24 bits
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t BitsPerPixel = 0;
};

// The widest and tallest bitmap the reader accepts, in pixels, and the most pixels in all (an A4
// page scanned at 1200 dpi has about 140 million).
inline constexpr std::int32_t kMaxBitmapSide = 65535;
inline constexpr std::int64_t kMaxBitmapPixels = 150'000'000;

// The grey level of a colour: the nearest whole number (ties to even) to 0.33 red + 0.59 green
// + 0.11 blue, at most 255.
std::uint8_t GreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Reads the bitmap file at `path`; `ColorSpace` 0 keeps the colours, any other value makes grey
// levels. Accepts only what it can read soundly: signature "BM", a 40-, 108- or 124-byte
// information header, one plane, no compression, 1, 4, 8 or 24 bits per pixel, a bottom-up
// picture of 1 to kMaxBitmapSide pixels each way and at most kMaxBitmapPixels in all, with its
// palette and every row inside the file (checked before anything is allocated).
// Returns nothing for a missing or refused file; throws std::system_error when an existing file
// cannot be read.
std::optional<BitmapImage> ReadBitmapFile(const std::string& path, std::int32_t ColorSpace);

} // namespace pdf
