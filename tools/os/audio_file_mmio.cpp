// WAV files through the system's RIFF functions (mmio of winmm): they find
// and size the chunks; this file turns the samples of the "fmt " chunk's
// format into floating point and back.
#include "tools/os/audio_file.h"

#include <windows.h>

#include <mmreg.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/os/file_system.h"
#include "tools/os/interrupt_cleanup.h"
#include "tools/os/wide_text.h"

namespace mv::host {

namespace {

constexpr WORD kFormatPcm = 1;
constexpr WORD kFormatFloat = 3;
constexpr WORD kFormatExtensible = 0xFFFE;
constexpr LONG kBufferBytes = 1 << 16;
// The size a writer that cannot go back (one writing to a pipe) leaves in a
// chunk's header.
constexpr DWORD kUnfilledSize = 0xFFFFFFFF;

// A file opened by its wide name and handed to mmio as the handle of its
// DOS I/O procedure: mmioOpenW passes names on in the system's code page,
// which cannot spell every name, and searches a bare name in the program's
// folder first. Null when the file cannot be opened, `error` then set.
HMMIO OpenWithMmio(const std::wstring& path, bool writing, std::string& error) {
    // A file being written may be deleted while open, by the console's
    // control handler: it is gone when the process ends.
    const HANDLE handle =
        CreateFileW(path.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                    writing ? FILE_SHARE_DELETE : FILE_SHARE_READ, nullptr,
                    writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(GetLastError(), Utf8(path));
        return nullptr;
    }
    // mmio finds chunks by seeking, which a pipe or a device cannot do.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        error = "a pipe or a device; on Windows mvhost reads WAV files on disk only";
        return nullptr;
    }
    MMIOINFO info{};
    info.fccIOProc = FOURCC_DOS;
    // Kernel handles keep to 32 bits, as HFILE does.
    info.adwInfo[0] = static_cast<DWORD>(HandleToLong(handle));
    // A buffer as large as the host's chunks of samples, so that a chunk
    // costs one system call instead of the default 8 KB buffer's eight.
    info.cchBuffer = kBufferBytes;
    const HMMIO file =
        mmioOpenW(nullptr, &info, (writing ? MMIO_WRITE : MMIO_READ) | MMIO_ALLOCBUF);
    if (file == nullptr) {
        CloseHandle(handle);
        error = "cannot open the file";
    }
    return file;
}

// Integer PCM samples of `Bytes` bytes as full scale values: the levels
// -top..top-1 stand for -1 up to just below 1. Values are rounded to the
// nearest level (ties to even) and clamped; a NaN becomes the lowest level.
template <int Bytes>
struct PcmCodec {
    static constexpr int kBytes = Bytes;
    static constexpr double kTop = static_cast<double>(1LL << (8 * Bytes - 1));

    static double decode(const unsigned char* p) {
        if constexpr (Bytes == 1) {
            return (p[0] - 128) / kTop;
        } else {
            std::uint32_t word = 0;
            for (int i = 0; i < Bytes; ++i)
                word |= static_cast<std::uint32_t>(p[i]) << (8 * (4 - Bytes + i));
            return static_cast<std::int32_t>(word) / 2147483648.0;
        }
    }

    static void encode(double value, unsigned char* p) {
        double scaled = value * kTop;
        // Rounding keeps whole numbers, so clamping first to the whole-number
        // bounds gives what clamping the rounded value would.
        if (!(scaled > -kTop)) scaled = -kTop;
        if (scaled > kTop - 1) scaled = kTop - 1;
        const auto level = static_cast<std::int32_t>(RoundedToEven(scaled));
        if constexpr (Bytes == 1) {
            p[0] = static_cast<unsigned char>(level + 128);
        } else {
            const auto word = static_cast<std::uint32_t>(level);
            for (int i = 0; i < Bytes; ++i) p[i] = static_cast<unsigned char>(word >> (8 * i));
        }
    }

