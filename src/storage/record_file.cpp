// The record file engine. Every operation goes to the file; the layout is the
// only state kept between calls. Scans, compaction and sorting read the
// record area in chunks instead of a few bytes per call.
#include "storage/record_file.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/locale.h"
#include "storage/held_slot.h"
#include "util/text.h"

RecordFileState recordFile;
std::atomic<int> compactionHold{0};

namespace {

std::atomic<uint64_t> statusGeneration{1};
void noteStatusesMayChange() { statusGeneration.fetch_add(1, std::memory_order_relaxed); }

constexpr uint32_t kStatusFreeMax = 9;  // compaction and sort: 9 or less is free, more occupied
constexpr uint32_t kGrowthSlots = 10;
constexpr uint32_t kMaxCapacity = 65535;
constexpr size_t kChunkBytes = size_t{1} << 20;
constexpr size_t kTextMax = sizeof(recordFile.textSlot) - 1;  // characters a read can carry
// Beyond this a sort run is not held in memory but permuted slot by slot.
constexpr uint64_t kSortInMemoryBytes = uint64_t{64} << 20;
// What the journal holds for a record a compaction moves: an entry naming
// its target and checksum (record_journal.cpp), not its bytes.
constexpr uint64_t kMovedRecordJournalBytes = 40;

// How long settleBeside waits to open the database again: 2 s in all.
constexpr int kReopenTries = 40;
constexpr uint32_t kReopenWaitMs = 50;

const uint8_t kZeros[65536] = {};

bool isOpen() { return recordFile.file != kNoFile; }

uint16_t getWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void putWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Reads count bytes at offset into a cleared buffer: missing bytes read as 0.
void readCleared(FileHandle file, uint64_t offset, void* buffer, size_t count) {
    int64_t n = fileRead(file, offset, buffer, count);
    size_t got = n > 0 ? static_cast<size_t>(n) : 0;
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
}

void readCleared(uint64_t offset, void* buffer, size_t count) {
    readCleared(recordFile.file, offset, buffer, count);
}

// Where the file ends (0 when unknown): slots past it read as zeros.
uint64_t fileEnd() {
    int64_t size = fileSize(recordFile.file);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

uint16_t readWord(uint64_t offset) {
    uint8_t b[2];
    readCleared(offset, b, 2);
    return getWord(b);
}

uint64_t slotOffset(uint32_t slot) {
    return recordFile.recordAreaOffset + uint64_t{slot} * recordFile.recordSize;
}

// Changes of a file opened for writing are journaled while a change is open,
// unless the change is being written beside the database (rewriteBeside).
bool journaling() {
    return isOpen() && recordFile.changeDepth > 0 && !recordFile.journal.path.empty() &&
           recordFile.database == kNoFile;
}

// A change has written something that its commit must settle.
bool changePending() {
    return recordFile.journal.file != kNoFile || recordFile.database != kNoFile;
}

std::string buildingPath() { return recordFile.path + kBuildingSuffix; }

// [begin, end) of one file into another at the same offsets, a chunk at a time.
bool copyBytes(FileHandle from, FileHandle to, uint64_t begin, uint64_t end, uint8_t* buffer) {
    for (uint64_t at = begin; at < end;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, end - at));
        if (fileRead(from, at, buffer, n) != static_cast<int64_t>(n) ||
            fileWrite(to, at, buffer, n) != static_cast<int64_t>(n))
            return false;
        at += n;
    }
    return true;
}

// A chunk buffer of kChunkBytes, given back when done and taken again by
// the next one: fresh memory costs about as much to touch the first time as
// the file to read, and a sort takes a chunk to scan, one to read and one
// for the new file, a compaction three. Up to four are kept for the
// process, whichever thread works on the file. Empty when memory is short
// (or when asked for none).
class Chunk {
  public:
    explicit Chunk(bool wanted = true) {
        if (!wanted) return;
        {
            Kept& kept = keptChunks();
            std::lock_guard<std::mutex> hold(kept.lock);
            if (!kept.chunks.empty()) {
                bytes_ = std::move(kept.chunks.back());
                kept.chunks.pop_back();
                return;
            }
        }
        bytes_.reset(new (std::nothrow) uint8_t[kChunkBytes]);
    }
    ~Chunk() {
        if (!bytes_) return;
        Kept& kept = keptChunks();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.chunks.size() < kKeptChunks) kept.chunks.push_back(std::move(bytes_));
    }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    uint8_t* get() const { return bytes_.get(); }
    explicit operator bool() const { return bytes_ != nullptr; }

  private:
    static constexpr size_t kKeptChunks = 4;
    struct Kept {
        std::mutex lock;
        std::vector<std::unique_ptr<uint8_t[]>> chunks;
    };
    // Never destroyed, so a chunk may be given back at any point of the
    // process; room for all from the start, so giving one back never
    // allocates.
    static Kept& keptChunks() {
        static Kept* const kept = [] {
            Kept* made = new Kept;
            made->chunks.reserve(kKeptChunks);
            return made;
        }();
        return *kept;
    }
    std::unique_ptr<uint8_t[]> bytes_;
};

// A change that rewrites most of the file costs less written beside it. In
// place, every byte it overwrites goes to the journal first and both files
// are flushed: those bytes are written twice and flushed twice. Beside, the
// whole new file "<database> New" is written once, flushed once and moved
// over the database at the commit (settleBeside). Taken when the file is no
// larger than what the change would write in place plus what it would keep
// in the journal, and only as the change's first write, while the database
// still holds the old state (nothing kept yet). The bytes outside
// [holeBegin, holeEnd) are copied now; the caller writes all of the hole
// before anything reads it there, taking the old bytes it needs from the
// database (the file until this returns). False: the change goes on in place.
bool rewriteBeside(uint64_t writes, uint64_t kept, uint64_t holeBegin, uint64_t holeEnd) {
    if (!journaling() || recordFile.journal.file != kNoFile) return false;
    const uint64_t size = fileEnd();
    if (size == 0 || size > writes + kept) return false;
    const std::string path = buildingPath();
    const FileHandle building = fileCreate(path.c_str(), FileShare::None);
    if (building == kNoFile) return false;
    holeEnd = std::min(holeEnd, size);
    holeBegin = std::min(holeBegin, holeEnd);
    Chunk buffer;
    if (!buffer || !copyBytes(recordFile.file, building, 0, holeBegin, buffer.get()) ||
        !copyBytes(recordFile.file, building, holeEnd, size, buffer.get())) {
        fileClose(building);
        fileDelete(path.c_str());
        return false;
    }
    recordFile.database = recordFile.file;
    recordFile.file = building;
    return true;
}

void noteFailure() {
    if (recordFile.changeDepth > 0) recordFile.changeFailed = true;
}

// What a write at [offset, offset + count) keeps: its whole slots, or the
// whole header, so that the fields of one record written one after another
// are kept once, in one flushed segment.
JournalRange keptRegion(uint64_t offset, uint64_t count) {
    const uint64_t area = recordFile.recordAreaOffset, rs = recordFile.recordSize;
    const uint64_t end = offset + count;
    if (end <= area) return {0, area};
    if (offset >= area && rs >= kStatusWordBytes && rs < kMaxSlotBytes) {
        const uint64_t first = (offset - area) / rs, last = (end - area + rs - 1) / rs;
        return {area + first * rs, (last - first) * rs};
    }
    return {offset, count};
}

// Keeps the original bytes of the ranges before they change (count 0: only
// the original size). False: the journal could not be written, so neither
// may the file be.
bool keep(const JournalRange* ranges, size_t count) {
    if (!journaling()) return true;
    if (journalKeep(recordFile.journal, recordFile.file, ranges, count)) return true;
    noteFailure();
    return false;
}

// After a failed write nothing more of the change reaches the file: the
// commit undoes it, and an undo relies on the writes having stopped there
// (a compaction's moved records are found at their targets only below it).
bool changeStopped() { return recordFile.changeDepth > 0 && recordFile.changeFailed; }

