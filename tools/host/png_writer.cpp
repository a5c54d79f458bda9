// PNG files through zlib's deflate at its fastest level. An opaque picture
// (every picture mvhost draws) is written as RGB, a quarter fewer bytes to
// deflate, and every row is filtered against the row above, which turns the
// plot's large uniform areas into zeros that deflate takes cheaply: for a
// 1200 x 400 plot 2 ms of deflate and 33 kB, against 4 ms and 56 kB for
// unfiltered RGBA rows through stb_image_write's framing. Strips of rows
// deflate on threads of their own.
#include "tools/host/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

#include "tools/os/file_system.h"

namespace mv::host {

namespace {

constexpr unsigned char kRgbType = 2;
constexpr unsigned char kRgbaType = 6;
constexpr unsigned char kUpFilter = 2;
// Rows filtered at a time before they go to deflate, a buffer that stays in
// the cache.
constexpr int kRowsAPass = 16;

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

bool Opaque(const std::vector<unsigned char>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return false;
    }
    return true;
}

// A row as PNG's "up" filter gives it: each byte less the byte above it (the
// first row less zeros), the alpha left out when channels is 3; written
// through out, which holds at least one byte more than the row.
unsigned char* FilterRow(const unsigned char* row, const unsigned char* above, int width,
                         int channels, unsigned char* out) {
    *out++ = kUpFilter;
    for (int x = 0; x < width; ++x, row += 4, out += channels) {
        std::uint32_t pixel, upper = 0;
        std::memcpy(&pixel, row, 4);
        if (above != nullptr) std::memcpy(&upper, above + 4 * static_cast<std::size_t>(x), 4);
        // The difference of each byte on its own: no borrow from one to the next.
        const std::uint32_t difference =
            ((pixel | 0x80808080u) - (upper & 0x7F7F7F7Fu)) ^ ((pixel ^ ~upper) & 0x80808080u);
        std::memcpy(out, &difference, 4);
    }
    return out;
}

// Deflates what stream holds as input into out after what it holds, until
// the flush is done; false when deflate fails.
bool DeflateInto(z_stream& stream, std::string& out, int flush) {
    for (;;) {
        if (stream.avail_out == 0) {
            const std::size_t done = stream.total_out;
            out.resize(std::max<std::size_t>(2 * out.size(), 1024));
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
            stream.avail_out = static_cast<uInt>(out.size() - done);
        }
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_END) return true;
        if (result != Z_OK && result != Z_BUF_ERROR) return false;
        if (flush != Z_FINISH && stream.avail_in == 0 && stream.avail_out != 0) return true;
    }
}

// Rows of the picture filtered and deflated on their own, as a raw deflate
// stream that a sync flush ends on a byte boundary unless it holds the last
// row: the strips' streams one after the other are the picture's.
struct Strip {
    int first = 0;  // rows first to last, last not included
    int last = 0;
    std::string deflated;  // empty when deflate failed
    uLong adler = 1;       // the Adler-32 of the filtered bytes, and their count
    z_off_t filteredBytes = 0;
};

void DeflateStrip(const std::vector<unsigned char>& rgba, int width, int height, int channels,
                  Strip& strip) {
    const std::size_t rgbaRow = static_cast<std::size_t>(width) * 4;
    const std::size_t filteredRow = static_cast<std::size_t>(width) * channels + 1;
    z_stream stream{};
    constexpr int kRawWindowBits = -15;  // negative: no zlib header or checksum
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return;
    std::string out(filteredRow * static_cast<std::size_t>(strip.last - strip.first) / 8 + 64,
                    '\0');
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    std::vector<unsigned char> rows(filteredRow * kRowsAPass + 1);
    bool ok = true;
    for (int first = strip.first; ok && first < strip.last; first += kRowsAPass) {
        const int last = std::min(strip.last, first + kRowsAPass);
        unsigned char* end = rows.data();
        for (int y = first; y < last; ++y) {
            const unsigned char* row = rgba.data() + rgbaRow * y;
            end = FilterRow(row, y > 0 ? row - rgbaRow : nullptr, width, channels, end);
        }
        const auto size = static_cast<uInt>(end - rows.data());
        strip.adler = adler32(strip.adler, rows.data(), size);
        strip.filteredBytes += size;
        stream.next_in = rows.data();
        stream.avail_in = size;
        const int flush =
            last < strip.last ? Z_NO_FLUSH : (strip.last == height ? Z_FINISH : Z_SYNC_FLUSH);
        ok = DeflateInto(stream, out, flush);
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (ok) strip.deflated = std::move(out);
}

// Strips of at least this many rows, up to eight, taken one after another
// by the calling thread and as many more as the machine has cores, up to
// three: a 1200 x 400 plot's deflate takes a third of its 2 ms. A strip
// waits for no thread: on a busy machine the calling thread takes the
// strips that no other has started.
constexpr int kLeastStripRows = 32;
constexpr int kMostStrips = 8;
constexpr unsigned kMostHelpers = 3;

std::vector<Strip> StripsOf(int height) {
    const int count = std::clamp(height / kLeastStripRows, 1, kMostStrips);
    std::vector<Strip> strips(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        strips[static_cast<std::size_t>(i)].first = height * i / count;
        strips[static_cast<std::size_t>(i)].last = height * (i + 1) / count;
    }
    return strips;
}

// The pixels as the zlib stream of PNG's image data; empty when deflate fails.
std::string Deflated(int width, int height, const std::vector<unsigned char>& rgba, int channels) {
    std::vector<Strip> strips = StripsOf(height);
    std::atomic<std::size_t> next{0};
    auto deflateStrips = [&] {
        for (std::size_t i; (i = next++) < strips.size();) {
            DeflateStrip(rgba, width, height, channels, strips[i]);
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto helperCount = std::min<std::size_t>({cores - 1, kMostHelpers, strips.size() - 1});
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() < helperCount) helpers.emplace_back(deflateStrips);
    } catch (const std::system_error&) {
        // Fewer threads, then: the strips wait for none.
    }
    deflateStrips();
    for (std::thread& helper : helpers) helper.join();
    // The zlib header: deflate with a 32 kB window, the fastest level.
    std::string out("\x78\x01", 2);
    uLong adler = 1;
    for (const Strip& strip : strips) {
        if (strip.deflated.empty()) return {};
        out += strip.deflated;
        adler = adler32_combine(adler, strip.adler, strip.filteredBytes);
    }
    PutBigEndian(out, static_cast<std::uint32_t>(adler));
    return out;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "cannot encode the picture";
        return false;
    }
    const bool opaque = Opaque(rgba);
    const std::string data = Deflated(width, height, rgba, opaque ? 3 : 4);
    if (data.empty()) {
        error = "cannot encode the picture";
        return false;
    }
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    // 8 bits a channel, then deflate, adaptive filtering and no interlace.
    header += {8, static_cast<char>(opaque ? kRgbType : kRgbaType), 0, 0, 0};
    AppendChunk(bytes, "IHDR", reinterpret_cast<const unsigned char*>(header.data()),
                header.size());
    AppendChunk(bytes, "IDAT", reinterpret_cast<const unsigned char*>(data.data()), data.size());
    AppendChunk(bytes, "IEND", nullptr, 0);
    return WriteWholeFile(path, bytes, error);
}

}  // namespace mv::host