    // Between adding and taking away 1.5 * 2^52 the sum keeps no bits below
    // the units, so the addition rounds x to a whole number (to nearest, ties
    // to even: the default mode) with no call into the C library, whose mingw
    // functions are slow. Exact for |x| below 2^51.
    static double RoundedToEven(double x) {
        constexpr double kShift = 6755399441055744.0;
        return (x + kShift) - kShift;
    }
};

// IEEE float samples of the type F.
template <typename F>
struct FloatCodec {
    static constexpr int kBytes = sizeof(F);

    static F decode(const unsigned char* p) {
        F value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    static void encode(double value, unsigned char* p) {
        const auto stored = static_cast<F>(value);
        std::memcpy(p, &stored, sizeof stored);
    }
};

// The sample encoding of a "fmt " chunk: integer PCM of 8 to 32 bits, or
// IEEE float of 32 or 64 bits.
struct SampleEncoding {
    bool floating = false;
    int bytes = 0;

    // Calls action with the codec of this encoding, so that a whole block
    // is converted in a loop made for it.
    template <typename Action>
    void withCodec(Action&& action) const {
        if (floating) {
            if (bytes == 4)
                action(FloatCodec<float>{});
            else
                action(FloatCodec<double>{});
            return;
        }
        switch (bytes) {
            case 1:
                action(PcmCodec<1>{});
                return;
            case 2:
                action(PcmCodec<2>{});
                return;
            case 3:
                action(PcmCodec<3>{});
                return;
            default:
                action(PcmCodec<4>{});
                return;
        }
    }

    template <typename T>
    void decode(const unsigned char* bytes, long count, T* samples) const {
        withCodec([&](auto codec) {
            for (long i = 0; i < count; ++i)
                samples[i] = static_cast<T>(codec.decode(bytes + i * codec.kBytes));
        });
    }

    template <typename T>
    void encode(const T* samples, long count, unsigned char* bytes) const {
        withCodec([&](auto codec) {
            for (long i = 0; i < count; ++i) codec.encode(samples[i], bytes + i * codec.kBytes);
        });
    }
};

// The encoding of a format, or false when it is none of those above.
bool EncodingOf(const WAVEFORMATEXTENSIBLE& format, DWORD formatBytes, SampleEncoding& encoding) {
    WORD tag = format.Format.wFormatTag;
    if (tag == kFormatExtensible) {
        if (formatBytes < sizeof(WAVEFORMATEXTENSIBLE)) return false;
        tag = static_cast<WORD>(format.SubFormat.Data1);
    }
    const int bits = format.Format.wBitsPerSample;
    encoding.floating = tag == kFormatFloat;
    encoding.bytes = bits / 8;
    if (tag == kFormatPcm) return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (tag == kFormatFloat) return bits == 32 || bits == 64;
    return false;
}

}  // namespace

struct AudioFileReader::Impl {
    HMMIO file = nullptr;
    WAVEFORMATEXTENSIBLE format{};
    DWORD formatBytes = 0;
    SampleEncoding encoding;
    long long frames = 0;  // still to read
    long long declaredFrames = 0;
    std::string error;
    std::vector<unsigned char> bytes;

