// Any bytes as a record file, then a sequence of engine operations over it.
// Input: a 16-bit little-endian length L, L bytes of file, then the
// operation stream (opcodes and their arguments). Besides what the
// sanitizers catch, it checks that transfers stay inside valueSlot/textSlot
// (searchText, next to textSlot, must not change) and that navigation and
// compaction results are consistent with the status words.
//
// The files live in memory (the test doubles' file seam), so an input costs
// no system calls; the engine's journal lives there too.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_file_seam.h"
#include "platform/file.h"
#include "storage/record_file.h"

namespace {

// Serves both as the key in fileSeam.memoryFiles and as the path given to openFile and createFile,
// so all of them must keep using this one constant.
const std::string programFile = "C:\\fuzz\\db.dat";

// Hands out the operation stream piece by piece. Reading past the end yields zeros instead of
// failing, so an operation that starts on the last byte still gets all its arguments; run() looks
// at empty() only between steps.
struct Stream {
    const uint8_t* data;
    size_t size, at = 0;
    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t dword() { return word() | uint32_t{word()} << 16; }
    // Mostly plausible slot numbers, sometimes anything.
    int32_t slot() {
        // The first two cases stay close to the real range: with capacity 10 the remainder is 0 to
        // 12 and the slot -1 to 11, so one number below and two above the valid 0 to 9 turn up as
        // well. Adding 3 also keeps the divisor above zero for a file without slots. The other
        // cases give any signed 16-bit or 32-bit number.
        switch (byte() % 4) {
            case 0:
                return static_cast<int32_t>(byte() % (recordFile.capacity + 3)) - 1;
            case 1:
                return static_cast<int32_t>(word() % (recordFile.capacity + 3)) - 1;
            case 2:
                return static_cast<int16_t>(word());
            default:
                return static_cast<int32_t>(dword());
        }
    }
    // Fields count from 1, so the common case, 0 to fieldCount + 1, includes the invalid number on
    // either side.
    uint32_t field() {
        switch (byte() % 4) {
            case 0:
            case 1:
                return byte() % (recordFile.fieldCount + 2);
            case 2:
                return word();
            default:
                return dword();
        }
    }
};

// Ends the process on a broken rule, which libFuzzer reports as a crash together with the input
// that caused it.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "record_file_fuzz: %s\n", what);
        abort();
    }
}

bool isInUse(int32_t slot) { return getStatus(slot) == StatusInUse; }

void fillText(Stream& in) {
    uint8_t mode = in.byte();
    if (mode % 3 == 0) {
        // One letter over the whole buffer, with no zero at the end: mode 27 gives 27 % 26 = 1,
        // hence all 'B'.
        std::memset(recordFile.textSlot, 'A' + mode % 26,
                    sizeof recordFile.textSlot);  // unterminated
    } else {
        // The cap leaves room for the terminator at index n. The bytes may themselves be zero, so
        // the text can end before n.
        size_t n = std::min<size_t>(in.byte(), sizeof recordFile.textSlot - 1);
        for (size_t i = 0; i < n; ++i) recordFile.textSlot[i] = static_cast<char>(in.byte());
        recordFile.textSlot[n] = 0;
    }
}

void fillSearch(Stream& in) {
    size_t n = in.byte() % 6;
    // Setting the lowest bit rules out a zero byte, so the search text is exactly n characters
    // long, 0 to 5.
    for (size_t i = 0; i < n; ++i) recordFile.searchText[i] = static_cast<char>(in.byte() | 1);
    recordFile.searchText[n] = 0;
}

