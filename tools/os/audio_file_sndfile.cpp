// Audio files through libsndfile.
#include "tools/os/audio_file.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/os/file_system.h"
#include "tools/os/interrupt_cleanup.h"

namespace mv::host {

namespace {

// libsndfile's own name of a major format or a subtype.
std::string FormatInfoName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr)
        return "unknown";
    return info.name;
}

// sf_strerror ends its texts with a full stop; the error line adds none.
std::string SndfileError(SNDFILE* file) {
    std::string text = sf_strerror(file);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

// The bytes of one sample of a fixed-width encoding; 0 for the others.
int SampleBytes(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 4;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

// The size the header gives the chunk of samples (WAV's "data", AIFF's
// "SSND" after its offset and block size fields); -1 for other containers.
long long SampleChunkBytes(SNDFILE* file, int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    if (!wav && major != SF_FORMAT_AIFF) return -1;
    SF_CHUNK_INFO wanted{};
    std::memcpy(wanted.id, wav ? "data" : "SSND", 4);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* const chunk = sf_get_chunk_iterator(file, &wanted);
    SF_CHUNK_INFO found{};
    if (chunk == nullptr || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR) return -1;
    if (wav) return found.datalen;
    return found.datalen >= 8 ? found.datalen - 8 : -1;
}

// The frames the header declares. libsndfile counts only the frames a file
// holds, so a file cut short declares more in its chunk of samples. A
// writer that could not go back to fill the size in (one writing to a pipe)
// leaves 0xFFFFFFFF there: a file then declares what it holds, a pipe no
// length. libsndfile takes a pipe to be SF_COUNT_MAX bytes long, so a
// length other headers (AU's) leave open comes out as frames beyond any
// real stream's.
long long DeclaredFrames(SNDFILE* file, const SF_INFO& info) {
    constexpr long long kUnfilledSize = 0xFFFFFFFF;
    constexpr long long kEndlessFrames = SF_COUNT_MAX / 1024;
    const long long chunkBytes = SampleChunkBytes(file, info.format);
    const long long frameBytes = static_cast<long long>(SampleBytes(info.format)) * info.channels;
    const bool unfilled = chunkBytes == kUnfilledSize || info.frames > kEndlessFrames;
    if (unfilled && !info.seekable) return AudioFileReader::kUnknownFrames;
    if (unfilled || chunkBytes < 0 || frameBytes == 0) return info.frames;
    return std::max<long long>(info.frames, chunkBytes / frameBytes);
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The extension of a path, in lower case and with other names for the same
// container made one ("aif" is "aiff").
std::string ExtensionOf(const std::string& path) {
    const std::string name = NameOf(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    const std::string extension = Lowercase(name.substr(dot + 1));
    if (extension == "aif") return "aiff";
    if (extension == "oga") return "ogg";
    return extension;
}

// The major formats libsndfile writes files of that extension in.
std::vector<int> MajorFormatsOf(const std::string& extension) {
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    std::vector<int> formats;
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
        if (info.extension != nullptr && extension == info.extension)
            formats.push_back(info.format);
    }
    return formats;
}

// The input's own format when the extension names its container, else the
// first format of the extension that holds the samples: their own encoding
// when it can, else the nearest of a few common ones. 0 when none fits.
int OutputFormat(const std::string& path, const SF_INFO& like) {
    const std::vector<int> majors = MajorFormatsOf(ExtensionOf(path));
    const int likeMajor = like.format & SF_FORMAT_TYPEMASK;
    const int likeSubtype = like.format & SF_FORMAT_SUBMASK;
    if (std::find(majors.begin(), majors.end(), likeMajor) != majors.end()) return like.format;
    for (const int major : majors)
        for (const int subtype :
             {likeSubtype, static_cast<int>(SF_FORMAT_PCM_24), static_cast<int>(SF_FORMAT_PCM_16),
              static_cast<int>(SF_FORMAT_VORBIS)}) {
            SF_INFO info = like;
            info.format = major | subtype;
            if (sf_format_check(&info)) return info.format;
        }
    return 0;
}

// Whether the file's samples are 16-bit little-endian integers, which
// readPcm16 turns into floats itself: libsndfile's own reading converts
// them a few thousand at a time, with a read call each.
bool HoldsLittleEndianPcm16(const SF_INFO& info) {
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool littleEndian =
        major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    return littleEndian && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 &&
           (info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_FILE;
}

}  // namespace

struct AudioFileReader::Impl {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    long long declaredFrames = 0;
    std::string error;
    bool pcm16 = false;
    std::vector<short> shorts;  // the samples of readPcm16 as read

    // Up to `frames` frames of 16-bit samples read as they are and scaled as
    // libsndfile scales them (by 1/32768, which leaves every value exact).
    template <typename T>
    long readPcm16(T* interleaved, long frames) {
        shorts.resize(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
        const sf_count_t got = sf_readf_short(file, shorts.data(), frames);
        const size_t samples =
            static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(info.channels);
        constexpr T kScale = T(1) / 32768;
        for (size_t i = 0; i < samples; ++i) interleaved[i] = static_cast<T>(shorts[i]) * kScale;
        return answer(got);
    }

    // The frames a read gave. A decoder stops at a damaged or cut frame with
    // the frames before it in hand (FLAC's "lost sync" at a file's cut end):
    // those are answered, and the error at the next read.
    long answer(sf_count_t got) {
        if (sf_error(file) != SF_ERR_NO_ERROR) {
            error = SndfileError(file);
            if (got == 0) return -1;
        }
        return static_cast<long>(got);
    }
};

AudioFileReader::AudioFileReader(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->file = sf_open(path.c_str(), SFM_READ, &impl_->info);
    if (impl_->file == nullptr) {
        impl_->error = SndfileError(nullptr);
        if (ReadsOnce(path))
            impl_->error +=
                " (from a pipe or a device libsndfile reads only formats it can read front to "
                "back, such as WAV, AIFF and AU; save others, such as FLAC, to a file first)";
        return;
    }
    impl_->declaredFrames = DeclaredFrames(impl_->file, impl_->info);
    impl_->pcm16 = HoldsLittleEndianPcm16(impl_->info);
}

AudioFileReader::~AudioFileReader() {
    if (impl_->file != nullptr) sf_close(impl_->file);
}

bool AudioFileReader::ok() const {
    return impl_->file != nullptr;
}
const std::string& AudioFileReader::error() const {
    return impl_->error;
}
int AudioFileReader::channels() const {
    return impl_->info.channels;
}
double AudioFileReader::sampleRate() const {
    return impl_->info.samplerate;
}
long long AudioFileReader::frames() const {
    return impl_->declaredFrames;
}
bool AudioFileReader::holdsDoubles() const {
    return (impl_->info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE;
}

std::string AudioFileReader::formatName() const {
    return FormatInfoName(impl_->info.format & SF_FORMAT_TYPEMASK) + ", " +
           FormatInfoName(impl_->info.format & SF_FORMAT_SUBMASK);
}

long AudioFileReader::read(float* interleaved, long frames) {
    if (!impl_->error.empty()) return -1;
    if (impl_->pcm16) return impl_->readPcm16(interleaved, frames);
    return impl_->answer(sf_readf_float(impl_->file, interleaved, frames));
}

long AudioFileReader::read(double* interleaved, long frames) {
    if (!impl_->error.empty()) return -1;
    if (impl_->pcm16) return impl_->readPcm16(interleaved, frames);
    return impl_->answer(sf_readf_double(impl_->file, interleaved, frames));
}

struct AudioFileWriter::Impl {
    std::string path;
    std::string temporaryPath;
    int descriptor = -1;
    std::unique_ptr<RemovedOnInterrupt> removedOnInterrupt;
    SNDFILE* file = nullptr;
    std::string error;

    // Closes the file; false when its last writes failed.
    bool close() {
        const bool closed = file == nullptr || sf_close(file) == 0;
        file = nullptr;
        if (descriptor >= 0 && ::close(descriptor) != 0) return false;
        descriptor = -1;
        return closed;
    }
    void discard() {
        close();
        if (!temporaryPath.empty()) std::remove(temporaryPath.c_str());
        temporaryPath.clear();
        removedOnInterrupt.reset();
    }
};

std::string AudioFileWriter::formatProblem(const std::string& path, const AudioFileReader& like) {
    if (OutputFormat(path, like.impl_->info) != 0) return "";
    const std::string extension = ExtensionOf(path);
    if (extension.empty())
        return "no extension to tell the output's format (.wav, .flac, .aiff, .ogg...)";
    if (MajorFormatsOf(extension).empty())
        return "\"." + extension + "\" names no audio format this host writes";
    return "the ." + extension + " format cannot hold these samples (" +
           FormatInfoName(like.impl_->info.format & SF_FORMAT_SUBMASK) + ", " +
           std::to_string(like.impl_->info.samplerate) + " Hz, " +
           std::to_string(like.impl_->info.channels) + " channels)";
}

AudioFileWriter::AudioFileWriter(const std::string& path, const AudioFileReader& like)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    const int format = OutputFormat(path, like.impl_->info);
    if (format == 0) {
        impl_->error = formatProblem(path, like);
        return;
    }
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".partial-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        impl_->error = std::strerror(errno);
        return;
    }
    impl_->descriptor = fd;
    impl_->temporaryPath = name.data();
    impl_->removedOnInterrupt = std::make_unique<RemovedOnInterrupt>(impl_->temporaryPath);
    // mkstemp makes the file private; the output gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);

    SF_INFO info{};
    info.samplerate = like.impl_->info.samplerate;
    info.channels = like.impl_->info.channels;
    info.format = format;
    impl_->file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (impl_->file == nullptr) {
        impl_->error = SndfileError(nullptr);
        impl_->discard();
        return;
    }
    // Samples beyond full scale are clipped, never wrapped round.
    sf_command(impl_->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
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
    if (sf_writef_float(impl_->file, interleaved, frames) == frames) return true;
    impl_->error = SndfileError(impl_->file);
    return false;
}

bool AudioFileWriter::write(const double* interleaved, long frames) {
    if (sf_writef_double(impl_->file, interleaved, frames) == frames) return true;
    impl_->error = SndfileError(impl_->file);
    return false;
}

bool AudioFileWriter::commit() {
    if (!impl_->close()) {
        impl_->error = "cannot complete the file";
        impl_->discard();
        return false;
    }
    if (std::rename(impl_->temporaryPath.c_str(), impl_->path.c_str()) != 0) {
        impl_->error = std::strerror(errno);
        impl_->discard();
        return false;
    }
    impl_->temporaryPath.clear();
    impl_->removedOnInterrupt.reset();
    return true;
}

}  // namespace mv::host
