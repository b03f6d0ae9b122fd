// Draws the menu icons of the window programs: a lift shaft with its cabin on a rounded
// tile in the program's own colour, the cabin at the program's own floor, so that the
// programs of the suite look alike and still tell apart. PNG, RGBA, drawn supersampled.
//
// usage: make_icons FOLDER SIZE NAME:RRGGBB:FLOOR [NAME:RRGGBB:FLOOR ...]
//   writes FOLDER/NAME.png, SIZE x SIZE pixels; FLOOR is 0 (bottom) .. 3 (top).
//   SIZE "svg" writes FOLDER/NAME.svg instead, the same drawing as shapes.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Channels run from 0 to 1. The default value is fully transparent, which is what Icon::At gives
// outside the tile and what Draw starts its sums from.
struct Rgba
{
    double r = 0, g = 0, b = 0, a = 0;
};

// The drawing on the unit square [0,1]^2, shared by the pixels and the shapes.
namespace shape {
// Lengths are fractions of the icon's side, with y growing downwards, so one set of numbers serves
// every pixel size. Icon::At and Svg both read them, and a change here moves both drawings
// together.
constexpr double m = 0.04, radius = 0.18;                    // the tile and its corners
constexpr double l = 0.30, r = 0.70, t = 0.14, b = 0.86, w = 0.045;  // the shaft's frame
constexpr double cabinInset = 0.03, cabinGap = 0.02, cabinBase = 0.01, door = 0.012;
constexpr double ay = 0.5, ah = 0.09, arrowGap = 0.05;       // the call arrows
// The cabin's top and bottom at its floor.
inline double CabinBottom(int floor) { return b - w - (b - t - 2 * w) / 4.0 * floor; }
// The shaft's inner height, 0.86 - 0.14 - 2 * 0.045 = 0.63, is split into four storeys of 0.1575.
// Floor 0 spans 0.6775 to 0.815, floor 3 spans 0.205 to 0.3425, still 0.02 below the frame's inner
// edge at 0.185. A floor outside 0..3 would leave the shaft, so main clamps it.
inline double CabinTop(int floor) { return CabinBottom(floor) - (b - t - 2 * w) / 4.0 + cabinGap; }
}  // namespace shape

// Coverage of one point of the unit square by the drawing.
struct Icon
{
    // Must be given alpha 1, as main does: with the default 0 the tile's samples would add nothing
    // to the sums in Draw.
    Rgba tile;
    int floor = 0;

    Rgba Shade() const { return {tile.r * 0.55, tile.g * 0.55, tile.b * 0.55, 1}; }

    // The first matching test wins and gives one flat colour per point; the smooth edges come only
    // from Draw averaging many points.
    Rgba At(double x, double y) const
    {
        using namespace shape;
        const Rgba white{1, 1, 1, 1};
        const Rgba shade = Shade();
        // The tile: a square with rounded corners.
        const double cx = std::clamp(x, m + radius, 1 - m - radius), cy = std::clamp(y, m + radius, 1 - m - radius);
        // The clamp finds the nearest point of an inner square from 0.22 to 0.78, and the tile is
        // everything within 0.18 of it. Point (0.05, 0.5) is 0.17 away and inside; the corner
        // point (0.05, 0.05) is 0.24 away and stays transparent.
        if (std::hypot(x - cx, y - cy) > radius)
            return {};
        // The shaft: a white frame.
        const bool inShaft = x >= l && x <= r && y >= t && y <= b;
        const bool inside = x >= l + w && x <= r - w && y >= t + w && y <= b - w;
        if (inShaft && !inside)
            return white;
        // Both paths in here return, so the arrow tests below see only points outside the shaft.
        if (inside) {
            // The cabin at its floor, its doors split by a line.
            const double cb = CabinBottom(floor), ct = CabinTop(floor);
            if (y >= ct && y <= cb - cabinBase && x >= l + w + cabinInset && x <= r - w - cabinInset)
                return std::fabs(x - 0.5) < door ? shade : white;
            return shade;
        }
        // Call arrows beside the shaft: up on the right, down on the left.
        if (x > r + arrowGap && x < r + arrowGap + 2 * ah) {
            const double dx = std::fabs(x - (r + arrowGap + ah));
            // The half width allowed grows with the depth below the tip at y = 0.41: at y = 0.45
            // the arrow reaches 0.04 to each side of its axis x = 0.84. The down arrow mirrors
            // this, with its tip at 0.59.
            if (y < ay && y > ay - ah && dx < (y - (ay - ah)))
                return white;
        }
        if (x < l - arrowGap && x > l - arrowGap - 2 * ah) {
            const double dx = std::fabs(x - (l - arrowGap - ah));
            if (y > ay && y < ay + ah && dx < ((ay + ah) - y))
                return white;
        }
        return tile;
    }
};