// Performs up to 48 operations on the open file and checks what they return. writable must follow
// the mode the file is open in, because the compaction check depends on it.
void run(Stream& in, bool writable) {
    // Scans of a file with many fields and slots are slow, not wrong: keep runs short.
    const bool searchable = recordFile.fieldCount <= 64;
    for (int step = 0; step < 48 && !in.empty(); ++step) {
        // Taken before the operation, which may itself change recordFile.capacity.
        const uint32_t capacity = recordFile.capacity;
        switch (in.byte() % 30) {
            case 0: {
                int32_t s = allocateRecord();
                // Compared with the capacity after the call, so that a slot in space added by the
                // call itself is accepted.
                check(s == -1 || (s >= 0 && static_cast<uint32_t>(s) < recordFile.capacity),
                      "allocateRecord range");
                break;
            }
            case 1:
                balanceLoad();
                break;
            case 2:
                growFile();
                break;
            case 3: {
                int ok = compactFile();
                // Checked only after a reported success on a writable file, and only up to 4000
                // slots because each one costs a getStatus call. A status of 10 or more counts as
                // occupied: 10, 10, 5, 5 passes, while 10, 5, 10 aborts at the third slot.
                if (ok && writable && capacity <= 4000) {
                    bool seenFree = false;
                    for (uint32_t s = 0; s < capacity; ++s) {
                        bool occupied = getStatus(static_cast<int32_t>(s)) >= 10;
                        check(!(occupied && seenFree), "occupied slot after a free one");
                        seenFree |= !occupied;
                    }
                }
                break;
            }
            case 4:
                shrinkFile();
                break;
            case 5: {
                int32_t s = in.slot();
                setStatus(s, in.word());
                break;
            }
            case 6:
                getStatus(in.slot());
                break;
            case 7:
                deleteRecord(in.slot());
                break;
            case 8: {
                // The first slot is read in its own statement because C++ leaves the order of
                // evaluation of a call's arguments open; the stream would otherwise have no fixed
                // meaning here.
                int32_t a = in.slot();
                copyRecord(a, in.slot());
                break;
            }
            case 9: {
                std::memset(recordFile.searchText, 'S', sizeof recordFile.searchText);
                // Filled without any zero, so a terminator found afterwards was put there by
                // readField and is not left over from an earlier step.
                std::memset(recordFile.textSlot, 'T', sizeof recordFile.textSlot);
                int32_t s = in.slot();
                int type = readField(s, in.field());
                for (char c : recordFile.searchText) check(c == 'S', "read went past textSlot");
                if (type >= 10)
                    check(memchr(recordFile.textSlot, 0, sizeof recordFile.textSlot) != nullptr,
                          "textSlot left unterminated");
                break;
            }
            case 10: {
                // fillText may leave textSlot without a terminator; the pattern in the
                // neighbouring buffer shows whether the write ran over into it.
                std::memset(recordFile.searchText, 'S', sizeof recordFile.searchText);
                setSlotValue(in.dword());
                fillText(in);
                int32_t s = in.slot();
                writeField(s, in.field());
                for (char c : recordFile.searchText) check(c == 'S', "write touched searchText");
                break;
            }
            case 11: {
                int32_t n = countRecords();
                check(n >= 0 && static_cast<uint32_t>(n) <= capacity, "countRecords range");
                break;
            }
            case 12: {
                uint16_t status = in.word() % 24;
                int32_t s = findStatus(status, in.slot());
                // The cast also rejects negative results other than -1, since they become huge
                // unsigned numbers.
                check(s == -1 || (static_cast<uint32_t>(s) < capacity && getStatus(s) == status),
                      "findStatus");
                break;
            }
            case 13: {
                int32_t s = firstRecord();
                check(s == -1 || isInUse(s), "firstRecord");
                break;
            }
            case 14: {
                int32_t r = in.slot(), s = nextRecord(r);
                // Getting r back means there is no later record. r itself may be deleted or out of
                // range, so its status is not checked in that case.
                check(s == r || (s > r && static_cast<uint32_t>(s) < capacity && isInUse(s)),
                      "nextRecord");
                break;
            }
            case 15: {
                int32_t r = in.slot(), s = previousRecord(r);
                check(s == r || (s >= 0 && s < r && isInUse(s)), "previousRecord");
                break;
            }
            case 16: {
                int32_t r = in.slot(), n = ordinalOf(r);
                // The two functions must undo each other: a slot that has an ordinal is found
                // again through it. The next case checks the opposite direction.
                check(n == -1 || recordAt(n) == r, "ordinalOf / recordAt");
                break;
            }
            case 17: {
                int32_t n = static_cast<int32_t>(in.word() % (capacity + 2)) - 1, s = recordAt(n);
                check(s == -1 || ordinalOf(s) == n, "recordAt / ordinalOf");
                break;
            }
            case 18:
                if (searchable) {
                    fillSearch(in);
                    int32_t s = searchForward(in.slot());
                    // recordMatches gives back the slot on a match, so it confirms the hit against
                    // the same searchText, which is still in place.
                    check(s == -1 || (isInUse(s) && recordMatches(s) == s), "searchForward");
                }
                break;
            case 19:
                if (searchable) {
                    fillSearch(in);
                    int32_t s = searchBackward(in.slot());
                    check(s == -1 || (isInUse(s) && recordMatches(s) == s), "searchBackward");
                }
                break;
            case 20:
                if (searchable) {
                    fillSearch(in);
                    int32_t r = in.slot(), s = recordMatches(r);
                    check(s == -1 || s == r, "recordMatches");
                }
                break;
            case 21:
                sortByField(in.field());
                break;
            case 22: {
                uint32_t f = in.field();
                setFieldType(f, in.word() % 20);
                break;
            }
            case 23:
                finishLayout();
                break;
            case 24:
                setHeaderWord(in.word());
                break;
            case 25: {
                uint16_t types[32];
                for (uint16_t& t : types) t = in.byte() % 16;
                // fieldCount comes from the file and can exceed the 32 entries of types, so the
                // count passed is capped.
                layoutIsPlausible(recordFile.fieldCount <= 32 ? recordFile.fieldCount : 32, types);
                break;
            }
            case 26:
                compactionHold = in.byte() % 2;
                break;
            case 27: {
                // The typed read into a small buffer between guards.
                char buffer[24];
                std::memset(buffer, 'G', sizeof buffer);
                // 0 to 16 bytes starting at buffer + 4. Even at 16 the text ends at index 19 and
                // leaves four guard bytes behind it; at 0 nothing may be written, so no terminator
                // is expected.
                const size_t size = in.byte() % 17;
                int32_t s = in.slot();
                readNumber(s, in.field());
                check(readText(s, in.field(), buffer + 4, size) == buffer + 4, "readText result");
                if (size > 0)
                    check(memchr(buffer + 4, 0, size) != nullptr, "readText unterminated");
                for (size_t i = 0; i < 4; ++i) check(buffer[i] == 'G', "readText before buffer");
                for (size_t i = 4 + size; i < sizeof buffer; ++i)
                    check(buffer[i] == 'G', "readText past buffer");
                break;
            }
            case 28: {
                char text[300];
                // A single byte gives at most 255, so the terminator always fits in text.
                const size_t n = in.byte() % sizeof text;
                for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(in.byte() | 1);
                text[n] = 0;
                std::memset(recordFile.searchText, 'S', sizeof recordFile.searchText);
                int32_t s = in.slot();
                writeNumber(s, in.field(), in.dword());
                writeText(s, in.field(), text);
                for (char c : recordFile.searchText)
                    check(c == 'S', "typed write touched searchText");
                break;
            }
            default: {
                // Reopens the file in a newly chosen mode and updates writable to match, so that
                // later compaction checks go by the new mode.
                writable = in.byte() % 2;
                openFile(recordFile.file, programFile.c_str(), writable);
                break;
            }
        }
        // A reopen can leave no file open, and the remaining operations are meant for an open one.
        if (recordFile.file == kNoFile) return;
    }
}

}  // namespace

