// The wrapped file calls: counted, stoppable, logged, or served from memory.
// __real_X is the POSIX implementation; the program's calls of X arrive at
// __wrap_X (the linker's --wrap).
#include "fake_file_seam.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/file.h"

FileSeam fileSeam;

extern "C" {
// These need C linkage because --wrap goes by the plain symbol name.
FileHandle __real_fileOpenExisting(const char* path, bool writable, FileShare share);
FileHandle __real_fileCreate(const char* path, FileShare share);
FileHandle __real_fileOpenAlways(const char* path, FileShare share);
int64_t __real_fileRead(FileHandle file, uint64_t offset, void* buffer, size_t count);
int64_t __real_fileWrite(FileHandle file, uint64_t offset, const void* buffer, size_t count);
int64_t __real_fileSize(FileHandle file);
bool __real_fileTruncate(FileHandle file, uint64_t size);
bool __real_fileFlush(FileHandle file);
void __real_fileClose(FileHandle file);
bool __real_fileExists(const char* path);
bool __real_directoryExists(const char* path);
bool __real_fileCopy(const char* from, const char* to, bool replace);
bool __real_fileReplace(const char* from, const char* to);
bool __real_fileDelete(const char* path);
bool __real_directoryCreate(const char* path);
}

namespace {

using Bytes = std::shared_ptr<std::vector<uint8_t>>;

// A null bytes marks a handle of a real file. The shared pointer keeps a memory file's contents
// alive for its open handles after the name is deleted or given to another file, and writes
// through such a handle then no longer show under that name.
struct OpenFile {
    std::string path;
    Bytes bytes;  // memory mode only
};

// Worker threads (the event log) use files too.
std::recursive_mutex seamLock;
// Every handle opened through the seam and not yet closed, real or in memory; used only with
// seamLock held.
std::map<FileHandle, OpenFile> handles;
FileHandle nextMemoryHandle = FileHandle{1} << 40;  // never a descriptor

// An unknown handle gives an empty path, and the log then shows the call without a name.
std::string pathOf(FileHandle file) {
    auto it = handles.find(file);
    return it == handles.end() ? std::string() : it->second.path;
}

// True when the call may go ahead. The call at stopAt is the last one seen:
// from it on nothing changes a file.
bool proceed(SeamCall call, const std::string& path, bool* tear = nullptr) {
    // Logged before the verdict, so the log also holds calls that are refused, even those after
    // the stop.
    if (fileSeam.logging) fileSeam.log.push_back({call, path});
    // Calls after the stop return before the count, so calls stays at the number of the stopping
    // one.
    if (fileSeam.stopped) return false;
    // A flush is neither counted nor able to be the stopping call, but it does fail once the work
    // has stopped.
    if (call == SeamCall::Flush) return true;
    ++fileSeam.calls;
    // The count has already gone up, so the first call is 1 and a failAt of 0 matches nothing.
    // This comes before the stop: with failAt and stopAt both 3 and failOnce off, call 3 merely
    // fails and call 4 stops the work.
    if (fileSeam.calls == fileSeam.failAt) return false;
    if (fileSeam.failOnce) {
        // stopped stays false on this path, which is what lets the later calls through.
        if (fileSeam.calls != fileSeam.stopAt) return true;
        if (tear) *tear = fileSeam.tornPerMille > 0;
        return false;
    }
    // With stopAt 3, calls 1 and 2 go ahead and call 3 sets stopped.
    if (fileSeam.stopAt != 0 && fileSeam.calls >= fileSeam.stopAt) {
        fileSeam.stopped = true;
        if (tear) *tear = fileSeam.tornPerMille > 0;
        return false;
    }
    return true;
}

FileHandle opened(FileHandle file, const char* path, Bytes bytes = nullptr) {
    // A failed open leaves no entry, so openSeamHandles counts successful opens only.
    if (file != kNoFile) handles[file] = {path ? path : "", std::move(bytes)};
    return file;
}

Bytes memoryFile(const char* path) {
    // Names must match byte for byte: other case or another slash is another file.
    auto it = fileSeam.memoryFiles.find(path ? path : "");
    return it == fileSeam.memoryFiles.end() ? nullptr : it->second;
}

bool readOnly(const char* path) { return path && fileSeam.memoryReadOnly.count(path); }

uint64_t memoryInUse() {
    uint64_t total = 0;
    // Adds up named files only; one deleted while still open takes no room.
    for (const auto& [name, bytes] : fileSeam.memoryFiles) total += bytes->size();
    return total;
}

// How far a file of size bytes may grow on the disk's room.
uint64_t memoryReach(uint64_t size) {
    const uint64_t used = memoryInUse();
    // The result is a file size, not a number of free bytes: with room 100, 70 in use and a file
    // of 20 bytes, it may reach 20 + 30 = 50. On a full disk it stays at its present size.
    return fileSeam.memoryRoom > used ? size + (fileSeam.memoryRoom - used) : size;
}

FileHandle openMemory(const char* path, bool create, bool truncate, bool writable) {
    // Refused before anything is created or cleared, so a read-only file keeps its contents.
    if (!path || (writable && readOnly(path))) return kNoFile;
    Bytes bytes = memoryFile(path);
    if (!bytes) {
        if (!create) return kNoFile;
        bytes = std::make_shared<std::vector<uint8_t>>();
        fileSeam.memoryFiles[path] = bytes;
    }
    // Empties the shared vector in place, so handles already open on the file see it empty too.
    if (truncate) bytes->clear();
    // Each open gets a new number, while all handles on one file share its bytes.
    return opened(nextMemoryHandle++, path, bytes);
}

Bytes bytesOf(FileHandle file) {
    // Null for an unknown handle as well as for a real one; the callers turn it into a failure.
    auto it = handles.find(file);
    return it == handles.end() ? nullptr : it->second.bytes;
}

// A write of count bytes the file may hold (the fuzzers' hostile layouts ask
// for huge offsets; the POSIX build has its file size limit for that).
constexpr uint64_t kMemoryFileLimit = uint64_t{32} << 20;

int64_t writeMemory(const Bytes& bytes, uint64_t offset, const void* buffer, size_t count) {
    // The offset is tested first so that the subtraction cannot wrap; after this line offset +
    // count is at most 32 MiB.
    if (!bytes || offset > kMemoryFileLimit || count > kMemoryFileLimit - offset) return -1;
    const uint64_t reach = memoryReach(bytes->size());
    if (offset + count > reach) {
        // With a reach of 50, a write of 40 bytes at offset 20 stores 30 and returns 30, but one
        // starting at 50 stores nothing and fails.
        if (offset >= reach) return -1;
        count = static_cast<size_t>(reach - offset);  // a full disk: what fits
    }
    const uint8_t* from = static_cast<const uint8_t*>(buffer);
    if (offset >= bytes->size()) {
        // Appended (the journal, growth): no zeros written first only to be overwritten.
        bytes->resize(offset);
        bytes->insert(bytes->end(), from, from + count);
        return static_cast<int64_t>(count);
    }
    // The write starts inside the file; it grows only when the end lies past the present one.
    if (bytes->size() < offset + count) bytes->resize(offset + count);
    // A write of no bytes may come with a null buffer, which memcpy must not be given.
    if (count) std::memcpy(bytes->data() + offset, from, count);
    return static_cast<int64_t>(count);
}

}  // namespace