    bool open(const std::string& path);
    template <typename T>
    long read(T* interleaved, long count);
};

bool AudioFileReader::Impl::open(const std::string& path) {
    file = OpenWithMmio(Wide(path), false, error);
    if (file == nullptr) return false;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        error = "not a WAV file";
        return false;
    }
    // The chunks are looked for within the RIFF chunk's size, but to the end
    // of the file when its writer could not fill that size in.
    const MMCKINFO* const parent = riff.cksize == kUnfilledSize ? nullptr : &riff;
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &chunk, parent, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        chunk.cksize < sizeof(PCMWAVEFORMAT)) {
        error = "a WAV file without a format chunk";
        return false;
    }
    formatBytes = chunk.cksize < sizeof format ? chunk.cksize : sizeof format;
    if (mmioRead(file, reinterpret_cast<HPSTR>(&format), static_cast<LONG>(formatBytes)) !=
        static_cast<LONG>(formatBytes)) {
        error = "a WAV file cut short in its format chunk";
        return false;
    }
    if (formatBytes < sizeof(WAVEFORMATEX)) format.Format.cbSize = 0;
    const WAVEFORMATEX& wave = format.Format;
    if (!EncodingOf(format, formatBytes, encoding) || wave.nChannels == 0 ||
        wave.nBlockAlign != wave.nChannels * encoding.bytes || wave.nSamplesPerSec == 0) {
        error =
            "a WAV sample format this host does not read (it reads 8-, 16-, 24- and 32-bit "
            "PCM and 32- and 64-bit float)";
        return false;
    }
    mmioAscend(file, &chunk, 0);
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &chunk, parent, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        error = "a WAV file without a data chunk";
        return false;
    }
    // The file declares what it holds when its writer left the size unfilled.
    if (chunk.cksize == kUnfilledSize) {
        const LONG end = mmioSeek(file, 0, SEEK_END);
        if (end < 0 || mmioSeek(file, static_cast<LONG>(chunk.dwDataOffset), SEEK_SET) < 0) {
            error = "cannot find the end of the data chunk";
            return false;
        }
        chunk.cksize = static_cast<DWORD>(end) - chunk.dwDataOffset;
    }
    frames = chunk.cksize / wave.nBlockAlign;
    declaredFrames = frames;
    return true;
}

template <typename T>
long AudioFileReader::Impl::read(T* interleaved, long count) {
    if (count > frames) count = static_cast<long>(frames);
    const int frameBytes = format.Format.nBlockAlign;
    bytes.resize(static_cast<size_t>(count) * static_cast<size_t>(frameBytes));
    const LONG got =
        mmioRead(file, reinterpret_cast<HPSTR>(bytes.data()), static_cast<LONG>(bytes.size()));
    if (got < 0) {
        error = "read error";
        return -1;
    }
    const long framesGot = got / frameBytes;
    const long samples = framesGot * format.Format.nChannels;
    encoding.decode(bytes.data(), samples, interleaved);
    frames -= framesGot;
    return framesGot;
}

AudioFileReader::AudioFileReader(const std::string& path) : impl_(std::make_unique<Impl>()) {
    if (!impl_->open(path) && impl_->file != nullptr) {
        mmioClose(impl_->file, 0);
        impl_->file = nullptr;
    }
}

AudioFileReader::~AudioFileReader() {
    if (impl_->file != nullptr) mmioClose(impl_->file, 0);
}

bool AudioFileReader::ok() const {
    return impl_->file != nullptr;
}
const std::string& AudioFileReader::error() const {
    return impl_->error;
}
int AudioFileReader::channels() const {
    return impl_->format.Format.nChannels;
}
double AudioFileReader::sampleRate() const {
    return impl_->format.Format.nSamplesPerSec;
}
long long AudioFileReader::frames() const {
    return impl_->declaredFrames;
}
bool AudioFileReader::holdsDoubles() const {
    return impl_->encoding.floating && impl_->encoding.bytes == 8;
}

std::string AudioFileReader::formatName() const {
    const SampleEncoding& e = impl_->encoding;
    return "WAV, " + std::to_string(8 * e.bytes) + (e.floating ? "-bit float" : "-bit PCM");
}

long AudioFileReader::read(float* interleaved, long frames) {
    return impl_->read(interleaved, frames);
}
long AudioFileReader::read(double* interleaved, long frames) {
    return impl_->read(interleaved, frames);
}

struct AudioFileWriter::Impl {
    std::string path;
    wchar_t temporaryPath[MAX_PATH] = {};
    std::unique_ptr<RemovedOnInterrupt> removedOnInterrupt;
    HMMIO file = nullptr;
    MMCKINFO riff{};
    MMCKINFO data{};
    SampleEncoding encoding;
    int channels = 0;
    std::string error;
    std::vector<unsigned char> bytes;

