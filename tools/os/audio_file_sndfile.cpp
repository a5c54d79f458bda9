// Audio files through libsndfile.
#include "tools/os/audio_file.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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

}  // namespace

struct AudioFileReader::Impl {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    std::string error;
};

AudioFileReader::AudioFileReader(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->file = sf_open(path.c_str(), SFM_READ, &impl_->info);
    if (impl_->file == nullptr) impl_->error = SndfileError(nullptr);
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
    return impl_->info.frames;
}

std::string AudioFileReader::formatName() const {
    return FormatInfoName(impl_->info.format & SF_FORMAT_TYPEMASK) + ", " +
           FormatInfoName(impl_->info.format & SF_FORMAT_SUBMASK);
}

long AudioFileReader::read(float* interleaved, long frames) {
    const sf_count_t got = sf_readf_float(impl_->file, interleaved, frames);
    if (sf_error(impl_->file) != SF_ERR_NO_ERROR) {
        impl_->error = SndfileError(impl_->file);
        return -1;
    }
    return static_cast<long>(got);
}

long AudioFileReader::read(double* interleaved, long frames) {
    const sf_count_t got = sf_readf_double(impl_->file, interleaved, frames);
    if (sf_error(impl_->file) != SF_ERR_NO_ERROR) {
        impl_->error = SndfileError(impl_->file);
        return -1;
    }
    return static_cast<long>(got);
}

struct AudioFileWriter::Impl {
    std::string path;
    std::string temporaryPath;
    int descriptor = -1;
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
    }
};

AudioFileWriter::AudioFileWriter(const std::string& path, const AudioFileReader& like)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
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
    // mkstemp makes the file private; the output gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);

    SF_INFO info{};
    info.samplerate = like.impl_->info.samplerate;
    info.channels = like.impl_->info.channels;
    info.format = like.impl_->info.format;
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
    return true;
}

}  // namespace mv::host