extern "C" {
// The linker joins these to the program's calls by name alone, so a parameter list that differs
// from platform/file.h would not be noticed at link time.
FileHandle __wrap_fileOpenExisting(const char* path, bool writable, FileShare share);
FileHandle __wrap_fileCreate(const char* path, FileShare share);
FileHandle __wrap_fileOpenAlways(const char* path, FileShare share);
int64_t __wrap_fileRead(FileHandle file, uint64_t offset, void* buffer, size_t count);
int64_t __wrap_fileWrite(FileHandle file, uint64_t offset, const void* buffer, size_t count);
int64_t __wrap_fileSize(FileHandle file);
bool __wrap_fileTruncate(FileHandle file, uint64_t size);
bool __wrap_fileFlush(FileHandle file);
void __wrap_fileClose(FileHandle file);
bool __wrap_fileExists(const char* path);
bool __wrap_directoryExists(const char* path);
bool __wrap_fileCopy(const char* from, const char* to, bool replace);
bool __wrap_fileReplace(const char* from, const char* to);
bool __wrap_fileDelete(const char* path);
bool __wrap_directoryCreate(const char* path);
}

void resetFileSeam() {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    // realFlush keeps its value, like the memory mode, and open handles stay open.
    fileSeam.calls = 0;
    fileSeam.stopAt = 0;
    fileSeam.tornPerMille = 0;
    fileSeam.failOnce = false;
    fileSeam.failAt = 0;
    fileSeam.busyWritableOpens = 0;
    fileSeam.stopped = false;
    fileSeam.bytesRead = 0;
    fileSeam.logging = false;
    fileSeam.log.clear();
}

