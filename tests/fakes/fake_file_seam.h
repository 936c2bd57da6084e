#pragma once
// The file seam of the native executables. Every call of platform/file.h made
// by the program's code passes through here (the link wraps those symbols, see
// cmake/native.cmake) on its way to the POSIX files, so that a test can:
//  - count the mutating calls of an operation and stop the work at the k-th,
//    as a kill would: from that call on nothing reaches a file (calls fail
//    and change nothing), and the stopping write may transfer part of its
//    bytes first (a write torn by the kill);
//  - read the order of the calls (which file was written, flushed, deleted);
//  - keep every file in memory instead (the fuzzers: no system call per
//    transfer).
// Flushes are recorded but not made unless realFlush is set: no test looks
// at what a power cut would leave, and a flush to disk costs half a
// millisecond here. The benchmarks set it.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

enum class SeamCall {
    Create,
    OpenAlways,
    Write,
    Truncate,
    Flush,
    Copy,
    Replace,
    Delete,
    MakeDirectory
};

struct SeamEvent {
    SeamCall call;
    std::string path;  // the file written, flushed or deleted (for a copy or move: the target)
};

struct FileSeam {
    // Mutating calls (every call above except Flush) counted since reset.
    int calls = 0;
    // The work stops at this mutating call (1-based); 0 never.
    int stopAt = 0;
    // The stopping write transfers this share of its bytes, in 1/1000, first.
    int tornPerMille = 0;
    // Only the call at stopAt fails (a full disk for one write); the work
    // goes on after it.
    bool failOnce = false;
    // This one mutating call (1-based) fails and the work goes on, whatever
    // stopAt says (a move refused because another program holds the file).
    int failAt = 0;
    // The next this many writable opens of an existing file fail, as while
    // another program holds it without sharing writes (a scanner, a backup).
    int busyWritableOpens = 0;
    bool stopped = false;
    // Bytes read through the seam since reset (what a pass over a file costs).
    uint64_t bytesRead = 0;
    bool realFlush = false;
    bool logging = false;
    std::vector<SeamEvent> log;

    bool memory = false;
    std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> memoryFiles;
    // Memory mode, as Windows has them: folders (by the name given, with or
    // without the trailing backslash), files with the read-only attribute
    // (no writable open, no delete, not replaced), and a disk of limited room
    // for all files together (a write that passes it stores what fits and
    // reports the short count, as on a full disk).
    std::set<std::string> memoryFolders;
    std::set<std::string> memoryReadOnly;
    uint64_t memoryRoom = UINT64_MAX;
};

extern FileSeam fileSeam;

// Counting, stops and the log start again; the mode and the memory files stay.
void resetFileSeam();
// Memory mode's files, folders, read-only names and room back to none.
void clearMemoryFiles();
// Handles open through the seam (a test's check that nothing leaks).
size_t openSeamHandles();
// Every handle still open through the seam is closed (a stopped operation
// may leave its files open, as a killed process would until it is gone).
void closeSeamHandles();
