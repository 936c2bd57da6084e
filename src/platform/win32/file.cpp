// Windows files. Transfers are positional (an OVERLAPPED offset on a
// synchronous handle), so callers on different threads never share a file
// pointer.
#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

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

bool fileCopy(const char* from, const char* to, bool replace) {
    if (!from || !to) return false;
    if (!replace && GetFileAttributesA(to) != INVALID_FILE_ATTRIBUTES) return false;
    // CopyFileA writes the target in place, so a failure half way would leave
    // a cut file; copy beside it and move the finished copy over in one step.
    char temp[640];  // program paths are at most 600 characters
    if (std::snprintf(temp, sizeof temp, "%s.copy-tmp", to) >= static_cast<int>(sizeof temp))
        return false;
    if (!CopyFileA(from, temp, FALSE)) {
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
