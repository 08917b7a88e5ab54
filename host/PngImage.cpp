/*
 * Encodes an RGB picture as a complete PNG file held in a string. MakePalette first tries to give
 * every pixel an index into at most 256 colours. FilteredRows then puts a filter byte before each
 * row of indices or RGB bytes, and zlib's compress2 deflates the result. PutChunk wraps the
 * header, the palette when there is one, the data and the end marker, each with its length and
 * CRC. EncodePng returns an empty string when the size does not match or compression fails.
 */
#include "host/PngImage.h"

#include <zlib.h>

#include <cstdlib>
#include <map>

namespace {

// PNG stores its integers big-endian, so the most significant byte goes first; 0x0000000D, for
// example, becomes 00 00 00 0D.
void PutUint32(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// The length counts only the data, while the CRC covers the four type letters plus the data, which
// is why both are hashed from one joined string. A crc32 seed of 0 starts a fresh checksum.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutUint32(out, uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutUint32(out, uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// The palette index of each pixel, or false when there are more than 256 colours.
bool MakePalette(const std::vector<uint8_t>& rgb, std::string& palette, std::vector<uint8_t>& indices) {
    // Indices are handed out in order of first appearance, and the palette bytes are appended in
    // that same order. For pixels red, blue, red, the palette is red then blue and the indices are
    // 0, 1, 0.
    std::map<uint32_t, uint8_t> index;
    indices.resize(rgb.size() / 3);
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint32_t colour = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        auto it = index.find(colour);
        if (it == index.end()) {
            // Returns false at the 257th distinct colour and leaves palette and indices half
            // filled; EncodePng then uses neither.
            if (index.size() == 256) return false;
            it = index.emplace(colour, uint8_t(index.size())).first;
            palette.append(reinterpret_cast<const char*>(&rgb[3 * i]), 3);
        }
        indices[i] = it->second;
    }
    return true;
}

// Each row with the filter that leaves the smallest sum of bytes taken as signed: none, Sub or
// Up (the usual rule of thumb; Average and Paeth gain little on flat dialog pictures).
std::string FilteredRows(const uint8_t* pixels, size_t rowBytes, size_t rows, size_t bytesPerPixel) {
    std::string out;
    // candidate is reused for every filter and row. best takes a copy of the winner, with its
    // filter byte in front.
    std::string best, candidate(rowBytes, '\0');
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = pixels + y * rowBytes;
        const uint8_t* above = y ? row - rowBytes : nullptr;
        long bestCost = -1;
        // The filter byte values are 0 for none, 1 for Sub and 2 for Up. The first row has no row
        // above it, so it tries only none and Sub. The comparison is strict, so a tie keeps the
        // lower filter number.
        for (char filter = 0; filter <= 2; ++filter) {
            if (filter == 2 && !above) break;
            long cost = 0;
            for (size_t x = 0; x < rowBytes; ++x) {
                uint8_t predictor = 0;
                // In Sub, the first pixel of a row is predicted from 0, as PNG defines it. The
                // subtraction wraps modulo 256.
                if (filter == 1 && x >= bytesPerPixel) predictor = row[x - bytesPerPixel];
                if (filter == 2) predictor = above[x];
                candidate[x] = char(uint8_t(row[x] - predictor));
                // Each byte is scored as a signed value, so a residual of 200 counts as -56 and
                // costs 56, while 3 costs 3.
                cost += std::labs(long(int8_t(candidate[x])));
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = std::string(1, filter) + candidate;
            }
        }
        out += best;
    }
    return out;
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    // Rejecting a mismatched size here keeps MakePalette and FilteredRows from reading past the
    // end of rgb.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return std::string();
    std::string palette;
    std::vector<uint8_t> indices;
    const bool indexed = MakePalette(rgb, palette, indices);
    const std::string rows = indexed ? FilteredRows(indices.data(), size_t(width), size_t(height), 1)
                                     : FilteredRows(rgb.data(), size_t(width) * 3, size_t(height), 3);

    // compressBound gives the largest deflated size possible. compress2 then overwrites packedSize
    // with the size it actually wrote.
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                  uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        return std::string();
    packed.resize(packedSize);

    std::string header;
    PutUint32(header, uint32_t(width));
    PutUint32(header, uint32_t(height));
    header += char(8);                // bits per sample or index
    header += char(indexed ? 3 : 2);  // colour type: indexed or RGB
    header += std::string(3, '\0');   // deflate, adaptive filters, no interlace

    // PNG's fixed eight-byte signature. After it, IHDR must come first, PLTE before IDAT, and IEND
    // last.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    if (indexed) PutChunk(png, "PLTE", palette);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", std::string());
    return png;
}
