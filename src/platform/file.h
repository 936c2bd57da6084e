#pragma once
// Files. Paths are Windows paths with backslashes everywhere in the program;
// the POSIX implementation maps backslashes to slashes.
// All transfers are positional: no shared file pointer between callers.
#include <cstddef>
#include <cstdint>

using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

enum class FileShare { None, Read };

// C linkage, so that the native tests' file seam can stand in front of these
// at link time by their plain names (tests/fakes/fake_file_seam.h).
extern "C" {

// Existing file only. Writable opens for reading and writing.
FileHandle fileOpenExisting(const char* path, bool writable, FileShare share);
// Creates or truncates, opened for reading and writing.
FileHandle fileCreate(const char* path, FileShare share);
// Opens an existing file or creates an empty one, reading and writing.
FileHandle fileOpenAlways(const char* path, FileShare share);
// Bytes actually transferred (short at the end of the file); -1 on error.
int64_t fileRead(FileHandle file, uint64_t offset, void* buffer, size_t count);
int64_t fileWrite(FileHandle file, uint64_t offset, const void* buffer, size_t count);
int64_t fileSize(FileHandle file);  // -1 on error
bool fileTruncate(FileHandle file, uint64_t size);
bool fileFlush(FileHandle file);
void fileClose(FileHandle file);

bool fileExists(const char* path);
bool directoryExists(const char* path);
// Copies the bytes (and the last-write time) as CopyFileA would. With replace
// false an existing target is left alone and false is returned. A failed copy
// leaves the target as it was (the copy is made beside it and moved over in one
// step). The source may be open elsewhere for writing, as the alarm database is.
bool fileCopy(const char* from, const char* to, bool replace);
// Atomically puts from in place of to (MoveFileExA with replace and write-through).
bool fileReplace(const char* from, const char* to);
bool fileDelete(const char* path);
// CreateDirectoryA: true when created; an existing directory gives false.
bool directoryCreate(const char* path);
}
