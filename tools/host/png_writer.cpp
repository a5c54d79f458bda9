// PNG files in one pass over the pixels. Every row is filtered against the
// row above ("up"), and the filtered bytes go out as one deflate block of the
// fixed codes: a pixel whose difference to the one above repeats its left
// neighbour's is a copy of the bytes just before it, any other pixel's
// difference is literals. The plot's large uniform areas, where most pixels
// equal the one above, are found a few pixels at a time and never filtered
// byte by byte. For a 1200 x 400 plot of music that is about 0.3 ms on one
// thread, where zlib's fastest deflate, which looks for repeats everywhere,
// took 1.2 to 1.5 ms on four; the file is larger (73 kB against 30). An
// opaque picture (every picture mvhost draws) is written as RGB. zlib gives
// the checksums.
#include "tools/host/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tools/os/file_system.h"

namespace mv::host {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as words");

constexpr unsigned char kRgbType = 2;
constexpr unsigned char kRgbaType = 6;
constexpr unsigned char kUpFilter = 2;
constexpr std::uint32_t kAlpha = 0xFF000000u;

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

void AppendChunk(std::string& out, const char* type, const unsigned char* data, std::size_t size) {
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), size);
    const auto* checked = reinterpret_cast<const Bytef*>(out.data() + start);
    PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, checked, static_cast<uInt>(size + 4))));
}

// A code of deflate's stream, which is read from the least significant bit
// on: the bits as they go out, and how many.
struct Code {
    std::uint32_t bits = 0;
    int length = 0;
};

std::uint32_t Reversed(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= (code >> i & 1) << (length - 1 - i);
    return reversed;
}

// The fixed code of a literal or length symbol (RFC 1951, 3.2.6); Huffman
// codes go out from their most significant bit.
Code FixedCode(int symbol) {
    if (symbol < 144) return {Reversed(0x30 + symbol, 8), 8};
    if (symbol < 256) return {Reversed(0x190 + symbol - 144, 9), 9};
    if (symbol < 280) return {Reversed(symbol - 256, 7), 7};
    return {Reversed(0xC0 + symbol - 280, 8), 8};
}

constexpr int kEndOfBlock = 256;
constexpr int kLongestCopy = 258;

// Every literal's code, and every copy length's code with its extra bits.
struct FixedCodes {
    Code literal[256];
    Code length[kLongestCopy + 1];  // from 3 on

    FixedCodes() {
        for (int value = 0; value < 256; ++value) literal[value] = FixedCode(value);
        constexpr int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        constexpr int kExtraBits[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        int index = 0;
        for (int copied = 3; copied <= kLongestCopy; ++copied) {
            while (index + 1 < static_cast<int>(std::size(kBase)) && kBase[index + 1] <= copied)
                ++index;
            const Code code = FixedCode(257 + index);
            length[copied] = {code.bits | static_cast<std::uint32_t>(copied - kBase[index])
                                              << code.length,
                              code.length + kExtraBits[index]};
        }
    }
};

const FixedCodes& Codes() {
    static const FixedCodes codes;
    return codes;
}

// Bits gathered a word at a time, least significant first, into a string
// that grows ahead of them.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out), used_(out.size()) {}

    // Room for at least count more bytes.
    void makeRoom(std::size_t count) {
        if (out_.size() - used_ < count + 4)
            out_.resize(std::max(2 * out_.size(), used_ + count + 4));
    }
    // Up to 32 bits, within the room made.
    void put(std::uint32_t bits, int count) {
        pending_ |= static_cast<std::uint64_t>(bits) << count_;
        count_ += count;
        if (count_ < 32) return;
        const auto word = static_cast<std::uint32_t>(pending_);
        std::memcpy(out_.data() + used_, &word, 4);
        used_ += 4;
        pending_ >>= 32;
        count_ -= 32;
    }
    void put(const Code& code) { put(code.bits, code.length); }

    // The last bits, the rest of their byte zeros; the string cut after them.
    void finish() {
        out_.resize(used_);
        for (; count_ > 0; count_ -= 8, pending_ >>= 8) out_ += static_cast<char>(pending_);
        count_ = 0;
    }

private:
    std::string& out_;
    std::size_t used_;
    std::uint64_t pending_ = 0;
    int count_ = 0;
};