// Whether a write at [offset, offset + count) may change a slot's status or
// the header (the capacity, the layout): only a write that stays inside one
// slot, past its status word, cannot.
bool mayTouchStatuses(uint64_t offset, uint64_t count) {
    const uint64_t area = recordFile.recordAreaOffset, rs = recordFile.recordSize;
    if (offset < area || rs <= kStatusWordBytes || rs >= kMaxSlotBytes) return true;
    const uint64_t inSlot = (offset - area) % rs;
    return inSlot < kStatusWordBytes || inSlot + count > rs;
}

// Every write and every size change of the open file goes through these two.
bool putBytes(uint64_t offset, const void* bytes, size_t count) {
    if (changeStopped()) return false;
    if (mayTouchStatuses(offset, count)) noteStatusesMayChange();
    const JournalRange region = keptRegion(offset, count);
    if (!keep(&region, 1)) return false;
    if (fileWrite(recordFile.file, offset, bytes, count) == static_cast<int64_t>(count))
        return true;
    noteFailure();
    return false;
}

bool setFileSize(uint64_t size) {
    if (changeStopped()) return false;
    noteStatusesMayChange();  // slots past the end read as unused
    const int64_t now = fileSize(recordFile.file);
    const JournalRange cut{
        size, now > 0 && static_cast<uint64_t>(now) > size ? static_cast<uint64_t>(now) - size : 0};
    if (!keep(&cut, cut.length ? 1 : 0)) return false;
    if (fileTruncate(recordFile.file, size)) return true;
    noteFailure();
    return false;
}

bool writeWord(uint64_t offset, uint16_t value) {
    uint8_t b[2];
    putWord(b, value);
    return putBytes(offset, b, 2);
}

// The new file's bytes over the database in place, the whole old file kept
// in the journal first (one segment): settleChange then commits or undoes
// this as any change.
bool copyInPlace(const char* buildingName) {
    const FileHandle building = fileOpenExisting(buildingName, false, FileShare::Read);
    const int64_t size = building == kNoFile ? -1 : fileSize(building);
    const JournalRange whole{0, recordFile.journal.originalSize};
    Chunk buffer;
    const bool ok =
        size >= 0 && buffer && journalKeep(recordFile.journal, recordFile.file, &whole, 1) &&
        copyBytes(building, recordFile.file, 0, static_cast<uint64_t>(size), buffer.get()) &&
        fileTruncate(recordFile.file, static_cast<uint64_t>(size));
    if (building != kNoFile) fileClose(building);
    return ok;
}

void clearLayout();

// Ends a change written beside the database. Kept: the new file, flushed,
// takes the database's name in one step; the database is closed first, as
// Windows moves nothing over a file held open, and the new one opened in
// its place. Where the move fails (another program holds the database
// open), the new bytes are copied in place under the journal instead.
// Undone: the new file is dropped, and the database, never touched, is the
// file again.
bool settleBeside(bool ok) {
    const FileHandle building = recordFile.file;
    recordFile.file = std::exchange(recordFile.database, kNoFile);
    const std::string buildingName = buildingPath();
    ok = ok && fileFlush(building);
    fileClose(building);
    if (!ok) {
        fileDelete(buildingName.c_str());
        recordFile.capacity = recordFile.changeCapacity;
        return false;
    }
    fileClose(recordFile.file);
    const bool moved = fileReplace(buildingName.c_str(), recordFile.path.c_str());
    // A program that looks at new files (a virus scanner, a backup) may hold
    // the file for a moment after the move: wait for it rather than be left
    // without the database for the rest of the run.
    for (int tries = 0; tries < kReopenTries; ++tries) {
        recordFile.file = fileOpenExisting(recordFile.path.c_str(), true, FileShare::Read);
        if (isOpen()) break;
        platformSleep(kReopenWaitMs);
    }
    if (!isOpen()) {
        // Taken by another program in between: nothing can be written now.
        if (!moved) fileDelete(buildingName.c_str());
        clearLayout();
        return false;
    }
    if (moved) return true;
    ok = copyInPlace(buildingName.c_str());
    fileDelete(buildingName.c_str());
    return ok;
}

// The held slots are told of moves as they are made, so that what follows
// in the same change finds its records; the change keeps them too, composed
// from the places before it, in case it is undone.
void reportMoves(std::vector<SlotMove> moves) {
    if (moves.empty()) return;
    // Sorted once for both (a sort's are every record of the run).
    const SlotMoves now(std::move(moves));
    if (recordFile.changeDepth > 0) {
        std::vector<SlotMove>& kept = recordFile.changeMoves;
        std::vector<int32_t> movedBefore;
        movedBefore.reserve(kept.size());
        for (SlotMove& m : kept) {
            movedBefore.push_back(m.to);
            m.to = now.destinationOf(m.to);
        }
        std::sort(movedBefore.begin(), movedBefore.end());
        kept.reserve(kept.size() + now.moves().size());
        for (const SlotMove& m : now.moves())
            if (!std::binary_search(movedBefore.begin(), movedBefore.end(), m.from))
                kept.push_back(m);
        std::erase_if(kept, [](const SlotMove& m) { return m.from == m.to; });
    }
    reportSlotMoves(now);
}

// Ends the change at hand: undone when one of its writes failed, else
// flushed; then its journal goes (or its new file takes the database's
// name), which commits it.
bool settleChange() {
    bool ok = !recordFile.changeFailed;
    // An undo puts old bytes back, and a file made beside takes the
    // database's place (or is copied over it).
    if (!ok || recordFile.database != kNoFile) noteStatusesMayChange();
    if (recordFile.database != kNoFile) ok = settleBeside(ok);
    // Kept for the caller that checks a whole user operation (endUserChange).
    if (!ok) recordFile.writeFailed = true;
    RecordJournal& journal = recordFile.journal;
    // Undone, the file is as before the change: nothing of it was written
    // in place (its new file was dropped, or its first keep failed), or the
    // journal put back what was.
    bool restored = !ok && isOpen() && !journal.path.empty() && journal.file == kNoFile;
    if (journal.file != kNoFile) {
        if (!ok && isOpen() && journalUndo(journal, recordFile.file)) {
            recordFile.capacity = recordFile.changeCapacity;
            restored = true;
        }
        if (!fileFlush(recordFile.file)) ok = false;
        journalClose(journal);
    }
    recordFile.changeFailed = false;
    journal.kept.clear();
    journal.originalSize = fileEnd();
    recordFile.changeCapacity = recordFile.capacity;
    std::vector<SlotMove> moved = std::exchange(recordFile.changeMoves, {});
    if (restored) {
        // The moved records are back in their places.
        for (SlotMove& m : moved) std::swap(m.from, m.to);
        reportSlotMoves(std::move(moved));
    }
    return ok;
}

// Makes [offset, offset + count) zero bytes. The part beyond the end of the
// file is made by extending it, which gives zeros without writing gigabytes
// when a hostile layout asks for huge slots.
bool zeroRange(uint64_t offset, uint64_t count) {
    int64_t size = fileSize(recordFile.file);
    uint64_t end = offset + count;
    uint64_t inside = size > 0 && static_cast<uint64_t>(size) > offset
                          ? std::min<uint64_t>(count, static_cast<uint64_t>(size) - offset)
                          : 0;
    for (uint64_t done = 0; done < inside;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof kZeros, inside - done));
        if (!putBytes(offset + done, kZeros, n)) return false;
        done += n;
    }
    if (size >= 0 && end > static_cast<uint64_t>(size)) {
        if (count - inside <= sizeof kZeros)
            return putBytes(offset + inside, kZeros, static_cast<size_t>(count - inside));
        return setFileSize(end);
    }
    return size >= 0;
}

struct FieldEntry {
    uint16_t type;
    uint16_t offset;  // absolute file offset of the field in slot 0
};

FieldEntry readEntry(uint32_t field) {
    uint8_t b[4];
    readCleared(typeEntryOffset(field), b, kTypeEntryBytes);
    return {getWord(b), getWord(b + 2)};
}