    bool open(const AudioFileReader::Impl& like);
    template <typename T>
    bool write(const T* interleaved, long frames);
    bool complete();
    void discard() {
        if (file != nullptr) mmioClose(file, 0);
        file = nullptr;
        if (temporaryPath[0] != L'\0') DeleteFileW(temporaryPath);
        temporaryPath[0] = L'\0';
        removedOnInterrupt.reset();
    }
};

bool AudioFileWriter::Impl::open(const AudioFileReader::Impl& like) {
    const std::string folder = FolderOf(path);
    if (GetTempFileNameW(Wide(folder).c_str(), L"mvh", 0, temporaryPath) == 0) {
        error = SystemErrorText(GetLastError(), folder);
        return false;
    }
    removedOnInterrupt = std::make_unique<RemovedOnInterrupt>(Utf8(temporaryPath));
    file = OpenWithMmio(temporaryPath, true, error);
    if (file == nullptr) return false;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioCreateChunk(file, &riff, MMIO_CREATERIFF) != MMSYSERR_NOERROR ||
        mmioCreateChunk(file, &chunk, 0) != MMSYSERR_NOERROR ||
        mmioWrite(file, reinterpret_cast<const char*>(&like.format),
                  static_cast<LONG>(like.formatBytes)) != static_cast<LONG>(like.formatBytes) ||
        mmioAscend(file, &chunk, 0) != MMSYSERR_NOERROR) {
        error = "cannot write the file";
        return false;
    }
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioCreateChunk(file, &data, 0) != MMSYSERR_NOERROR) {
        error = "cannot write the file";
        return false;
    }
    encoding = like.encoding;
    channels = like.format.Format.nChannels;
    return true;
}

template <typename T>
bool AudioFileWriter::Impl::write(const T* interleaved, long frames) {
    const long samples = frames * channels;
    bytes.resize(static_cast<size_t>(samples) * static_cast<size_t>(encoding.bytes));
    encoding.encode(interleaved, samples, bytes.data());
    if (mmioWrite(file, reinterpret_cast<const char*>(bytes.data()),
                  static_cast<LONG>(bytes.size())) == static_cast<LONG>(bytes.size()))
        return true;
    error = "cannot write the file";
    return false;
}

// Closes the chunks (which writes their sizes), the file, and puts it in the
// target's place.
bool AudioFileWriter::Impl::complete() {
    const bool written = mmioAscend(file, &data, 0) == MMSYSERR_NOERROR &&
                         mmioAscend(file, &riff, 0) == MMSYSERR_NOERROR;
    const bool closed = mmioClose(file, 0) == MMSYSERR_NOERROR;
    file = nullptr;
    if (!written || !closed) {
        error = "cannot complete the file";
        return false;
    }
    if (!MoveFileExW(temporaryPath, Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = SystemErrorText(GetLastError(), path);
        return false;
    }
    temporaryPath[0] = L'\0';
    removedOnInterrupt.reset();
    return true;
}

std::string AudioFileWriter::formatProblem(const std::string& path, const AudioFileReader&) {
    const std::string name = NameOf(path);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (CompareStringOrdinal(Wide(extension).c_str(), -1, L"wav", -1, TRUE) == CSTR_EQUAL)
        return "";
    return "the Windows mvhost writes WAV files only (.wav), not \"" + name + "\"";
}

AudioFileWriter::AudioFileWriter(const std::string& path, const AudioFileReader& like)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->error = formatProblem(path, like);
    if (!impl_->error.empty() || !impl_->open(*like.impl_)) impl_->discard();
}

AudioFileWriter::~AudioFileWriter() {
    impl_->discard();
}

bool AudioFileWriter::ok() const {
    return impl_->file != nullptr;
}
const std::string& AudioFileWriter::error() const {
    return impl_->error;
}
bool AudioFileWriter::write(const float* interleaved, long frames) {
    return impl_->write(interleaved, frames);
}
bool AudioFileWriter::write(const double* interleaved, long frames) {
    return impl_->write(interleaved, frames);
}

bool AudioFileWriter::commit() {
    if (impl_->complete()) return true;
    impl_->discard();
    return false;
}

}  // namespace mv::host
