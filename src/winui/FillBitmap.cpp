/*
 * Supplies background pictures as owned GDI bitmaps, either drawn or loaded. StarChartBitmap draws
 * with GDI through a memory DC into a 24-bit DIB section, taking its stars from a generator with a
 * fixed seed. ReadFillBitmap loads a whole file into memory, checks its headers and the length of
 * uncompressed pixel data, and has GDI build a screen-compatible bitmap from the buffer; its own
 * checks report failure as std::runtime_error.
 */
#include "winui/FillBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace orbitrove::winui {

namespace {

// Goes from the highest byte down: 36 04 (hex) gives 0x0436, or 1078. The unsigned cast keeps
// bytes from 0x80 up from spreading their sign over the higher bits. The caller must make sure
// that at + size lies within the buffer.
std::uint32_t LittleEndian(const std::vector<char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

Bitmap StarChartBitmap() {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWindowSide, -kWindowSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    Bitmap chart(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldBitmap = SelectObject(dc, chart.get());
    const RECT all{0, 0, kWindowSide, kWindowSide};
    FillSolid(dc, all, RGB(0, 0, 0));

    // The rim of the chart, then declination circles and hour lines, faint.
    GdiObject<HPEN> rim(CreatePen(PS_SOLID, 2, RGB(90, 110, 170)));
    GdiObject<HPEN> grid(CreatePen(PS_SOLID, 1, RGB(30, 40, 80)));
    const HGDIOBJ oldPen = SelectObject(dc, grid.get());
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Centre 250 and radius 236 leave a 14-pixel margin around the rim.
    constexpr int centre = kWindowSide / 2, radius = 236;
    for (int ring = 1; ring <= 3; ++ring) {
        // Rings at 59, 118 and 177 pixels; the fourth quarter is the rim itself.
        const int r = radius * ring / 4;
        Ellipse(dc, centre - r, centre - r, centre + r, centre + r);
    }
    for (int hour = 0; hour < 12; ++hour) {
        const double angle = hour * std::numbers::pi / 6;
        MoveToEx(dc, centre, centre, nullptr);
        LineTo(dc, centre + static_cast<int>(radius * std::cos(angle)), centre + static_cast<int>(radius * std::sin(angle)));
    }
    // Drawn after the hour lines so that the rim covers their ends.
    SelectObject(dc, rim.get());
    Ellipse(dc, centre - radius, centre - radius, centre + radius, centre + radius);

    // Stars from a fixed sequence, brighter ones larger, inside the rim.
    std::uint32_t seed = 20260101u;
    // A linear congruential generator that wraps at 32 bits. The low 8 bits are dropped because
    // they repeat soonest. The order of the calls shapes the picture: one more draw changes every
    // star after it.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int star = 0; star < 420; ++star) {
        // The square root spreads stars evenly over the area instead of crowding the centre: a
        // draw of 2500 gives half the radius, 118 pixels, which encloses a quarter of the disc.
        const double r = radius * std::sqrt((next() % 10000) / 10000.0);
        const double angle = (next() % 36000) / 36000.0 * 2 * std::numbers::pi;
        const int x = centre + static_cast<int>(r * std::cos(angle));
        const int y = centre + static_cast<int>(r * std::sin(angle));
        // Ranges from 120 to 255, with blue 20 higher but capped at 255. Size is a separate draw,
        // two pixels for about one star in twelve.
        const int brightness = 120 + static_cast<int>(next() % 136);
        const int size = next() % 12 == 0 ? 2 : 1;
        FillSolid(dc, {x, y, x + size, y + size}, RGB(brightness, brightness, std::min(255, brightness + 20)));
    }

    // Figures: a dipper near the pole and a hunter further out, joined by lines.
    GdiObject<HPEN> figure(CreatePen(PS_SOLID, 1, RGB(70, 130, 200)));
    SelectObject(dc, figure.get());
    // The last point repeats the fourth, which closes the bowl and leaves the handle open.
    const POINT dipper[] = {{300, 170}, {330, 150}, {360, 160}, {385, 185}, {420, 175}, {430, 215}, {390, 225}, {385, 185}};
    Polyline(dc, dipper, 8);
    const POINT hunter[] = {{120, 330}, {150, 300}, {165, 345}, {150, 390}, {115, 385}, {120, 330}};
    Polyline(dc, hunter, 6);
    const POINT belt[] = {{135, 352}, {145, 348}, {155, 344}};
    Polyline(dc, belt, 3);
    const POINT cassiopeia[] = {{180, 120}, {200, 150}, {225, 130}, {250, 160}, {270, 128}};
    Polyline(dc, cassiopeia, 5);
    // Marks the first five points of each figure with a 4 by 4 square, so a figure added here
    // needs at least five points.
    for (const POINT* shape : {dipper, hunter, cassiopeia})
        for (int i = 0; i < 5; ++i)
            FillSolid(dc, {shape[i].x - 2, shape[i].y - 2, shape[i].x + 2, shape[i].y + 2}, RGB(255, 255, 230));

    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    // The chart must leave the DC before it is returned, as a bitmap can be selected into just one
    // DC at a time. The pens are likewise deselected before their owners destroy them.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return chart;
}

Bitmap ReadFillBitmap(const std::string& fileName) {
    // The bare name: the process's current directory, not the program's.
    std::ifstream file(Wide(fileName).c_str(), std::ios::binary);
    if (!file)
        throw std::runtime_error("Cannot open file " + fileName);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(), so this catches real read errors.
    if (file.bad())
        throw std::runtime_error("Cannot open file " + fileName);

    const std::runtime_error invalid("Bitmap image is not valid");
    constexpr std::size_t kFileHeader = 14;
    // 26 bytes cover both fields read next, the pixel offset at 10 and the info header's size at
    // 14.
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        throw invalid;
    const std::uint32_t pixelOffset = LittleEndian(bytes, 10, 4);
    const std::uint32_t infoSize = LittleEndian(bytes, kFileHeader, 4);
    // Sizes below 40 are refused, so all the BITMAPINFOHEADER fields read below lie inside the
    // buffer.
    if (infoSize < 40 || kFileHeader + infoSize > bytes.size() || pixelOffset >= bytes.size())
        throw invalid;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data() + kFileHeader);
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Widened before abs, since the lowest 32-bit value has no positive counterpart. A negative
    // height is legal and marks top-down rows.
    const std::int64_t width = std::abs(static_cast<std::int64_t>(header.biWidth));
    const std::int64_t height = std::abs(static_cast<std::int64_t>(header.biHeight));
    if (width == 0 || height == 0 || header.biPlanes != 1)
        throw invalid;
    if (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS) {
        // Every row of pixels must be there: a short file is no bitmap here.
        const std::int64_t stride = ((width * header.biBitCount + 31) / 32) * 4;
        // Rows are padded to 4 bytes: 3 pixels of 24 bits make (72 + 31) / 32 * 4 = 12 bytes, not
        // 9.
        if (static_cast<std::int64_t>(bytes.size()) < static_cast<std::int64_t>(pixelOffset) + stride * height)
            throw invalid;
    }
    HDC screen = GetDC(nullptr);
    Bitmap picture(CreateDIBitmap(screen, &header, CBM_INIT, bytes.data() + pixelOffset, info, DIB_RGB_COLORS));
    ReleaseDC(nullptr, screen);
    // GDI has the last word on what the checks above let through, such as a format it cannot
    // convert.
    if (!picture)
        throw invalid;
    return picture;
}

}  // namespace orbitrove::winui