// Bytes a read of this field transfers into valueSlot or textSlot.
uint32_t transferWidth(uint16_t type) {
    uint32_t width = fieldWidth(type);
    return type < 10 ? std::min<uint32_t>(width, 4) : std::min<uint32_t>(width, kTextMax);
}

// Visits the status words of slots [first, end) upwards, or (when !forward)
// from end - 1 down to first, reading them in chunks. Returns the slot at
// which visit returned true, else -1.
// Slots up to this size are read whole in chunks; larger ones status word by
// status word, where reading the rest of the slot would cost more than a call.
constexpr uint64_t kBulkSlotBytes = 8192;

template <typename Visit>
int32_t scanStatuses(uint32_t first, uint32_t end, bool forward, Visit visit) {
    if (first >= end) return -1;
    const uint64_t rs = recordFile.recordSize;
    uint32_t perChunk = rs == 0 || rs > kBulkSlotBytes
                            ? 1
                            : static_cast<uint32_t>(std::max<uint64_t>(1, kChunkBytes / rs));
    perChunk = std::min(perChunk, end - first);
    // Every byte is read or cleared before it is looked at: no zeros first.
    const size_t bufferBytes = (perChunk - 1) * rs + 2;  // at most kChunkBytes
    Chunk buffer;
    if (!buffer) throw std::bad_alloc();
    const uint64_t eof = fileEnd();
    bool zeroed = false;
    uint32_t remaining = end - first;
    while (remaining > 0) {
        uint32_t n = std::min(perChunk, remaining);
        uint32_t low = forward ? end - remaining : first + remaining - n;
        if (slotOffset(low) < eof) {
            readCleared(slotOffset(low), buffer.get(), (n - 1) * rs + 2);
            zeroed = false;
        } else if (!zeroed) {
            std::memset(buffer.get(), 0, bufferBytes);  // past the end: all unused
            zeroed = true;
        }
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t i = forward ? k : n - 1 - k;
            if (visit(low + i, getWord(buffer.get() + i * rs)))
                return static_cast<int32_t>(low + i);
        }
        remaining -= n;
    }
    return -1;
}

bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A field character matches a search character when equal or, for letters,
// when its case-swapped form is equal.
bool sameLetter(unsigned char field, unsigned char search) {
    return field == search || (isAsciiLetter(field) && (field ^ 0x20) == search);
}

bool containsFolded(const char* text, size_t textLength, const char* pattern,
                    size_t patternLength) {
    if (patternLength == 0) return true;
    for (size_t start = 0; start + patternLength <= textLength; ++start) {
        size_t k = 0;
        while (k < patternLength && sameLetter(static_cast<unsigned char>(text[start + k]),
                                               static_cast<unsigned char>(pattern[k])))
            ++k;
        if (k == patternLength) return true;
    }
    return false;
}

// A slot of a layout that a valid file can have: kChunkBytes holds at
// least one.
bool slotsFitBuffers() {
    return recordFile.recordSize >= 2 && recordFile.recordSize < kMaxSlotBytes;
}

// Slot buffers for whole records: nullptr for a layout no valid file has or
// when memory is short.
std::unique_ptr<uint8_t[]> slotBuffer(uint64_t slots) {
    const uint64_t rs = recordFile.recordSize;
    if (!slotsFitBuffers()) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[slots * rs]);
}

// The text a field sorts by, as readField would give it: the text up to its
// terminator, or the decimal text of the signed 32-bit value. From the slot's
// bytes in memory, or (bytes null) from the file. out holds kTextMax + 1.
const char* sortText(uint16_t type, const uint8_t* bytes, uint32_t width, int32_t slot,
                     uint32_t field, char* out) {
    uint32_t v = 0;
    if (!bytes) {
        if (readField(slot, field) >= 10) return recordFile.textSlot;
        v = slotValue();
    } else if (type >= 10) {
        const size_t n = strnlen(reinterpret_cast<const char*>(bytes), width);
        std::memcpy(out, bytes, n);
        out[n] = 0;
        return out;
    } else {
        for (uint32_t i = 0; i < width; ++i) v |= uint32_t{bytes[i]} << (8 * i);
    }
    formatDecimal(static_cast<int32_t>(v), out, 12);
    return out;
}

// Eight key bytes as a number that orders as the bytes do.
uint64_t keyWord(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
}

// The collation keys of a run, made in blocks of records: each block holds
// its records' texts and then their keys end to end in buffers of its own,
// so that blocks are made on several threads at once (a key costs the
// system's collation, the dearest part of reading a run). Keys compare
// byte by byte as std::string compares, eight bytes at a time: keys share
// long beginnings (texts that start alike), and a sort compares n log n
// times.
class SortKeys {
  public:
    // Room for texts and keys of a usual length is taken now, before any
    // helper starts: threads that take memory from one heap at the same time
    // wait for each other (under Wine, long enough to lose what they share).
    explicit SortKeys(uint32_t n) : blocks_((n + kBlock - 1) / kBlock) {
        for (Block& block : blocks_) {
            block.texts.reserve(kBlock * kUsualText);
            block.keys.reserve(kBlock * kUsualKey);
            block.ends.reserve(kBlock);
        }
    }
    uint32_t blockCount() const { return static_cast<uint32_t>(blocks_.size()); }
    static uint32_t blockOf(uint32_t record) { return record >> kShift; }
    static bool lastOfBlock(uint32_t record) { return (record & (kBlock - 1)) == kBlock - 1; }
    // The text of the next record, in record order (the reading thread).
    void addText(uint32_t record, const char* text) {
        std::string& texts = blocks_[blockOf(record)].texts;
        texts.append(text, std::strlen(text) + 1);
    }
    // Block b's keys from its texts; a block made before (on a thread that
    // failed half way) is made again.
    void make(uint32_t b) {
        Block& block = blocks_[b];
        block.keys.clear();
        block.ends.clear();
        for (size_t at = 0; at < block.texts.size();) {
            const char* const text = block.texts.data() + at;
            platformAppendSortKey(text, block.keys);
            block.ends.push_back(static_cast<uint32_t>(block.keys.size()));
            at += std::strlen(text) + 1;
        }
        block.made = true;
    }
    bool made(uint32_t b) const { return blocks_[b].made; }
    bool less(uint32_t a, uint32_t b) const {
        const std::string_view x = key(a), y = key(b);
        const size_t n = std::min(x.size(), y.size());
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const uint64_t u = keyWord(x.data() + i), v = keyWord(y.data() + i);
            if (u != v) return u < v;
        }
        for (; i < n; ++i)
            if (x[i] != y[i])
                return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[i]);
        return x.size() < y.size();
    }

  private:
    static constexpr uint32_t kShift = 9;
    static constexpr uint32_t kBlock = 1u << kShift;
    static constexpr size_t kUsualText = 48, kUsualKey = 112;
    struct Block {
        std::string texts;  // each with its terminator
        std::string keys;
        std::vector<uint32_t> ends;  // where each key ends in keys
        bool made = false;
    };
    std::string_view key(uint32_t record) const {
        const Block& block = blocks_[blockOf(record)];
        const uint32_t i = record & (kBlock - 1);
        const uint32_t begin = i ? block.ends[i - 1] : 0;
        return {block.keys.data() + begin, block.ends[i] - begin};
    }
    std::vector<Block> blocks_;
};

