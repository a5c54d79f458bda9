#include <windows.h>

#include <cwchar>
#include <memory>
#include <string>

#include "tools/os/file_system.h"
#include "tools/os/interrupt_cleanup.h"
#include "tools/os/wide_text.h"

namespace mv::host {

namespace {

// The file opened for its identity only, links followed; invalid when none.
HANDLE OpenForIdentity(const std::string& path) {
    return CreateFileW(Wide(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Whether the path names a device (CON, NUL, COM1, whatever the extension,
// which the system makes \\.\NAME) or opens one (a pipe): such names have
// no attributes, or those of a file.
bool IsDevice(const std::string& path) {
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(Wide(path).c_str(), MAX_PATH, full, nullptr);
    if (length > 4 && length < MAX_PATH && std::wcsncmp(full, L"\\\\.\\", 4) == 0) return true;
    const HANDLE handle = OpenForIdentity(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace

PathStatus StatusOf(const std::string& path) {
    if (IsDevice(path)) return {PathKind::Other, false};
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    PathStatus status;
    status.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        status.kind = PathKind::SymbolicLink;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        status.kind = PathKind::Directory;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        status.kind = PathKind::Other;
    else
        status.kind = PathKind::RegularFile;
    return status;
}

bool ReadsOnce(const std::string& path) {
    return IsDevice(path);
}

bool SameFile(const std::string& first, const std::string& second) {
    const HANDLE a = OpenForIdentity(first);
    const HANDLE b = OpenForIdentity(second);
    BY_HANDLE_FILE_INFORMATION infoA{}, infoB{};
    const bool same =
        a != INVALID_HANDLE_VALUE && b != INVALID_HANDLE_VALUE &&
        GetFileInformationByHandle(a, &infoA) && GetFileInformationByHandle(b, &infoB) &&
        infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
        infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
    if (a != INVALID_HANDLE_VALUE) CloseHandle(a);
    if (b != INVALID_HANDLE_VALUE) CloseHandle(b);
    return same;
}

bool IsWritableFolder(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

struct WholeFile::Temporary {
    std::wstring name;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string error;  // why it could not be made, if it could not
    std::unique_ptr<RemovedOnInterrupt> partial;
};

WholeFile::WholeFile(const std::string& path) : path_(path), temporary_(new Temporary) {
    Temporary& temporary = *temporary_;
    wchar_t name[MAX_PATH] = {};
    if (GetTempFileNameW(Wide(FolderOf(path)).c_str(), L"mvh", 0, name) == 0) {
        temporary.error = SystemErrorText(GetLastError(), FolderOf(path));
        return;
    }
    temporary.name = name;
    temporary.partial = std::make_unique<RemovedOnInterrupt>(Utf8(name));
    // Deletable while open, by the console's control handler.
    temporary.file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temporary.file == INVALID_HANDLE_VALUE) {
        temporary.error = SystemErrorText(GetLastError(), path);
        DeleteFileW(name);
        temporary.name.clear();
    }
}

WholeFile::~WholeFile() {
    if (temporary_->file == INVALID_HANDLE_VALUE) return;
    CloseHandle(temporary_->file);
    DeleteFileW(temporary_->name.c_str());
}

bool WholeFile::commit(const std::string& bytes, std::string& error) {
    Temporary& temporary = *temporary_;
    if (temporary.file == INVALID_HANDLE_VALUE) {
        error = temporary.error.empty() ? SystemErrorText(ERROR_INVALID_HANDLE, path_)
                                        : temporary.error;
        return false;
    }
    DWORD wrote = 0;
    const bool written = WriteFile(temporary.file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                   &wrote, nullptr) &&
                         wrote == bytes.size();
    CloseHandle(temporary.file);
    temporary.file = INVALID_HANDLE_VALUE;
    if (!written ||
        !MoveFileExW(temporary.name.c_str(), Wide(path_).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = SystemErrorText(GetLastError(), path_);
        DeleteFileW(temporary.name.c_str());
        return false;
    }
    return true;
}

}  // namespace mv::host