void clearMemoryFiles() {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    // Handles still open hold on to their bytes; closeSeamHandles lets go of those.
    fileSeam.memoryFiles.clear();
    fileSeam.memoryFolders.clear();
    fileSeam.memoryReadOnly.clear();
    fileSeam.memoryRoom = UINT64_MAX;
}

size_t openSeamHandles() {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    return handles.size();
}

void closeSeamHandles() {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    std::map<FileHandle, OpenFile> open;
    // The table is empty before the first close. The real close is called directly, so this works
    // after a stop too; memory handles need only be dropped.
    open.swap(handles);
    for (auto& [file, entry] : open)
        if (!entry.bytes) __real_fileClose(file);
}

FileHandle __wrap_fileOpenExisting(const char* path, bool writable, FileShare share) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    // Opening an existing file changes nothing, so it does not go through proceed: it is neither
    // counted nor logged, and still works after the stop. Read-only opens do not use up
    // busyWritableOpens.
    if (writable && fileSeam.busyWritableOpens > 0) {
        --fileSeam.busyWritableOpens;
        return kNoFile;
    }
    // The flags are create, truncate and writable.
    if (fileSeam.memory) return openMemory(path, false, false, writable);
    return opened(__real_fileOpenExisting(path, writable, share), path);
}

FileHandle __wrap_fileCreate(const char* path, FileShare share) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    // Asked before the file is touched: a refused create leaves an old file with its contents.
    if (!proceed(SeamCall::Create, path ? path : "")) return kNoFile;
    if (fileSeam.memory) return openMemory(path, true, true, true);
    return opened(__real_fileCreate(path, share), path);
}

FileHandle __wrap_fileOpenAlways(const char* path, FileShare share) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!proceed(SeamCall::OpenAlways, path ? path : "")) return kNoFile;
    // Differs from fileCreate only in not truncating.
    if (fileSeam.memory) return openMemory(path, true, false, true);
    return opened(__real_fileOpenAlways(path, share), path);
}

int64_t __wrap_fileRead(FileHandle file, uint64_t offset, void* buffer, size_t count) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!fileSeam.memory) {
        const int64_t n = __real_fileRead(file, offset, buffer, count);
        // A failed read returns a negative number, which must not enter the sum.
        if (n > 0) fileSeam.bytesRead += static_cast<uint64_t>(n);
        return n;
    }
    Bytes bytes = bytesOf(file);
    if (!bytes) return -1;
    // Reading at or past the end is not an error: 0 here, -1 for an unknown handle.
    if (offset >= bytes->size()) return 0;
    // At the end the count falls short: 4 bytes asked at offset 8 of a 10-byte file give 2.
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, bytes->size() - offset));
    std::memcpy(buffer, bytes->data() + offset, n);
    fileSeam.bytesRead += n;
    return static_cast<int64_t>(n);
}

int64_t __wrap_fileWrite(FileHandle file, uint64_t offset, const void* buffer, size_t count) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    bool tear = false;
    if (!proceed(SeamCall::Write, pathOf(file), &tear)) {
        // Without a tear nothing is written; a write of one byte has no part to leave behind.
        if (!tear || count < 2) return -1;
        // The kill came in the middle of this write: part of it is there.
        count = static_cast<size_t>(uint64_t{count} * fileSeam.tornPerMille / 1000);
        // At tornPerMille 500 a write of 4096 bytes leaves 2048 in the file. The caller still gets
        // -1, whatever the partial transfer returned.
        if (fileSeam.memory)
            writeMemory(bytesOf(file), offset, buffer, count);
        else
            __real_fileWrite(file, offset, buffer, count);
        return -1;
    }
    if (fileSeam.memory) return writeMemory(bytesOf(file), offset, buffer, count);
    return __real_fileWrite(file, offset, buffer, count);
}

