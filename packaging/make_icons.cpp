// Draws the menu icons of the window programs: a lift shaft with its cabin on a rounded
// tile in the program's own colour, the cabin at the program's own floor, so that the
// programs of the suite look alike and still tell apart. PNG, RGBA, drawn supersampled.
//
// usage: make_icons FOLDER SIZE NAME:RRGGBB:FLOOR [NAME:RRGGBB:FLOOR ...]
//   writes FOLDER/NAME.png, SIZE x SIZE pixels; FLOOR is 0 (bottom) .. 3 (top).
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgba
{
    double r = 0, g = 0, b = 0, a = 0;
};

// Coverage of one point of the unit square [0,1]^2 by the drawing.
struct Icon
{
    Rgba tile;
    int floor = 0;

    Rgba At(double x, double y) const
    {
        const Rgba white{1, 1, 1, 1};
        const Rgba shade{tile.r * 0.55, tile.g * 0.55, tile.b * 0.55, 1};
        // The tile: a square with rounded corners.
        const double m = 0.04, radius = 0.18;
        const double cx = std::clamp(x, m + radius, 1 - m - radius), cy = std::clamp(y, m + radius, 1 - m - radius);
        if (std::hypot(x - cx, y - cy) > radius)
            return {};
        // The shaft: a white frame.
        const double l = 0.30, r = 0.70, t = 0.14, b = 0.86, w = 0.045;
        const bool inShaft = x >= l && x <= r && y >= t && y <= b;
        const bool inside = x >= l + w && x <= r - w && y >= t + w && y <= b - w;
        if (inShaft && !inside)
            return white;
        if (inside) {
            // The cabin at its floor, its doors split by a line.
            const double floorH = (b - t - 2 * w) / 4.0;
            const double cb = b - w - floorH * floor, ct = cb - floorH + 0.02;
            if (y >= ct && y <= cb - 0.01 && x >= l + w + 0.03 && x <= r - w - 0.03)
                return std::fabs(x - 0.5) < 0.012 ? shade : white;
            return shade;
        }
        // Call arrows beside the shaft: up on the right, down on the left.
        const double ay = 0.5, ah = 0.09;
        if (x > r + 0.05 && x < r + 0.05 + 2 * ah) {
            const double dx = std::fabs(x - (r + 0.05 + ah));
            if (y < ay && y > ay - ah && dx < (y - (ay - ah)))
                return white;
        }
        if (x < l - 0.05 && x > l - 0.05 - 2 * ah) {
            const double dx = std::fabs(x - (l - 0.05 - ah));
            if (y > ay && y < ay + ah && dx < ((ay + ah) - y))
                return white;
        }
        return tile;
    }
};

void Put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<unsigned char>(v >> s));
}

void Chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data)
{
    Put32(png, static_cast<std::uint32_t>(data.size()));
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
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + static_cast<long>(y) * size * 4,
                   rgba.begin() + static_cast<long>(y + 1) * size * 4);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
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
                    const Rgba c = icon.At((px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            unsigned char* p = &out[(static_cast<std::size_t>(py) * size + px) * 4];
            const double a = sum.a / (kSub * kSub);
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
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "make_icons: size %s out of 16..1024\n", argv[2]);
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        const std::string spec = argv[i];
        const std::size_t c1 = spec.find(':'), c2 = spec.rfind(':');
        if (c1 == std::string::npos || c2 != c1 + 7) {
            std::fprintf(stderr, "make_icons: bad icon %s (NAME:RRGGBB:FLOOR)\n", argv[i]);
            return 2;
        }
        const unsigned long rgb = std::strtoul(spec.substr(c1 + 1, 6).c_str(), nullptr, 16);
        Icon icon;
        icon.tile = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
        icon.floor = std::clamp(std::atoi(spec.c_str() + c2 + 1), 0, 3);
        const std::string path = folder + "/" + spec.substr(0, c1) + ".png";
        if (!WritePng(path, size, Draw(icon, size))) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