// Threads that make sort keys, started by the first sort that shares its
// keys and kept for the process: under Wine a thread's start and end cost
// about what three of them save on 10,000 keys. Between sorts they wait on
// a condition variable (no CPU at all); never destroyed, so the process
// may end with them waiting. One sort at a time has them: a second one at
// the same moment makes its keys alone.
class KeyHelpers {
  public:
    static constexpr uint32_t kMost = 3;
    static KeyHelpers& shared() {
        static KeyHelpers* const helpers = new KeyHelpers;
        return *helpers;
    }
    // Takes the helpers for keys (started now the first time, as many as
    // can be had up to `wanted`); false when there are none or another sort
    // has them.
    bool take(SortKeys& keys, uint32_t wanted) {
        std::lock_guard<std::mutex> hold(lock_);
        if (keys_) return false;
        while (started_ < std::min(wanted, kMost)) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (...) {
                // No more threads to be had (std::system_error), or no memory
                // for one's start: fewer helpers, the sort goes on.
                break;
            }
            ++started_;
        }
        if (started_ == 0) return false;
        keys_ = &keys;
        published_ = taken_ = working_ = 0;
        return true;
    }
    void publish(uint32_t blocks) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            published_ = blocks;
        }
        ready_.notify_one();
    }
    // Makes what is left with the helpers, waits for the blocks they have
    // in hand and gives them back. A block a helper could not make (short of
    // memory) is left unmade for the caller.
    void finish(uint32_t blocks) {
        std::unique_lock<std::mutex> hold(lock_);
        published_ = blocks;
        ready_.notify_all();
        while (taken_ < published_) {
            const uint32_t b = taken_++;
            hold.unlock();
            makeQuietly(b);
            hold.lock();
        }
        idle_.wait(hold, [&] { return working_ == 0; });
        keys_ = nullptr;
    }

  private:
    KeyHelpers() = default;
    void makeQuietly(uint32_t b) {
        try {
            keys_->make(b);
        } catch (...) {
            // Short of memory: the caller makes it again.
        }
    }
    void serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            ready_.wait(hold, [&] { return keys_ && taken_ < published_; });
            const uint32_t b = taken_++;
            ++working_;
            hold.unlock();
            makeQuietly(b);
            hold.lock();
            if (--working_ == 0) idle_.notify_all();
        }
    }
    std::mutex lock_;
    std::condition_variable ready_, idle_;
    uint32_t started_ = 0;
    SortKeys* keys_ = nullptr;  // the sort that has the helpers, if any
    uint32_t published_ = 0, taken_ = 0, working_ = 0;
};

// Makes the keys of a run's blocks on the helper threads while the calling
// thread reads the run: it hands over each block once its texts are in
// (publish), and when all are (finish) makes what is left itself, with
// them. Without helpers (too few blocks to share, or none to be had) the
// calling thread makes every key at the finish. The helpers are given back
// on every way out, an exception from the reading included.
class KeyMakers {
  public:
    // Helpers only where the run has blocks enough to share.
    static constexpr uint32_t kBlocksPerHelper = 2;
    explicit KeyMakers(SortKeys& keys) : keys_(keys) {
        const uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
        const uint32_t wanted = std::min(cores - 1, keys.blockCount() / kBlocksPerHelper);
        helped_ = wanted > 0 && KeyHelpers::shared().take(keys, wanted);
    }
    ~KeyMakers() {
        // Left by an exception: the helpers finish what they took first,
        // since the keys go with this frame.
        if (helped_) KeyHelpers::shared().finish(0);
    }
    KeyMakers(const KeyMakers&) = delete;
    KeyMakers& operator=(const KeyMakers&) = delete;
    void publish(uint32_t blocks) {
        if (helped_) KeyHelpers::shared().publish(blocks);
    }
    // Every block's keys, once all the texts are in.
    void finish() {
        if (helped_) KeyHelpers::shared().finish(keys_.blockCount());
        helped_ = false;
        for (uint32_t b = 0; b < keys_.blockCount(); ++b)
            if (!keys_.made(b)) keys_.make(b);
    }

  private:
    SortKeys& keys_;
    bool helped_ = false;
};

// The records of a run held in memory without their zero words: a bit per
// eight bytes of the slot says whether they are stored. Alarm slots are
// mostly the zeros behind short texts, and fresh memory costs about as much
// to touch as the file to read: 65,535 alarms are some 11 MB here instead
// of 49. Kept in blocks, so nothing is copied as the run grows.
class PackedRecords {
  public:
    explicit PackedRecords(uint64_t recordSize)
        : rs_(static_cast<size_t>(recordSize)),
          whole_(rs_ / 8),
          words_((rs_ + 7) / 8),
          maskBytes_((words_ + 7) / 8) {}
    void reserve(uint32_t n) { places_.reserve(n); }
    // False when memory is short.
    bool add(const uint8_t* record) {
        if (blocks_.empty() || used_ + maskBytes_ + 8 * words_ > kBlockBytes) {
            blocks_.emplace_back(new (std::nothrow) uint8_t[kBlockBytes]);
            if (!blocks_.back()) return false;
            used_ = 0;
        }
        uint8_t* const mask = blocks_.back().get() + used_;
        uint8_t* out = mask + maskBytes_;
        std::memset(mask, 0, maskBytes_);
        for (size_t w = 0; w < words_; ++w) {
            uint64_t v = 0;
            // Whole words copied as one (the last may be cut short).
            if (w < whole_)
                std::memcpy(&v, record + 8 * w, 8);
            else
                std::memcpy(&v, record + 8 * w, rs_ - 8 * w);
            if (!v) continue;
            mask[w / 8] |= static_cast<uint8_t>(1u << (w % 8));
            std::memcpy(out, &v, 8);
            out += 8;
        }
        places_.push_back(mask);
        used_ = static_cast<size_t>(out - blocks_.back().get());
        return true;
    }
    // The record zeroed, then only its stored words put back: a slot is
    // mostly zeros, and a word-by-word pass cost a third of the writing.
    void copyOut(uint32_t i, uint8_t* record) const {
        const uint8_t* const mask = places_[i];
        const uint8_t* in = mask + maskBytes_;
        std::memset(record, 0, rs_);
        for (size_t m = 0; m < maskBytes_; ++m) {
            for (unsigned bits = mask[m]; bits; bits &= bits - 1) {
                const size_t w = 8 * m + static_cast<size_t>(std::countr_zero(bits));
                std::memcpy(record + 8 * w, in, w < whole_ ? 8 : rs_ - 8 * w);
                in += 8;
            }
        }
    }

  private:
    static constexpr size_t kBlockBytes = size_t{1} << 20;  // more than any packed slot
    size_t rs_, whole_, words_, maskBytes_;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    size_t used_ = 0;
    std::vector<const uint8_t*> places_;
};