int64_t __wrap_fileSize(FileHandle file) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!fileSeam.memory) return __real_fileSize(file);
    Bytes bytes = bytesOf(file);
    return bytes ? static_cast<int64_t>(bytes->size()) : -1;
}

bool __wrap_fileTruncate(FileHandle file, uint64_t size) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!proceed(SeamCall::Truncate, pathOf(file))) return false;
    if (!fileSeam.memory) return __real_fileTruncate(file, size);
    Bytes bytes = bytesOf(file);
    // Growth past the disk's room fails as a whole, unlike a write, which stores what fits.
    // Shrinking passes even on a full disk.
    if (!bytes || size > kMemoryFileLimit || size > memoryReach(bytes->size())) return false;
    bytes->resize(size);
    return true;
}

bool __wrap_fileFlush(FileHandle file) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!proceed(SeamCall::Flush, pathOf(file))) return false;
    if (fileSeam.memory) return bytesOf(file) != nullptr;
    // Without a real flush the answer still depends on the handle: one missing from the table must
    // at least have a size.
    if (!fileSeam.realFlush) return handles.count(file) != 0 || __real_fileSize(file) >= 0;
    return __real_fileFlush(file);
}

void __wrap_fileClose(FileHandle file) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    auto it = handles.find(file);
    // Read before the entry is erased, which ends the iterator's life. Closing does not go through
    // proceed, so a stopped operation can still close its files.
    const bool memory = it != handles.end() && it->second.bytes;
    if (it != handles.end()) handles.erase(it);
    if (!memory && file != kNoFile && file < nextMemoryHandle) __real_fileClose(file);
}

bool __wrap_fileExists(const char* path) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (fileSeam.memory) return memoryFile(path) != nullptr;
    return __real_fileExists(path);
}

bool __wrap_directoryExists(const char* path) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (fileSeam.memory) return path && fileSeam.memoryFolders.count(path);
    return __real_directoryExists(path);
}

bool __wrap_fileCopy(const char* from, const char* to, bool replace) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!proceed(SeamCall::Copy, to ? to : "")) return false;
    if (!fileSeam.memory) return __real_fileCopy(from, to, replace);
    Bytes source = memoryFile(from);
    if (!source || !to || (!replace && memoryFile(to)) || readOnly(to)) return false;
    // Made beside the target and moved over it: no room, no change.
    Bytes target = memoryFile(to);
    // The old target's bytes are given back first: with room 100, 80 in use, a target of 30 and a
    // source of 40, 80 - 30 + 40 = 90 fits.
    if (memoryInUse() - (target ? target->size() : 0) + source->size() > fileSeam.memoryRoom)
        return false;
    // A new vector, so later writes to either file do not show in the other, and handles open on
    // the old target keep the old bytes.
    fileSeam.memoryFiles[to] = std::make_shared<std::vector<uint8_t>>(*source);
    return true;
}

bool __wrap_fileReplace(const char* from, const char* to) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!proceed(SeamCall::Replace, to ? to : "")) return false;
    if (!fileSeam.memory) return __real_fileReplace(from, to);
    Bytes source = memoryFile(from);
    if (!source || !to || readOnly(to) || fileSeam.memoryFolders.count(to)) return false;
    // Moving a file onto itself must end here, or the erase below would delete it.
    if (std::string(from) == to) return true;
    // The bytes move without a copy: a handle open on the source now writes to the file under its
    // new name.
    fileSeam.memoryFiles[to] = source;
    fileSeam.memoryFiles.erase(from);
    // The read-only mark travels with the file.
    if (fileSeam.memoryReadOnly.erase(from)) fileSeam.memoryReadOnly.insert(to);
    return true;
}

bool __wrap_fileDelete(const char* path) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!proceed(SeamCall::Delete, path ? path : "")) return false;
    if (!fileSeam.memory) return __real_fileDelete(path);
    return path && !readOnly(path) && fileSeam.memoryFiles.erase(path) != 0;
}

bool __wrap_directoryCreate(const char* path) {
    std::lock_guard<std::recursive_mutex> hold(seamLock);
    if (!proceed(SeamCall::MakeDirectory, path ? path : "")) return false;
    if (!fileSeam.memory) return __real_directoryCreate(path);
    // False for a folder that is already there, since insert then adds nothing. The parent folder
    // is not asked for.
    return path && !fileSeam.memoryFiles.count(path) && fileSeam.memoryFolders.insert(path).second;
}