// The same drawing as SVG shapes on a 100 x 100 view.
std::string Svg(const Icon& icon)
{
    using namespace shape;
    // Scales to the 100 x 100 view: 0.045 becomes "4.50".
    const auto num = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v * 100);
        return std::string(buf);
    };
    const auto colour = [](const Rgba& c) {
        char buf[16];
        // Rounding brings back the byte that main divided by 255, so 30 / 255.0 prints as 1E
        // again.
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)),
                      static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
        return std::string(buf);
    };
    // Takes two corners, as the shape constants give them, while SVG wants a width and a height.
    const auto rect = [&](double x0, double y0, double x1, double y1, const std::string& fill) {
        return "  <rect x=\"" + num(x0) + "\" y=\"" + num(y0) + "\" width=\"" + num(x1 - x0) + "\" height=\"" +
               num(y1 - y0) + "\" fill=\"" + fill + "\"/>\n";
    };
    const auto triangle = [&](double x0, double y0, double x1, double y1, double x2, double y2) {
        return "  <polygon points=\"" + num(x0) + "," + num(y0) + " " + num(x1) + "," + num(y1) + " " + num(x2) +
               "," + num(y2) + "\" fill=\"#FFFFFF\"/>\n";
    };
    const std::string shade = colour(icon.Shade());
    const double cb = CabinBottom(icon.floor), ct = CabinTop(icon.floor);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 100 100\">\n";
    svg += "  <rect x=\"" + num(m) + "\" y=\"" + num(m) + "\" width=\"" + num(1 - 2 * m) + "\" height=\"" +
           num(1 - 2 * m) + "\" rx=\"" + num(radius) + "\" fill=\"" + colour(icon.tile) + "\"/>\n";
    // Later shapes cover earlier ones, so the order matters: the shade laid 0.045 inside the white
    // shaft leaves the frame, and the door line must follow the cabin it splits.
    svg += rect(l, t, r, b, "#FFFFFF");
    svg += rect(l + w, t + w, r - w, b - w, shade);
    svg += rect(l + w + cabinInset, ct, r - w - cabinInset, cb - cabinBase, "#FFFFFF");
    svg += rect(0.5 - door, ct, 0.5 + door, cb - cabinBase, shade);
    svg += triangle(r + arrowGap, ay, r + arrowGap + 2 * ah, ay, r + arrowGap + ah, ay - ah);
    svg += triangle(l - arrowGap - 2 * ah, ay, l - arrowGap, ay, l - arrowGap - ah, ay + ah);
    svg += "</svg>\n";
    return svg;
}

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write, and an error that
    // appears only on flushing still gives false.
    return std::fclose(f) == 0 && ok;
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    // Highest byte first, as PNG stores its numbers: 256 goes out as 00 00 01 00.
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<unsigned char>(v >> s));
}

void Chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data)
{
    Put32(png, static_cast<std::uint32_t>(data.size()));
    // The length counts the data alone but the CRC covers type and data, so the start is taken
    // after the length is in.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    Put32(png, static_cast<std::uint32_t>(crc));
}

bool WritePng(const std::string& path, int size, const std::vector<unsigned char>& rgba)
{
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(size) * (size * 4 + 1));
    for (int y = 0; y < size; ++y) {
        // Every row opens with its filter byte, 0 for unfiltered; a 16 pixel icon gives 16 * (1 +
        // 64) = 1040 raw bytes.
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + static_cast<long>(y) * size * 4,
                   rgba.begin() + static_cast<long>(y + 1) * size * 4);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    // compress2 takes packedSize as the capacity and returns the length used; without this cut the
    // spare bytes would end up in IDAT.
    packed.resize(packedSize);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> head;
    Put32(head, static_cast<std::uint32_t>(size));
    Put32(head, static_cast<std::uint32_t>(size));
    head.insert(head.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(png, "IHDR", head);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<unsigned char> Draw(const Icon& icon, int size)
{
    constexpr int kSub = 4;
    std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Rgba sum;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on both axes, 16
                    // in all, and are scaled to the unit square.
                    const Rgba c = icon.At((px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            unsigned char* p = &out[(static_cast<std::size_t>(py) * size + px) * 4];
            const double a = sum.a / (kSub * kSub);
            // Dividing by the summed alpha gives the colour of the covered samples alone, since
            // PNG keeps colour and alpha unmultiplied. A pixel with 8 of 16 samples on the tile
            // keeps the full tile colour at alpha 128. With no sample covered the test avoids a
            // division by zero.
            const auto channel = [&](double v) {
                return static_cast<unsigned char>(std::lround(sum.a > 0 ? 255.0 * v / sum.a : 0.0));
            };
            p[0] = channel(sum.r);
            p[1] = channel(sum.g);
            p[2] = channel(sum.b);
            p[3] = static_cast<unsigned char>(std::lround(255.0 * a));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons FOLDER SIZE NAME:RRGGBB:FLOOR ...\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool svg = std::string(argv[2]) == "svg";
    // atoi gives 0 for text that is no number, which the range test then refuses.
    const int size = svg ? 0 : std::atoi(argv[2]);
    if (!svg && (size < 16 || size > 1024)) {
        std::fprintf(stderr, "make_icons: size %s out of 16..1024 (or svg)\n", argv[2]);
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        const std::string spec = argv[i];
        const std::size_t c1 = spec.find(':'), c2 = spec.rfind(':');
        // Exactly six characters must stand between the first and the last colon: "lift:1E90FF:2"
        // has them at 4 and 11. A single colon makes c1 equal c2 and is refused too.
        if (c1 == std::string::npos || c2 != c1 + 7) {
            std::fprintf(stderr, "make_icons: bad icon %s (NAME:RRGGBB:FLOOR)\n", argv[i]);
            return 2;
        }
        const unsigned long rgb = std::strtoul(spec.substr(c1 + 1, 6).c_str(), nullptr, 16);
        Icon icon;
        icon.tile = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
        // A floor out of range moves to the nearest end, so 7 draws as 3.
        icon.floor = std::clamp(std::atoi(spec.c_str() + c2 + 1), 0, 3);
        const std::string path = folder + "/" + spec.substr(0, c1) + (svg ? ".svg" : ".png");
        // Only the chosen branch runs, so the size 0 of an svg run never reaches Draw. The first
        // failure ends the run with 1 and leaves the icons already written; fopen creates no
        // folder, so FOLDER must exist.
        if (!(svg ? WriteText(path, Svg(icon)) : WritePng(path, size, Draw(icon, size)))) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