// Tells the held slots where sortRun's records went: slot first + i now
// holds what was in first + order[i].
void reportOrder(const std::vector<uint32_t>& order, uint32_t first) {
    std::vector<SlotMove> moves;
    moves.reserve(order.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        if (order[i] != i)
            moves.push_back(
                {static_cast<int32_t>(first + order[i]), static_cast<int32_t>(first + i)});
    reportMoves(std::move(moves));
}

// Sorts the occupied run [first, first + n) stably by field: the order the
// exchange-adjacent-greater-pairs sort gives, which only exchanges when the
// lower key compares greater. With toFirstFree, n is where the slots end and
// the run is the occupied slots from first up to the first free one, read
// with their statuses instead of after a scan of them; every slot after it
// must be free: false, with nothing done, when one is not (the file needs
// its compaction first). Slots must fit the chunk buffers then.
bool sortRun(uint32_t first, uint32_t n, uint32_t field, bool toFirstFree = false) {
    const uint64_t rs = recordFile.recordSize;
    const FieldEntry entry = readEntry(field);
    const uint32_t width = transferWidth(entry.type);
    const int64_t inSlot = int64_t{entry.offset} - recordFile.recordAreaOffset;
    const bool keyInsideSlot = inSlot >= 0 && static_cast<uint64_t>(inSlot) + width <= rs;

    // The run is read a chunk at a time and, unless it is too large, held
    // packed; else it is permuted in the file slot by slot below.
    const uint32_t perChunk = static_cast<uint32_t>(std::max<uint64_t>(1, kChunkBytes / rs));
    Chunk chunk(slotsFitBuffers());
    if (toFirstFree && !chunk) return false;  // no statuses to be read with the run
    PackedRecords run(rs);
    // Where the run's end is still to be found, it is packed until it
    // proves too large.
    bool packed = chunk && (toFirstFree || uint64_t{n} * rs <= kSortInMemoryBytes);
    if (packed) run.reserve(static_cast<uint32_t>(std::min<uint64_t>(n, kSortInMemoryBytes / rs)));

    // One collation key per record, compared byte by byte: the system's
    // collation runs n times instead of in each of the n log n comparisons.
    // The keys are made on helper threads while this one reads on.
    SortKeys keys(n);
    {
        KeyMakers makers(keys);
        char text[kTextMax + 1];
        uint32_t end = n;  // where the run ends
        for (uint32_t i = 0; i < n;) {
            const uint32_t m = std::min(perChunk, n - i);
            if (chunk) readCleared(slotOffset(first + i), chunk.get(), m * rs);
            for (uint32_t k = 0; k < m; ++k) {
                const uint8_t* slot = chunk ? chunk.get() + k * rs : nullptr;
                const uint32_t record = i + k;
                if (toFirstFree) {
                    if (getWord(slot) <= kStatusFreeMax) {
                        end = std::min(end, record);
                        continue;
                    }
                    if (end < n) return false;  // occupied after a free slot
                }
                keys.addText(record,
                             sortText(entry.type, slot && keyInsideSlot ? slot + inSlot : nullptr,
                                      width, static_cast<int32_t>(first + record), field, text));
                if (SortKeys::lastOfBlock(record)) makers.publish(SortKeys::blockOf(record) + 1);
                if (packed)
                    packed = (uint64_t{record} + 1) * rs <= kSortInMemoryBytes && run.add(slot);
            }
            i += m;
        }
        n = end;
        makers.finish();
    }
    if (n < 2) return true;

    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t x, uint32_t y) { return keys.less(x, y); });

    if (packed) {
        // Write back in chunks, only the slots from the first to the last
        // that change.
        uint32_t from = 0, to = n;
        while (from < n && order[from] == from) ++from;
        if (from == n) return true;
        while (order[to - 1] == to - 1) --to;
        const JournalRange moving{slotOffset(first + from), uint64_t{to - from} * rs};
        // In place the journal keeps what the sort overwrites.
        if (!rewriteBeside(moving.length, moving.length, moving.offset,
                           moving.offset + moving.length) &&
            !keep(&moving, 1))
            return true;
        for (uint32_t i = from; i < to;) {
            uint32_t m = std::min(perChunk, to - i);
            for (uint32_t k = 0; k < m; ++k) run.copyOut(order[i + k], chunk.get() + k * rs);
            if (!putBytes(slotOffset(first + i), chunk.get(), m * rs)) return true;
            i += m;
        }
        reportOrder(order, first);
        return true;
    }

    // Too large for memory: follow the permutation's cycles with two slots.
    std::unique_ptr<uint8_t[]> held = slotBuffer(1), moving = slotBuffer(1);
    if (!held || !moving) return true;
    const JournalRange whole{slotOffset(first), uint64_t{n} * rs};
    if (!keep(&whole, 1)) return true;
    std::vector<bool> placed(n, false);
    for (uint32_t start = 0; start < n; ++start) {
        if (placed[start] || order[start] == start) continue;
        readCleared(slotOffset(first + start), held.get(), rs);
        uint32_t j = start;
        while (true) {
            placed[j] = true;
            uint32_t source = order[j];
            if (source == start) {
                putBytes(slotOffset(first + j), held.get(), rs);
                break;
            }
            readCleared(slotOffset(first + source), moving.get(), rs);
            if (!putBytes(slotOffset(first + j), moving.get(), rs)) return true;
            j = source;
        }
    }
    reportOrder(order, first);
    return true;
}

void clearLayout() {
    noteStatusesMayChange();  // whatever is opened next is another file
    recordFile.journal.path.clear();
    recordFile.path.clear();
    recordFile.file = kNoFile;
    recordFile.fieldCount = 0;
    recordFile.capacity = 0;
    recordFile.recordAreaOffset = 0;
    recordFile.recordSize = 0;
}

}  // namespace

uint64_t recordStatusGeneration() { return statusGeneration.load(std::memory_order_relaxed); }

uint32_t fieldWidth(uint16_t typeCode) {
    switch (typeCode) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 4;
        case 3:
            return 8;
        case 4:
            return 16;
        case 10:
            return 4;
        case 11:
            return 16;
        case 12:
            return 64;
        case 13:
            return 300;
        case 14:
            return 1000;
        case 15:
            return 5000;
        default:
            return 64;
    }
}

uint32_t slotValue() {
    const uint8_t* v = recordFile.valueSlot;
    return uint32_t{v[0]} | uint32_t{v[1]} << 8 | uint32_t{v[2]} << 16 | uint32_t{v[3]} << 24;
}

void setSlotValue(uint32_t value) {
    for (int i = 0; i < 4; ++i) recordFile.valueSlot[i] = static_cast<uint8_t>(value >> (8 * i));
}

void beginChange() {
    if (recordFile.changeDepth++ > 0) return;
    recordFile.changeFailed = false;
    recordFile.changeMoves.clear();
    recordFile.journal.kept.clear();
    recordFile.journal.originalSize = isOpen() ? fileEnd() : 0;
    recordFile.changeCapacity = recordFile.capacity;
}

bool commitChange() {
    if (recordFile.changeDepth == 0) return true;
    if (--recordFile.changeDepth > 0) return !recordFile.changeFailed;
    return settleChange();
}

FileHandle openFile(FileHandle previous, const char* path, bool writable) {
    // A change in progress on the file being left ends with it (and may
    // leave it under another handle).
    const bool leavingOpenFile = previous != kNoFile && previous == recordFile.file;
    if (changePending()) settleChange();
    if (leavingOpenFile) previous = recordFile.file;
    if (previous != kNoFile) fileClose(previous);
    // compactionHold is left alone: it counts the dialogs open now, whatever
    // file they came from.
    clearLayout();
    FileHandle file = fileOpenExisting(path, writable, FileShare::Read);
    if (file == kNoFile) return kNoFile;
    std::string journalPath = std::string(path) + kJournalSuffix;
    if (writable && replayJournal(file, journalPath.c_str()) == JournalReplay::Failed) {
        // The interrupted change could not be undone: nothing may write here.
        fileClose(file);
        return kNoFile;
    }
    char magic[kMagicCheckBytes] = {};
    if (fileRead(file, 0, magic, kMagicCheckBytes) != kMagicCheckBytes ||
        std::memcmp(magic, kRecordFileMagic, kMagicCheckBytes) != 0) {
        fileClose(file);
        return kNoFile;
    }
    recordFile.file = file;
    recordFile.fieldCount = readWord(kFieldCountOffset);
    recordFile.capacity = readWord(kCapacityOffset);
    std::vector<uint8_t> table(kTypeEntryBytes * size_t{recordFile.fieldCount});
    if (!table.empty()) readCleared(kTypeTableOffset, table.data(), table.size());
    uint32_t size = kStatusWordBytes;
    for (uint32_t f = 0; f < recordFile.fieldCount; ++f)
        size += fieldWidth(getWord(&table[kTypeEntryBytes * f]));
    recordFile.recordSize = size;
    recordFile.recordAreaOffset = recordAreaOffsetFor(recordFile.fieldCount);
    if (writable) {
        recordFile.journal.path = std::move(journalPath);
        recordFile.path = path;
        // What a stop left of a new file being made beside this one.
        const std::string building = buildingPath();
        if (fileExists(building.c_str())) fileDelete(building.c_str());
    }
    recordFile.journal.originalSize = fileEnd();
    recordFile.changeCapacity = recordFile.capacity;
    noteStatusesMayChange();
    return file;
}

