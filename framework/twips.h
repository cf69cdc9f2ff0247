#pragma once

// Layout numbers of the task panel are in twips (1440 to the inch). One place converts them.
namespace twips {

// Twips in one screen pixel at the screen's current resolution (15 at 96 dots per inch).
int PerPixel();

// Whole pixels of a twip measure at `perPixel` twips per pixel, and back.
constexpr int InPixel(int twip, int perPixel) { return perPixel > 0 ? twip / perPixel : twip; }
constexpr int DaPixel(int pixel, int perPixel) { return pixel * perPixel; }

} // namespace twips
