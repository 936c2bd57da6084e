// POSIX files for the native build. The program's paths use backslashes;
// they are mapped to slashes here. Sharing modes have no POSIX equivalent
// and are ignored.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Carries out the file calls on POSIX descriptors; a FileHandle is the descriptor number itself.
// The three open functions differ only in their flags and meet in openWith, which maps the path
// and lets only regular files through. Transfers name their offset in every call, so no shared
// file position moves. A null path becomes an empty one, which the system calls refuse.
std::string hostPath(const char* path) {
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

FileHandle openWith(const char* path, int flags) {
    struct stat st {};
    // A file without write permission refuses a writable open (and is not
    // truncated) even for root, as the read-only attribute does on Windows
    // for every user.
    if ((flags & O_ACCMODE) != O_RDONLY && ::stat(hostPath(path).c_str(), &st) == 0 &&
        !(st.st_mode & S_IWUSR))
        return kNoFile;
    int fd = ::open(hostPath(path).c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return kNoFile;
    // A directory opened for reading gets a descriptor too, so the type is checked on what was
    // really opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kNoFile;
    }
    return fd;
}

}  // namespace

FileHandle fileOpenExisting(const char* path, bool writable, FileShare) {
    return openWith(path, writable ? O_RDWR : O_RDONLY);
}

FileHandle fileCreate(const char* path, FileShare) {
    return openWith(path, O_RDWR | O_CREAT | O_TRUNC);
}

FileHandle fileOpenAlways(const char* path, FileShare) { return openWith(path, O_RDWR | O_CREAT); }

int64_t fileRead(FileHandle file, uint64_t offset, void* buffer, size_t count) {
    if (file == kNoFile) return -1;
    size_t done = 0;
    while (done < count) {
        // One pread may give less than asked, so the loop goes on behind the bytes it has. Asking
        // for 100 bytes at offset 80 of a 120-byte file gives 40, then 0, and returns 40.
        ssize_t n = ::pread(static_cast<int>(file), static_cast<char*>(buffer) + done, count - done,
                            static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // After a partial transfer the count wins over the error, so a short result can mean
        // either the end of the file or a failure.
        if (n < 0) return done ? static_cast<int64_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t fileWrite(FileHandle file, uint64_t offset, const void* buffer, size_t count) {
    if (file == kNoFile) return -1;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(static_cast<int>(file), static_cast<const char*>(buffer) + done,
                             count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure here; repeating a write that makes no progress could loop
        // forever.
        if (n <= 0) return done ? static_cast<int64_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t fileSize(FileHandle file) {
    struct stat st {};
    if (file == kNoFile || ::fstat(static_cast<int>(file), &st) != 0) return -1;
    return st.st_size;
}

bool fileTruncate(FileHandle file, uint64_t size) {
    return file != kNoFile && ::ftruncate(static_cast<int>(file), static_cast<off_t>(size)) == 0;
}

bool fileFlush(FileHandle file) { return file != kNoFile && ::fsync(static_cast<int>(file)) == 0; }

void fileClose(FileHandle file) {
    if (file != kNoFile) ::close(static_cast<int>(file));
}

bool fileExists(const char* path) {
    struct stat st {};
    return ::stat(hostPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(const char* path) {
    struct stat st {};
    return ::stat(hostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileCopy(const char* from, const char* to, bool replace) {
    FileHandle in = fileOpenExisting(from, false, FileShare::Read);
    if (in == kNoFile) return false;
    if (!replace && fileExists(to)) {
        fileClose(in);
        return false;
    }
    // Copy into a temporary beside the target and rename it over, so a
    // failed copy leaves the target as it was (CopyFileA's behaviour).
    std::string temp = hostPath(to) + ".copy-tmp";
    // Being in the target's folder keeps the later rename within one file system, which rename
    // requires. O_TRUNC empties a temporary left by an earlier copy.
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buffer[65536];
    uint64_t offset = 0;
    while (ok) {
        int64_t n = fileRead(in, offset, buffer, sizeof buffer);
        if (n < 0) ok = false;
        if (n <= 0) break;
        // A short write clears ok and ends the loop. A source of 70000 bytes goes over as 65536
        // and 4464, then a read of 0 leaves the loop with ok still true.
        ok = fileWrite(out, offset, buffer, static_cast<size_t>(n)) == n;
        offset += static_cast<uint64_t>(n);
    }
    fileClose(in);
    // On disk before it replaces the old copy.
    if (ok) ok = ::fsync(out) == 0;
    if (out >= 0) ::close(out);
    if (ok) ok = ::rename(temp.c_str(), hostPath(to).c_str()) == 0;
    // Failures of opening, reading, writing, flushing and renaming all arrive here, so one unlink
    // covers them.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool fileReplace(const char* from, const char* to) {
    return ::rename(hostPath(from).c_str(), hostPath(to).c_str()) == 0;
}

bool fileDelete(const char* path) { return ::unlink(hostPath(path).c_str()) == 0; }

// Makes the last folder of the path only; a missing parent gives false.
bool directoryCreate(const char* path) { return ::mkdir(hostPath(path).c_str(), 0755) == 0; }