FileHandle createFile(FileHandle, const char* path, uint32_t fieldCount) {
    if (changePending()) settleChange();
    clearLayout();
    if (fieldCount > 0xFFFF) return kNoFile;
    FileHandle file = fileCreate(path, FileShare::None);
    if (file == kNoFile) return kNoFile;
    // The header, then zero bytes from the type table on.
    uint8_t header[kTypeTableOffset + kCreationPaddingBytes] = {};
    std::memcpy(header, kRecordFileMagic, sizeof kRecordFileMagic - 1);
    putWord(header + kHeaderWordOffset, 1);
    putWord(header + kCreationWord1Offset, 1);
    putWord(header + kCreationWord2Offset, 2);
    putWord(header + kFieldCountOffset, static_cast<uint16_t>(fieldCount));
    putWord(header + kCapacityOffset, kInitialCapacity);
    putWord(header + kInitialCapacityWordOffset, kInitialCapacity);
    fileWrite(file, 0, header, sizeof header);
    recordFile.file = file;
    recordFile.fieldCount = fieldCount;
    recordFile.capacity = kInitialCapacity;
    recordFile.recordAreaOffset = recordAreaOffsetFor(fieldCount);
    recordFile.recordSize = kStatusWordBytes;  // finishLayout adds the fields
    return file;
}

int setFieldType(uint32_t field, uint16_t typeCode) {
    if (!isOpen() || field == 0) return 0;
    RecordChange change;
    uint8_t entry[kTypeEntryBytes] = {};
    putWord(entry, typeCode);
    putBytes(typeEntryOffset(field), entry, kTypeEntryBytes);
    return 1;
}

int finishLayout() {
    if (!isOpen()) return 0;
    RecordChange change;
    std::vector<uint8_t> table(kTypeEntryBytes * size_t{recordFile.fieldCount});
    uint32_t offset = recordFile.recordAreaOffset + kStatusWordBytes;
    bool fits = true;
    if (!table.empty()) readCleared(kTypeTableOffset, table.data(), table.size());
    for (uint32_t f = 0; f < recordFile.fieldCount; ++f) {
        if (offset > 0xFFFF) fits = false;
        putWord(&table[kTypeEntryBytes * f + kTypeEntryOffsetWord], static_cast<uint16_t>(offset));
        offset += fieldWidth(getWord(&table[kTypeEntryBytes * f]));
    }
    if (!table.empty()) putBytes(kTypeTableOffset, table.data(), table.size());
    recordFile.recordSize = offset - recordFile.recordAreaOffset;
    // Ten empty slots, in whole 4-byte words.
    zeroRange(recordFile.recordAreaOffset,
              (uint64_t{kGrowthSlots} * recordFile.recordSize) & ~uint64_t{3});
    return fits ? 1 : 0;
}

int setHeaderWord(uint16_t value) {
    if (!isOpen()) return 0;
    RecordChange change;
    writeWord(kHeaderWordOffset, value);
    return 1;
}

void closeFile(FileHandle file) {
    if (file == kNoFile) return;
    if (file != recordFile.file) {
        fileClose(file);
        return;
    }
    // Settling may leave the file under another handle.
    if (changePending()) settleChange();
    fileClose(recordFile.file);
    clearLayout();
}

int32_t allocateRecord() {
    if (!isOpen()) return -1;
    RecordChange change;
    balanceLoad();
    int32_t slot = scanStatuses(0, recordFile.capacity, true, [](uint32_t, uint16_t s) {
        return s == StatusUnused || s == StatusDeleted;
    });
    // After a failed write (the compaction's, a full disk) the file is half
    // moved until the change is undone: a slot free there may hold a record
    // again then, and no slot is given anyway.
    if (slot >= 0 && !changeStopped()) {
        reportSlotFreed(slot);  // whatever held it named an older record
        // A slot whose status could not be written is not the caller's.
        if (!setStatus(slot, StatusInUse)) return -1;
    }
    // Nothing of a failed change is stored: no slot was allocated.
    return changeStopped() ? -1 : slot;
}

int balanceLoad() {
    if (!isOpen()) return 0;
    RecordChange change;
    // A file without slots (only a damaged one) counts as full.
    if (recordFile.capacity == 0) {
        growFile();
        return 1;
    }
    uint32_t use = static_cast<uint32_t>(countRecords()) * 100 / recordFile.capacity;
    if (use > 80) {
        growFile();
    } else if (use < 70 && recordFile.capacity > 50 && compactionHold.load() == 0) {
        // Only a finished compaction frees the last ten slots; cutting them
        // after a failed one would throw records away.
        if (compactFile()) shrinkFile();
    }
    return 1;
}

int growFile() {
    if (!isOpen() || recordFile.capacity + kGrowthSlots > kMaxCapacity) return 0;
    RecordChange change;
    const int64_t size = fileSize(recordFile.file);
    if (size < 0) return 0;
    // The header is kept first, so the whole growth costs one journal segment.
    // The new capacity is written only once its slots are there; a growth
    // that fails (a full disk) fails its change, which is undone.
    const JournalRange header = keptRegion(kCapacityOffset, 2);
    if (!keep(&header, 1) ||
        !zeroRange(static_cast<uint64_t>(size),
                   (uint64_t{kGrowthSlots} * recordFile.recordSize) & ~uint64_t{3}) ||
        !writeWord(kCapacityOffset, static_cast<uint16_t>(recordFile.capacity + kGrowthSlots)))
        return 0;
    recordFile.capacity += kGrowthSlots;
    return change.commit() ? 1 : 0;
}

// One pass: occupied slots after the first free one each move down to the
// next target slot, in order. This leaves exactly what moving them one slot
// at a time leaves: every slot the last occupied record passed through on its
// way down holds that record's bytes with status 5; slots past it are untouched.
// The occupied slots are then [0, *occupied).
namespace {
int compactRecords(uint32_t* occupied) {
    if (!isOpen()) return 0;
    RecordChange change;
    const uint64_t rs = recordFile.recordSize;
    const uint32_t capacity = recordFile.capacity;
    std::unique_ptr<uint8_t[]> last = slotBuffer(1);
    if (!last) return 0;
    const uint32_t perChunk = static_cast<uint32_t>(
        std::min<uint64_t>(std::max<uint64_t>(1, kChunkBytes / rs), std::max(capacity, 1u)));
    Chunk in, out;  // perChunk slots each
    if (!in || !out) return 0;
    // The moves write from the first free slot up to the last occupied one,
    // whose own slot only changes status.
    int64_t firstFree = -1, lastOccupied = -1;
    uint32_t freeSeen = 0, freeBelowLast = 0;
    *occupied = 0;
    scanStatuses(0, capacity, true, [&](uint32_t slot, uint16_t s) {
        if (s <= kStatusFreeMax) {
            if (firstFree < 0) firstFree = slot;
            ++freeSeen;
            return false;
        }
        ++*occupied;
        if (firstFree >= 0) {
            lastOccupied = slot;
            freeBelowLast = freeSeen;
        }
        return false;
    });
    if (lastOccupied < 0) return 1;  // nothing moves
    const uint32_t region = static_cast<uint32_t>(lastOccupied + 1 - firstFree);
    const uint64_t regionOffset = slotOffset(static_cast<uint32_t>(firstFree));
    // Read from the database even when the new file is written beside it.
    const FileHandle source = recordFile.file;
    // In place the journal keeps the free slots' bytes and only where each
    // record goes, in one segment.
    const uint64_t kept =
        uint64_t{freeBelowLast} * rs + uint64_t{region - freeBelowLast} * kMovedRecordJournalBytes;
    if (!rewriteBeside(region * rs, kept, regionOffset,
                       slotOffset(static_cast<uint32_t>(lastOccupied))) &&
        journaling() &&
        !journalKeepCompaction(recordFile.journal, recordFile.file, regionOffset, rs, region)) {
        noteFailure();
        return 0;
    }

    uint32_t target = 0;  // where the next occupied record belongs
    bool gap = false;
    int64_t lastOrigin = -1;  // original slot of the last record that moved
    std::vector<SlotMove> moves;
    uint32_t outFirst = 0, outCount = 0;
    auto flush = [&] {
        if (outCount) putBytes(slotOffset(outFirst), out.get(), outCount * rs);
        outCount = 0;
    };
    const uint64_t eof = fileEnd();
    // Past the end of the file every slot reads as unused: nothing more moves.
    for (uint32_t s = 0; s < capacity && slotOffset(s) < eof;) {
        uint32_t n = std::min(perChunk, capacity - s);
        readCleared(source, slotOffset(s), in.get(), n * rs);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* record = in.get() + uint64_t{i} * rs;
            if (getWord(record) <= kStatusFreeMax) {
                gap = true;
                continue;
            }
            if (!gap) {
                ++target;
                continue;
            }
            // Targets trail the read position, so a flush only overwrites slots already read.
            if (outCount == 0) outFirst = target;
            std::memcpy(out.get() + uint64_t{outCount} * rs, record, rs);
            ++outCount;
            ++target;
            lastOrigin = s + i;
            moves.push_back({static_cast<int32_t>(lastOrigin), static_cast<int32_t>(target - 1)});
            std::memcpy(last.get(), record, rs);
            if (outCount == perChunk) flush();
        }
        s += n;
    }
    flush();
    if (lastOrigin >= 0) {
        putWord(last.get(), StatusDeleted);
        uint32_t fill = 0;
        for (uint32_t k = 0; k < perChunk; ++k)
            std::memcpy(out.get() + uint64_t{k} * rs, last.get(), rs);
        for (uint32_t slot = target; slot < static_cast<uint32_t>(lastOrigin); slot += fill) {
            fill = std::min<uint32_t>(perChunk, static_cast<uint32_t>(lastOrigin) - slot);
            putBytes(slotOffset(slot), out.get(), fill * rs);
        }
        // The record's own slot only changes status (its bytes are still there).
        writeWord(slotOffset(static_cast<uint32_t>(lastOrigin)), StatusDeleted);
    }
    if (journaling()) journalForgetKept(recordFile.journal);
    if (!change.commit()) return 0;
    reportMoves(std::move(moves));
    return 1;
}
}  // namespace

