// PNG pictures read back: chunk checksums, header, and pixels after inflating and undoing each
// row's filter, for an indexed picture and for one with too many colours for a palette.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/PngImage.h"

namespace {

// Reads a big-endian 32-bit value, the byte order PNG uses for chunk lengths, sizes and CRCs; each
// byte goes through uint8_t first so a negative char cannot sign-extend into the upper bits.
uint32_t Uint32At(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// colourType stays -1 until the header is read; rgb always ends up as three bytes per pixel,
// whichever colour type the file used.
struct Decoded {
    int width = 0, height = 0, colourType = -1;
    std::vector<uint8_t> rgb;
};

// A reader for what the writer may produce (8-bit, filters none, Sub and Up); fails the test
// on anything else.
Decoded Decode(const std::string& png) {
    Decoded out;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::map<std::string, std::string> chunks;
    std::vector<std::string> order;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes of
    // framing; the loop stops once fewer than 12 bytes remain.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = Uint32At(png, at);
        // The type and the data are kept together because the CRC covers both but not the length.
        const std::string typed = png.substr(at + 4, 4 + length);
        EXPECT_EQ(Uint32At(png, at + 8 + length),
                  uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))))
            << typed.substr(0, 4);
        // Appending rather than assigning joins several IDAT chunks into the one zlib stream they
        // split.
        chunks[typed.substr(0, 4)] += typed.substr(4);
        order.push_back(typed.substr(0, 4));
        at += 12 + length;
    }
    EXPECT_EQ(order.front(), "IHDR");
    EXPECT_EQ(order.back(), "IEND");
    const std::string& header = chunks["IHDR"];
    out.width = int(Uint32At(header, 0));
    out.height = int(Uint32At(header, 4));
    EXPECT_EQ(header[8], 8);
    out.colourType = header[9];
    // A palette picture (type 3) has one index byte per pixel; anything else is read as three
    // bytes per pixel.
    const size_t bpp = out.colourType == 3 ? 1 : 3;
    const size_t rowBytes = size_t(out.width) * bpp;

    // Each row starts with a filter-type byte. The buffer is sized to the exact expected total, so
    // the size check after inflating catches a stream that is too short.
    std::vector<uint8_t> rows((rowBytes + 1) * size_t(out.height));
    uLongf rowsSize = uLongf(rows.size());
    EXPECT_EQ(uncompress(rows.data(), &rowsSize, reinterpret_cast<const Bytef*>(chunks["IDAT"].data()),
                         uLong(chunks["IDAT"].size())),
              Z_OK);
    EXPECT_EQ(rowsSize, rows.size());
    std::vector<uint8_t> samples(rowBytes * size_t(out.height));
    for (size_t y = 0; y < size_t(out.height); ++y) {
        const uint8_t filter = rows[y * (rowBytes + 1)];
        EXPECT_LE(filter, 2);
        for (size_t x = 0; x < rowBytes; ++x) {
            uint8_t predictor = 0;
            // Sub predicts from the byte bpp to the left in the already decoded row, with 0 for
            // the first bpp bytes; Up uses the same column of the decoded row above, with 0 on row
            // 0. The uint8_t cast makes the sum wrap modulo 256.
            if (filter == 1 && x >= bpp) predictor = samples[y * rowBytes + x - bpp];
            if (filter == 2 && y > 0) predictor = samples[(y - 1) * rowBytes + x];
            samples[y * rowBytes + x] = uint8_t(rows[y * (rowBytes + 1) + 1 + x] + predictor);
        }
    }
    if (out.colourType == 2) {
        out.rgb = samples;
        return out;
    }
    const std::string& palette = chunks["PLTE"];
    for (uint8_t index : samples) {
        // Each index must name a whole three-byte entry inside PLTE.
        EXPECT_LT(size_t(index) * 3, palette.size());
        for (int i = 0; i < 3; ++i) out.rgb.push_back(uint8_t(palette[size_t(index) * 3 + size_t(i)]));
    }
    return out;
}

std::vector<uint8_t> Picture(int width, int height, uint32_t colours) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Example: x=1, y=0 with 5 colours gives 7 % 5 = 2, and 2 * 0x010307 = 0x02060E, so
            // the pixel is 0x02, 0x06, 0x0E.
            const uint32_t c = (uint32_t(x * 7 + y * 13) % colours) * 0x010307u;
            rgb.push_back(uint8_t(c >> 16));
            rgb.push_back(uint8_t(c >> 8));
            rgb.push_back(uint8_t(c));
        }
    }
    return rgb;
}

TEST(PngImage, PixelsReadBackExactly) {
    struct Case {
        int width, height;
        uint32_t colours;
        int colourType;
    };
    // 256 colours is the most a PNG palette holds, so that case must still be indexed, while 257
    // forces truecolour (type 2); 37x11 gives an odd row length.
    for (const Case c : {Case{1, 1, 1, 3}, Case{37, 11, 5, 3}, Case{40, 30, 256, 3}, Case{40, 30, 257, 2}}) {
        const std::vector<uint8_t> rgb = Picture(c.width, c.height, c.colours);
        const Decoded d = Decode(EncodePng(c.width, c.height, rgb));
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.colourType, c.colourType) << c.colours << " colours";
        EXPECT_EQ(d.rgb, rgb) << c.width << "x" << c.height;
    }
}

TEST(PngImage, RefusesPixelsThatDoNotMatchTheSize) {
    // A zero width and 11 bytes where 2*2*3 = 12 are needed both give an empty result.
    EXPECT_EQ(EncodePng(0, 5, {}), "");
    EXPECT_EQ(EncodePng(2, 2, std::vector<uint8_t>(11)), "");
}

}  // namespace