// The Adler-32 of the filtered bytes, a row at a time: the bytes kept until
// a long run of zeros, which adds to the second sum its length times the
// first and needs no bytes, or the row's end.
class FilteredSum {
public:
    explicit FilteredSum(std::size_t rowBytes) : kept_(rowBytes + 4) {}

    // The first count bytes of a word, repeated times; no more in a row than
    // it has.
    void add(std::uint32_t bytes, int count, int times = 1) {
        for (int i = 0; i < times; ++i, used_ += static_cast<std::size_t>(count))
            std::memcpy(kept_.data() + used_, &bytes, 4);
    }
    void addZeros(std::size_t count) {
        if (count < kLeastSummedRun) {
            std::memset(kept_.data() + used_, 0, count);
            used_ += count;
            return;
        }
        endRow();
        constexpr uLong kModulus = 65521;
        const uLong first = sum_ & 0xFFFF, second = sum_ >> 16;
        sum_ = (second + count % kModulus * first) % kModulus << 16 | first;
    }
    void endRow() {
        sum_ = adler32(sum_, kept_.data(), static_cast<uInt>(used_));
        used_ = 0;
    }
    uLong sum() const { return sum_; }

private:
    // Shorter runs are kept as bytes: a call of zlib's for every few bytes
    // would cost more than the bytes.
    static constexpr std::size_t kLeastSummedRun = 48;

    std::vector<unsigned char> kept_;
    std::size_t used_ = 0;
    uLong sum_ = 1;
};

std::uint32_t WordAt(const unsigned char* pixels, int x) {
    std::uint32_t word;
    std::memcpy(&word, pixels + 4 * static_cast<std::size_t>(x), 4);
    return word;
}

// The bytes of a less the bytes of b, each on its own: no borrow from one to
// the next.
std::uint32_t ByteDifferences(std::uint32_t a, std::uint32_t b) {
    return ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
}

// How many pixels from x on equal, alpha and all, the pixels above them.
int EqualRun(const unsigned char* row, const unsigned char* above, int x, int width) {
    const int start = x;
    constexpr int kPixelsAtOnce = 4;
    while (x + kPixelsAtOnce <= width &&
           std::memcmp(row + 4 * static_cast<std::size_t>(x),
                       above + 4 * static_cast<std::size_t>(x), 4 * kPixelsAtOnce) == 0)
        x += kPixelsAtOnce;
    while (x < width && WordAt(row, x) == WordAt(above, x)) ++x;
    return x - start;
}

// The first channels bytes of a word as literals, three at most in one put.
void PutLiterals(BitWriter& bits, const FixedCodes& codes, std::uint32_t bytes, int channels) {
    const Code& first = codes.literal[bytes & 0xFF];
    const Code& second = codes.literal[bytes >> 8 & 0xFF];
    const Code& third = codes.literal[bytes >> 16 & 0xFF];
    bits.put(
        first.bits | second.bits << first.length | third.bits << (first.length + second.length),
        first.length + second.length + third.length);
    if (channels == 4) bits.put(codes.literal[bytes >> 24]);
}

// Pixels of four bytes each, rows stride bytes apart, top row first: RGBA
// bytes, or 0xAARRGGBB words (blue first in memory), which an opaque pixel
// is the same premultiplied or not.
struct Rows {
    const unsigned char* first;
    std::size_t stride;
    bool argbWords;
};