int compactFile() {
    uint32_t occupied;
    return compactRecords(&occupied);
}

int shrinkFile() {
    if (!isOpen() || recordFile.capacity < kGrowthSlots) return 0;
    RecordChange change;
    const uint64_t end = slotOffset(recordFile.capacity - kGrowthSlots);
    const int64_t size = fileSize(recordFile.file);
    const JournalRange regions[2] = {
        keptRegion(kCapacityOffset, 2),
        {end,
         size > 0 && static_cast<uint64_t>(size) > end ? static_cast<uint64_t>(size) - end : 0}};
    if (!keep(regions, 2)) return 0;
    recordFile.capacity -= kGrowthSlots;
    setFileSize(end);
    writeWord(kCapacityOffset, static_cast<uint16_t>(recordFile.capacity));
    return change.commit() ? 1 : 0;
}

int setStatus(int32_t slot, uint16_t status) {
    if (!isOpen() || slot < 0) return 0;
    RecordChange change;
    writeWord(slotOffset(static_cast<uint32_t>(slot)), status);
    if (!change.commit()) return 0;
    if (status <= kStatusFreeMax) reportSlotFreed(slot);
    return 1;
}

uint16_t getStatus(int32_t slot) {
    if (!isOpen() || slot < 0) return 0;
    return readWord(slotOffset(static_cast<uint32_t>(slot)));
}

int deleteRecord(int32_t slot) { return setStatus(slot, StatusDeleted); }

int copyRecord(int32_t source, int32_t destination) {
    if (!isOpen() || source < 0 || destination < 0) return 0;
    std::unique_ptr<uint8_t[]> buffer = slotBuffer(1);
    if (!buffer) return 0;
    RecordChange change;
    readCleared(slotOffset(static_cast<uint32_t>(source)), buffer.get(), recordFile.recordSize);
    putBytes(slotOffset(static_cast<uint32_t>(destination)), buffer.get(), recordFile.recordSize);
    return change.commit() ? 1 : 0;
}

uint64_t recordDigest(int32_t slot) {
    if (!isOpen() || slot < 0) return 0;
    std::unique_ptr<uint8_t[]> buffer = slotBuffer(1);
    if (!buffer) return 0;
    readCleared(slotOffset(static_cast<uint32_t>(slot)), buffer.get(), recordFile.recordSize);
    return journalChecksum(buffer.get(), recordFile.recordSize);
}

int readField(int32_t slot, uint32_t field) {
    if (!isOpen() || field == 0) return 0;
    const FieldEntry entry = readEntry(field);
    const uint32_t width = transferWidth(entry.type);
    const uint64_t position = uint64_t(int64_t{slot}) * recordFile.recordSize + entry.offset;
    if (entry.type < 10) {
        std::memset(recordFile.valueSlot, 0, sizeof recordFile.valueSlot);
        if (slot >= 0) fileRead(recordFile.file, position, recordFile.valueSlot, width);
    } else {
        recordFile.textSlot[0] = 0;
        int64_t n = slot >= 0 ? fileRead(recordFile.file, position, recordFile.textSlot, width) : 0;
        recordFile.textSlot[n > 0 ? n : 0] = 0;
    }
    return entry.type;
}

int writeField(int32_t slot, uint32_t field) {
    if (!isOpen() || field == 0) return 0;
    RecordChange change;
    const FieldEntry entry = readEntry(field);
    const uint32_t width = fieldWidth(entry.type);
    const uint64_t position = uint64_t(int64_t{slot}) * recordFile.recordSize + entry.offset;
    if (entry.type < 10) {
        uint8_t bytes[64] = {};  // no numeric type is wider
        std::memcpy(bytes, recordFile.valueSlot, std::min<uint32_t>(width, 4));
        if (slot >= 0) putBytes(position, bytes, width);
        std::memset(recordFile.valueSlot, 0, sizeof recordFile.valueSlot);
    } else {
        char bytes[sizeof recordFile.textSlot] = {};
        size_t length = strnlen(recordFile.textSlot, std::min<size_t>(width - 1, kTextMax));
        std::memcpy(bytes, recordFile.textSlot, length);
        if (slot >= 0) {
            size_t head = std::min<size_t>(width, sizeof bytes);
            putBytes(position, bytes, head);
            if (width > head) zeroRange(position + head, width - head);
        }
        recordFile.textSlot[0] = 0;
    }
    return change.commit() ? entry.type : 0;
}

uint32_t readNumber(int32_t slot, uint32_t field) {
    readField(slot, field);
    return slotValue();
}

char* readText(int32_t slot, uint32_t field, char* buffer, size_t size) {
    readField(slot, field);
    if (size > 0) {
        size_t n = strnlen(recordFile.textSlot, size - 1);
        std::memcpy(buffer, recordFile.textSlot, n);
        buffer[n] = 0;
    }
    return buffer;
}

int writeNumber(int32_t slot, uint32_t field, uint32_t value) {
    setSlotValue(value);
    return writeField(slot, field);
}

int writeText(int32_t slot, uint32_t field, const char* text) {
    size_t n = strnlen(text, sizeof recordFile.textSlot - 1);
    std::memcpy(recordFile.textSlot, text, n);
    recordFile.textSlot[n] = 0;
    return writeField(slot, field);
}

int32_t countRecords() {
    if (!isOpen()) return 0;
    int32_t count = 0;
    scanStatuses(0, recordFile.capacity, true, [&](uint32_t, uint16_t s) {
        count += s == StatusInUse;
        return false;
    });
    return count;
}

int32_t findStatus(uint16_t status, int32_t start) {
    if (!isOpen()) return -1;
    uint32_t from =
        std::min<uint32_t>(static_cast<uint32_t>(std::max(start, 0)), recordFile.capacity);
    return scanStatuses(from, recordFile.capacity, true,
                        [&](uint32_t, uint16_t s) { return s == status; });
}

int32_t firstRecord() { return findStatus(StatusInUse, 0); }

int32_t nextRecord(int32_t slot) {
    if (!isOpen()) return -1;
    if (slot >= static_cast<int32_t>(recordFile.capacity)) return slot;
    uint32_t from = static_cast<uint32_t>(std::max(slot + 1, 0));
    int32_t found = scanStatuses(from, recordFile.capacity, true,
                                 [](uint32_t, uint16_t s) { return s == StatusInUse; });
    return found >= 0 ? found : slot;
}

