// Windows files. Transfers are positional (an OVERLAPPED offset on a
// synchronous handle), so callers on different threads never share a file
// pointer.
#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "util/text.h"

namespace {

HANDLE toHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle fromHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

DWORD shareMode(FileShare share) { return share == FileShare::Read ? FILE_SHARE_READ : 0; }

// Record files are read and written at scattered offsets: tell the cache so.
constexpr DWORD kAttributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS;

FileHandle openWith(const char* path, DWORD access, DWORD disposition, FileShare share) {
    if (!path) return kNoFile;
    // Windows refuses to write a file with the read-only attribute to every
    // user; Wine run as root would open it anyway. Refused here too, so the
    // program sees the same on both.
    const DWORD attributes = GetFileAttributesA(path);
    if ((access & GENERIC_WRITE) && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return kNoFile;
    }
    return fromHandle(
        CreateFileA(path, access, shareMode(share), nullptr, disposition, kAttributes, nullptr));
}

OVERLAPPED at(uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

constexpr size_t kMaxTransfer = size_t{1} << 30;

}  // namespace

FileHandle fileOpenExisting(const char* path, bool writable, FileShare share) {
    DWORD access = GENERIC_READ | (writable ? GENERIC_WRITE : 0);
    return openWith(path, access, OPEN_EXISTING, share);
}

FileHandle fileCreate(const char* path, FileShare share) {
    return openWith(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, share);
}

FileHandle fileOpenAlways(const char* path, FileShare share) {
    return openWith(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, share);
}

int64_t fileRead(FileHandle file, uint64_t offset, void* buffer, size_t count) {
    if (file == kNoFile) return -1;
    size_t done = 0;
    while (done < count) {
        DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
        DWORD got = 0;
        OVERLAPPED o = at(offset + done);
        if (!ReadFile(toHandle(file), static_cast<char*>(buffer) + done, want, &got, &o)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return done ? static_cast<int64_t>(done) : -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<int64_t>(done);
}

int64_t fileWrite(FileHandle file, uint64_t offset, const void* buffer, size_t count) {
    if (file == kNoFile) return -1;
    size_t done = 0;
    while (done < count) {
        DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
        DWORD put = 0;
        OVERLAPPED o = at(offset + done);
        if (!WriteFile(toHandle(file), static_cast<const char*>(buffer) + done, want, &put, &o) ||
            put == 0)
            return done ? static_cast<int64_t>(done) : -1;
        done += put;
    }
    return static_cast<int64_t>(done);
}

int64_t fileSize(FileHandle file) {
    LARGE_INTEGER size{};
    if (file == kNoFile || !GetFileSizeEx(toHandle(file), &size)) return -1;
    return size.QuadPart;
}

bool fileTruncate(FileHandle file, uint64_t size) {
    if (file == kNoFile) return false;
    // Sets the end without moving the handle's file pointer.
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return SetFileInformationByHandle(toHandle(file), FileEndOfFileInfo, &info, sizeof info) != 0;
}

bool fileFlush(FileHandle file) { return file != kNoFile && FlushFileBuffers(toHandle(file)) != 0; }

void fileClose(FileHandle file) {
    if (file != kNoFile) CloseHandle(toHandle(file));
}

bool fileExists(const char* path) {
    DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const char* path) {
    DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Copies the bytes and the last-write time of from into a new file at to.
// The source is opened sharing reading and writing: the open alarm database
// is held for writing (sharing reading only), and a reader that refused to
// share writing would be turned away, as CopyFileA's own open is on Windows.
bool copyContents(const char* from, const char* to) {
    HANDLE source = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    HANDLE target = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        CloseHandle(source);
        return false;
    }
    constexpr DWORD kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    bool ok = buffer != nullptr;
    for (;;) {
        DWORD got = 0;
        if (!ok || !ReadFile(source, buffer.get(), kChunk, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        DWORD put = 0;
        if (!WriteFile(target, buffer.get(), got, &put, nullptr) || put != got) {
            ok = false;
            break;
        }
    }
    FILETIME written;
    if (ok && GetFileTime(source, nullptr, nullptr, &written)) {
        SetFileTime(target, nullptr, nullptr, &written);
    }
    // On disk before it replaces the old copy.
    if (ok) ok = FlushFileBuffers(target) != 0;
    CloseHandle(source);
    if (!CloseHandle(target)) ok = false;
    return ok;
}

}  // namespace

bool fileCopy(const char* from, const char* to, bool replace) {
    if (!from || !to) return false;
    if (!replace && GetFileAttributesA(to) != INVALID_FILE_ATTRIBUTES) return false;
    // Written beside the target and moved over it in one step, so a failure
    // half way never leaves a cut file in its place.
    char temp[kPathSize + 40];  // room for the suffix
    if (std::snprintf(temp, sizeof temp, "%s.copy-tmp", to) >= static_cast<int>(sizeof temp))
        return false;
    if (!copyContents(from, temp)) {
        DeleteFileA(temp);
        return false;
    }
    if (!MoveFileExA(temp, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp);
        return false;
    }
    return true;
}

bool fileReplace(const char* from, const char* to) {
    return from && to &&
           MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool fileDelete(const char* path) { return path && DeleteFileA(path) != 0; }

bool directoryCreate(const char* path) { return path && CreateDirectoryA(path, nullptr) != 0; }