// libFuzzer calls this once before the first input, so the memory files are in force before
// anything is opened.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Hostile layouts put slots far out; the memory files refuse writes past
    // 32 MiB instead of filling the memory.
    fileSeam.memory = true;
    return 0;
}

// Runs one input: its file part is opened as a database, or a new one is created if that is
// refused, and the rest drives run(). The engine and file seam state is global and outlives the
// call, so it is reset here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The stated length is capped by what is there. With size 10 and a length of 256, all 8
    // remaining bytes become the file and the stream is empty; with a length of 3, 5 bytes are
    // left for the stream.
    size_t length = std::min<size_t>(size - 2, data[0] | data[1] << 8);
    // Only the database: a journal of the last input is not this one's.
    fileSeam.memoryFiles.clear();
    // The vector is a copy, so the engine can change the file while the input stays untouched, as
    // libFuzzer requires.
    fileSeam.memoryFiles[programFile] =
        std::make_shared<std::vector<uint8_t>>(data + 2, data + 2 + length);
    Stream in{data + 2 + length, size - 2 - length};

    bool writable = in.byte() % 4 != 0;
    // Open notification dialogs count whatever file they came from.
    compactionHold = 1;
    if (openFile(kNoFile, programFile.c_str(), writable) != kNoFile) {
        check(compactionHold.load() == 1, "openFile leaves compactionHold alone");
        // Cleared only on this path; a file created below starts its run with the hold still at 1.
        compactionHold = 0;
        run(in, writable);
    } else if (!in.empty()) {
        // Not a record file: build one from the stream instead.
        uint32_t fields = in.byte() % 40;
        if (createFile(kNoFile, programFile.c_str(), fields) != kNoFile) {
            for (uint32_t i = 1; i <= fields; ++i) setFieldType(i, in.byte() % 18);
            finishLayout();
            run(in, true);
        }
    }
    // Closes whatever handle is current, since run() may have reopened the file, so that the next
    // input can start from kNoFile.
    closeFile(recordFile.file);
    return 0;
}