int32_t previousRecord(int32_t slot) {
    if (!isOpen()) return -1;
    if (slot <= 0) return slot;
    uint32_t end = std::min<uint32_t>(static_cast<uint32_t>(slot), recordFile.capacity);
    int32_t found =
        scanStatuses(0, end, false, [](uint32_t, uint16_t s) { return s == StatusInUse; });
    return found >= 0 ? found : slot;
}

int32_t ordinalOf(int32_t slot) {
    if (!isOpen() || slot < 0 || static_cast<uint32_t>(slot) >= recordFile.capacity) return -1;
    if (getStatus(slot) != StatusInUse) return -1;
    int32_t count = 0;
    scanStatuses(0, static_cast<uint32_t>(slot) + 1, true, [&](uint32_t, uint16_t s) {
        count += s == StatusInUse;
        return false;
    });
    return count;
}

int32_t recordAt(int32_t n) {
    if (!isOpen() || n <= 0) return -1;
    int32_t count = 0;
    return scanStatuses(0, recordFile.capacity, true,
                        [&](uint32_t, uint16_t s) { return s == StatusInUse && ++count == n; });
}

int32_t searchForward(int32_t slot) {
    if (!isOpen()) return -1;
    if (int64_t{slot} + 1 >= int64_t{recordFile.capacity}) return -1;
    uint32_t from = static_cast<uint32_t>(std::max(slot + 1, 0));
    return scanStatuses(from, recordFile.capacity, true, [](uint32_t r, uint16_t s) {
        return s == StatusInUse && recordMatches(static_cast<int32_t>(r)) >= 0;
    });
}

int32_t searchBackward(int32_t slot) {
    if (!isOpen() || slot <= 0) return -1;
    uint32_t end = std::min<uint32_t>(static_cast<uint32_t>(slot), recordFile.capacity);
    return scanStatuses(0, end, false, [](uint32_t r, uint16_t s) {
        return s == StatusInUse && recordMatches(static_cast<int32_t>(r)) >= 0;
    });
}

int32_t recordMatches(int32_t slot) {
    if (!isOpen()) return -1;
    const char* search = recordFile.searchText;
    const size_t searchLength = strnlen(search, sizeof recordFile.searchText - 1);
    // searchText may fill its buffer without a terminator.
    char number[sizeof recordFile.searchText];
    std::memcpy(number, search, searchLength);
    number[searchLength] = 0;
    uint32_t n = parseDecimal(number);
    if (n == 0) n = 0xFFFFFFFFu;  // 0 (and so an empty text) disables numeric matching
    for (uint32_t f = recordFile.fieldCount; f >= 1; --f) {
        int type = readField(slot, f);
        if (type >= 10) {
            if (containsFolded(recordFile.textSlot, strnlen(recordFile.textSlot, kTextMax), search,
                               searchLength))
                return slot;
        } else if (n != 0xFFFFFFFFu && slotValue() == n) {
            return slot;
        }
    }
    return -1;
}

void sortByField(uint32_t field) {
    if (!isOpen() || recordFile.capacity <= 2 || field == 0) return;
    RecordChange change;
    // Only adjacent occupied slots ever exchange, so each run of occupied
    // slots sorts on its own; after the compaction there is one, from slot 0.
    // A file with no occupied slot after a free one is sorted at once, its
    // statuses read with the run: the compaction would only scan them.
    if (slotsFitBuffers() && sortRun(0, recordFile.capacity, field, true)) return;
    uint32_t occupied = 0;
    if (!compactRecords(&occupied)) return;
    if (occupied >= 2) sortRun(0, occupied, field);
}

FieldPlace fieldPlace(uint32_t field) {
    FieldPlace place;
    place.field = field;
    if (!isOpen() || field == 0) return place;
    const FieldEntry entry = readEntry(field);
    place.type = entry.type;
    place.width = transferWidth(entry.type);
    const int64_t inSlot = int64_t{entry.offset} - recordFile.recordAreaOffset;
    place.insideSlot =
        inSlot >= 0 && static_cast<uint64_t>(inSlot) + place.width <= recordFile.recordSize;
    place.offset = place.insideSlot ? static_cast<uint64_t>(inSlot) : 0;
    return place;
}

uint32_t numberAt(int32_t slot, const uint8_t* bytes, const FieldPlace& place) {
    if (!bytes || !place.insideSlot) return readNumber(slot, place.field);
    if (place.type >= 10) return 0;  // as readField leaves valueSlot for a text
    uint32_t v = 0;
    for (uint32_t i = 0; i < place.width; ++i) v |= uint32_t{bytes[place.offset + i]} << (8 * i);
    return v;
}

char* textAt(int32_t slot, const uint8_t* bytes, const FieldPlace& place, char* buffer,
             size_t size) {
    if (!bytes || !place.insideSlot || place.type < 10)
        return readText(slot, place.field, buffer, size);
    if (size == 0) return buffer;
    const char* text = reinterpret_cast<const char*>(bytes + place.offset);
    size_t n = strnlen(text, std::min<size_t>(place.width, size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return buffer;
}

int32_t visitSlots(uint32_t first, uint32_t end, SlotVisitor visit, void* context) {
    if (!isOpen()) return -1;
    end = std::min(end, recordFile.capacity);
    if (first >= end) return -1;
    const uint64_t rs = recordFile.recordSize;
    if (rs < 2 || rs > kBulkSlotBytes) {
        // Slots too large to hold: status words only, fields through the file.
        return scanStatuses(first, end, true, [&](uint32_t slot, uint16_t status) {
            return visit(context, static_cast<int32_t>(slot), status, nullptr);
        });
    }
    const uint32_t perChunk = static_cast<uint32_t>(
        std::min<uint64_t>(std::max<uint64_t>(1, kChunkBytes / rs), end - first));
    // The same memory for every call of a thread: fresh pages would have to be
    // faulted in again on every scan. Only the bytes are kept, never read again.
    thread_local std::vector<uint8_t> chunk;
    thread_local bool chunkInUse = false;
    std::vector<uint8_t> own;  // for a visit made from inside a visit
    const bool shared = !chunkInUse;
    std::vector<uint8_t>& buffer = shared ? chunk : own;
    chunkInUse = true;
    buffer.resize(std::max<size_t>(buffer.size(), size_t{perChunk} * rs));
    uint8_t* const bytes = buffer.data();
    const uint64_t eof = fileEnd();
    bool zeroed = false;
    int32_t found = -1;
    for (uint32_t low = first; low < end && found < 0;) {
        uint32_t n = std::min(perChunk, end - low);
        if (slotOffset(low) < eof) {
            readCleared(slotOffset(low), bytes, n * rs);
            zeroed = false;
        } else if (!zeroed) {
            std::memset(bytes, 0, size_t{perChunk} * rs);  // past the end: all zeros
            zeroed = true;
        }
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* slot = bytes + i * rs;
            if (visit(context, static_cast<int32_t>(low + i), getWord(slot), slot)) {
                found = static_cast<int32_t>(low + i);
                break;
            }
        }
        low += n;
    }
    if (shared) chunkInUse = false;
    return found;
}

bool layoutIsPlausible(uint32_t expectedFieldCount, const uint16_t* expectedTypes) {
    if (!isOpen() || recordFile.fieldCount != expectedFieldCount || recordFile.capacity == 0)
        return false;
    std::vector<uint8_t> table(kTypeEntryBytes * size_t{expectedFieldCount});
    if (!table.empty()) readCleared(kTypeTableOffset, table.data(), table.size());
    uint32_t offset = recordFile.recordAreaOffset + kStatusWordBytes;
    for (uint32_t f = 0; f < expectedFieldCount; ++f) {
        const uint8_t* entry = &table[kTypeEntryBytes * f];
        if (getWord(entry) != expectedTypes[f] || getWord(entry + kTypeEntryOffsetWord) != offset)
            return false;
        offset += fieldWidth(expectedTypes[f]);
    }
    return offset <= kMaxSlotBytes && offset - recordFile.recordAreaOffset == recordFile.recordSize;
}
