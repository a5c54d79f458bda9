// The built plug-in, loaded from beside the test executable through its
// exported entry, with our own host around it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"

namespace mv::test {

inline const char* const kFullName = "VARNHOLME - Morrowvantage - 20260721";

// Loaded once and kept loaded, as a host keeps a plug-in library it uses.
inline host::PluginBinary& Plugin() {
    static host::PluginBinary binary(host::PluginBesideExecutable());
    return binary;
}

// An instance made through VSTPluginMain, not opened yet.
class NewPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Plugin().loaded()) << Plugin().path() << ": " << Plugin().error();
        effect = host.instantiate(Plugin());
        ASSERT_NE(effect, nullptr) << "VSTPluginMain returned no effect";
    }

    host::TestHost host;
    AEffect* effect = nullptr;
};

// An instance started as a real host starts it (opened and resumed), with
// the host's log cleared after the start.
class RunningPlugin : public NewPlugin {
protected:
    void SetUp() override {
        NewPlugin::SetUp();
        if (HasFatalFailure()) return;
        host.startLikeARealHost(44100.0f, 512);
        host.clearRequests();
    }
};

// A host buffer with guard bytes behind it, to see what the plug-in wrote and
// that it wrote nothing beyond the buffer.
class GuardedBuffer {
public:
    static constexpr size_t kGuardBytes = 32;
    static constexpr char kFill = 'Z';

    explicit GuardedBuffer(size_t size) : size_(size), bytes_(size + kGuardBytes, kFill) {}

    char* data() { return bytes_.data(); }
    size_t size() const { return size_; }
    char operator[](size_t i) const { return bytes_[i]; }

    // The text up to the first zero inside the buffer (all of it if none).
    std::string text() const { return std::string(bytes_.data(), strnlen(bytes_.data(), size_)); }

    bool guardsIntact() const {
        for (size_t i = size_; i < bytes_.size(); ++i)
            if (bytes_[i] != kFill) return false;
        return true;
    }
    bool unchanged() const {
        for (char c : bytes_)
            if (c != kFill) return false;
        return true;
    }
    // Index of the first zero byte, or -1.
    long firstZero() const {
        for (size_t i = 0; i < bytes_.size(); ++i)
            if (bytes_[i] == '\0') return static_cast<long>(i);
        return -1;
    }

private:
    size_t size_;
    std::vector<char> bytes_;
};

// The requests a host does not mind at any time: questions, no changes.
inline bool IsQuery(VstInt32 opcode) {
    switch (opcode) {
        case audioMasterVersion:
        case audioMasterCurrentId:
        case audioMasterGetTime:
        case audioMasterGetSampleRate:
        case audioMasterGetBlockSize:
        case audioMasterGetCurrentProcessLevel:
        case audioMasterGetVendorString:
        case audioMasterGetProductString:
        case audioMasterGetVendorVersion:
        case audioMasterCanDo:
        case audioMasterGetLanguage:
            return true;
        default:
            return false;
    }
}

inline std::string Describe(const std::vector<host::HostRequest>& requests) {
    std::string text;
    for (const host::HostRequest& r : requests)
        text += host::HostOpcodeName(r.opcode) + "(index " + std::to_string(r.index) + ", value " +
                std::to_string(r.value) + ") ";
    return text.empty() ? "no requests" : text;
}

}  // namespace mv::test