// A difference of 0xAARRGGBB words as the bytes of RGBA: red and blue swapped.
std::uint32_t AsRgba(std::uint32_t argb) {
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

// The rows filtered and coded, appended to out; false when channels is 3 and
// a pixel is not opaque. Differences are taken bytewise, so words are
// filtered as they lie and only the differences coded are reordered. The
// first row is filtered against opaque black for RGB (its differences the
// same as to zeros) and against zeros for RGBA; a pixel that equals the one
// above is then opaque when that one is, and only the pixels that differ
// from the one above have their alpha looked at.
bool CodeRows(int width, int height, const Rows& rows, int channels, std::string& out,
              uLong& adler) {
    const FixedCodes& codes = Codes();
    const std::uint32_t kept = channels == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    const bool needsOpaque = channels == 3;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::vector<std::uint32_t> first(static_cast<std::size_t>(width),
                                           needsOpaque ? kAlpha : 0);
    // The distance back to the same byte of the pixel on the left.
    const Code left{Reversed(static_cast<std::uint32_t>(channels - 1), 5), 5};
    BitWriter bits(out);
    constexpr int kLastFixedBlock = 1 | 1 << 1;
    bits.put(kLastFixedBlock, 3);
    FilteredSum sum(static_cast<std::size_t>(width) * channels + 1);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rows.first + rows.stride * y;
        const unsigned char* above =
            y > 0 ? row - rows.stride : reinterpret_cast<const unsigned char*>(first.data());
        bits.makeRoom(rowBytes + rowBytes / 8 + 8);
        bits.put(codes.literal[kUpFilter]);
        sum.add(kUpFilter, 1);
        for (int x = 0; x < width;) {
            // A run of pixels of one difference: the first as literals, the
            // rest as copies of the pixel on their left.
            const std::uint32_t pixel = WordAt(row, x);
            if (needsOpaque && (pixel & kAlpha) != kAlpha) return false;
            const std::uint32_t difference = ByteDifferences(pixel, WordAt(above, x)) & kept;
            int run = 1;
            if (difference == 0) {
                run = EqualRun(row, above, x, width);
            } else {
                while (x + run < width &&
                       (ByteDifferences(WordAt(row, x + run), WordAt(above, x + run)) & kept) ==
                           difference &&
                       (!needsOpaque || (WordAt(row, x + run) & kAlpha) == kAlpha))
                    ++run;
            }
            const std::uint32_t coded = rows.argbWords ? AsRgba(difference) : difference;
            PutLiterals(bits, codes, coded, channels);
            for (int copied = (run - 1) * channels; copied > 0;) {
                // No piece shorter than 3 bytes left over.
                const int piece = copied <= kLongestCopy      ? copied
                                  : copied < kLongestCopy + 3 ? copied - 3
                                                              : kLongestCopy;
                bits.put(codes.length[piece]);
                bits.put(left);
                copied -= piece;
            }
            if (difference == 0) {
                sum.addZeros(static_cast<std::size_t>(run) * channels);
            } else {
                sum.add(coded, channels, run);
            }
            x += run;
        }
        sum.endRow();
    }
    bits.makeRoom(4);
    bits.put(FixedCode(kEndOfBlock));
    bits.finish();
    adler = sum.sum();
    return true;
}

// The pixels as the zlib stream of PNG's image data, in channels bytes a
// pixel; empty when channels is 3 and a pixel is not opaque.
std::string Coded(int width, int height, const Rows& rows, int channels) {
    // The zlib header: deflate with a 32 kB window, the fastest level.
    std::string out("\x78\x01", 2);
    uLong adler = 1;
    if (!CodeRows(width, height, rows, channels, out, adler)) return {};
    PutBigEndian(out, static_cast<std::uint32_t>(adler));
    return out;
}

// The file around the coded pixels.
std::string PngFile(int width, int height, const std::string& data, int channels) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    // 8 bits a channel, then deflate, adaptive filtering and no interlace.
    header += {8, static_cast<char>(channels == 3 ? kRgbType : kRgbaType), 0, 0, 0};
    AppendChunk(bytes, "IHDR", reinterpret_cast<const unsigned char*>(header.data()),
                header.size());
    AppendChunk(bytes, "IDAT", reinterpret_cast<const unsigned char*>(data.data()), data.size());
    AppendChunk(bytes, "IEND", nullptr, 0);
    return bytes;
}

}  // namespace

std::string PngBytes(int width, int height, const std::vector<unsigned char>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return {};
    const Rows rows{rgba.data(), static_cast<std::size_t>(width) * 4, false};
    // RGB when every pixel is opaque.
    std::string data = Coded(width, height, rows, 3);
    if (!data.empty()) return PngFile(width, height, data, 3);
    return PngFile(width, height, Coded(width, height, rows, 4), 4);
}

std::string OpaquePngBytes(int width, int height, const std::uint32_t* argb, std::size_t stride) {
    if (width <= 0 || height <= 0) return {};
    const std::string data =
        Coded(width, height, {reinterpret_cast<const unsigned char*>(argb), stride, true}, 3);
    return data.empty() ? std::string() : PngFile(width, height, data, 3);
}

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string& error) {
    const std::string bytes = PngBytes(width, height, rgba);
    if (bytes.empty()) {
        error = "cannot encode the picture";
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

}  // namespace mv::host
