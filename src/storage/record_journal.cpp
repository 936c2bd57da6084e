// The rollback journal: original bytes kept before a change writes in place,
// put back when a change was interrupted.
#include "storage/record_journal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "util/text.h"

namespace {

constexpr char kSegmentMagic[8] = {'T', 'o', 'c', 'k', 'J', 'r', 'n', '1'};
constexpr uint64_t kSegmentHeadBytes = 16;  // magic, payload length
constexpr uint64_t kSegmentTailBytes = 8;   // checksum
constexpr uint64_t kEntryHeadBytes = 16;    // offset, length
// An entry whose offset has this bit names a record a compaction moves down:
// its own offset, then the target's offset, its size and the checksum of
// its bytes, instead of the bytes (they stay in the file, at one place or
// the other).
constexpr uint64_t kMovedRecord = uint64_t{1} << 63;
constexpr uint64_t kMoveBytes = 24;
constexpr unsigned kOccupiedStatus = 10;  // a compaction moves slots of this status or more
constexpr size_t kCopyBytes = size_t{1} << 20;
constexpr size_t kJournalPathSize = kPathSize + 40;  // room for the journal's suffix

void putQuad(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t getQuad(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

// A fast checksum, four independent 64-bit lanes over 32-byte blocks: it
// only has to tell a segment that was written whole from one cut short or
// left with stale bytes, and a compaction runs it over every record it moves.
class Checksum {
  public:
    void add(const uint8_t* p, size_t n) {
        total_ += n;
        if (pending_ > 0) {
            const size_t take = std::min(n, sizeof buffer_ - pending_);
            std::memcpy(buffer_ + pending_, p, take);
            pending_ += take;
            p += take;
            n -= take;
            if (pending_ < sizeof buffer_) return;
            block(buffer_);
            pending_ = 0;
        }
        for (; n >= sizeof buffer_; p += sizeof buffer_, n -= sizeof buffer_) block(p);
        std::memcpy(buffer_, p, n);
        pending_ = n;
    }
    uint64_t value() const {
        Checksum last = *this;
        std::memset(last.buffer_ + pending_, 0, sizeof buffer_ - pending_);
        last.block(last.buffer_);
        uint64_t h = total_;
        for (uint64_t lane : last.lanes_) h = (rotate(h) ^ lane) * kMultiplier;
        return h ^ h >> 31;
    }

  private:
    static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    static uint64_t rotate(uint64_t v) { return v << 5 | v >> 59; }
    void block(const uint8_t* p) {
        for (int i = 0; i < 4; ++i) {
            uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            lanes_[i] = (rotate(lanes_[i]) ^ w) * kMultiplier;
        }
    }
    uint64_t lanes_[4] = {0x6A09E667F3BCC908ull, 0xBB67AE8584CAA73Bull, 0x3C6EF372FE94F82Bull,
                          0xA54FF53A5F1D36F1ull};
    uint64_t total_ = 0;
    uint8_t buffer_[32] = {};
    size_t pending_ = 0;
};

// Appends to the journal file through one buffer, so a segment of many small
// entries is still a few large writes.
class SegmentWriter {
  public:
    SegmentWriter(FileHandle file, uint64_t at, uint8_t* buffer, size_t size)
        : file_(file), at_(at), buffer_(buffer), size_(size) {}
    bool put(const uint8_t* p, size_t n, bool counted = true) {
        if (counted) sum_.add(p, n);
        while (n) {
            size_t take = std::min(n, size_ - used_);
            std::memcpy(buffer_ + used_, p, take);
            used_ += take;
            p += take;
            n -= take;
            if (used_ == size_ && !drain()) return false;
        }
        return ok_;
    }
    bool putQuad(uint64_t v, bool counted = true) {
        uint8_t b[8];
        ::putQuad(b, v);
        return put(b, 8, counted);
    }
    bool drain() {
        if (used_ && fileWrite(file_, at_, buffer_, used_) != static_cast<int64_t>(used_))
            ok_ = false;
        at_ += used_;
        used_ = 0;
        return ok_;
    }
    // The checksum covers the payload, then the length (which a compaction's
    // segment only knows at its end).
    uint64_t checksum(uint64_t length) const {
        Checksum sum = sum_;
        uint8_t b[8];
        ::putQuad(b, length);
        sum.add(b, 8);
        return sum.value();
    }

  private:
    FileHandle file_;
    uint64_t at_;
    uint8_t* buffer_;
    size_t size_;
    size_t used_ = 0;
    bool ok_ = true;
    Checksum sum_;
};

// [begin, end) minus the kept ranges, appended to out.
void subtractKept(const std::vector<JournalRange>& kept, uint64_t begin, uint64_t end,
                  std::vector<JournalRange>& out) {
    for (const JournalRange& k : kept) {
        if (begin >= end) return;
        const uint64_t kEnd = k.offset + k.length;
        if (kEnd <= begin) continue;
        if (k.offset >= end) break;
        if (k.offset > begin) out.push_back({begin, k.offset - begin});
        begin = std::max(begin, kEnd);
    }
    if (begin < end) out.push_back({begin, end - begin});
}

void addKept(std::vector<JournalRange>& kept, const std::vector<JournalRange>& parts) {
    kept.insert(kept.end(), parts.begin(), parts.end());
    std::sort(kept.begin(), kept.end(),
              [](const JournalRange& a, const JournalRange& b) { return a.offset < b.offset; });
    std::vector<JournalRange> merged;
    for (const JournalRange& r : kept) {
        if (!merged.empty() && merged.back().offset + merged.back().length >= r.offset)
            merged.back().length =
                std::max(merged.back().offset + merged.back().length, r.offset + r.length) -
                merged.back().offset;
        else
            merged.push_back(r);
    }
    kept.swap(merged);
}

struct Segment {
    uint64_t payload = 0;  // where its payload starts in the journal
    uint64_t length = 0;
};

// The segments written whole, in order, up to the first that is not.
std::vector<Segment> validSegments(FileHandle journal, uint64_t size, uint8_t* buffer) {
    std::vector<Segment> segments;
    uint64_t at = 0;
    while (size - at >= kSegmentHeadBytes + kSegmentTailBytes) {
        uint8_t head[kSegmentHeadBytes];
        if (fileRead(journal, at, head, sizeof head) != static_cast<int64_t>(sizeof head) ||
            std::memcmp(head, kSegmentMagic, sizeof kSegmentMagic) != 0)
            break;
        const uint64_t length = getQuad(head + 8);
        const uint64_t room = size - at - kSegmentHeadBytes - kSegmentTailBytes;
        if (length < 8 || length > room) break;
        Checksum sum;
        bool read = true;
        for (uint64_t done = 0; done < length && read;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBytes, length - done));
            read = fileRead(journal, at + kSegmentHeadBytes + done, buffer, n) ==
                   static_cast<int64_t>(n);
            sum.add(buffer, n);
            done += n;
        }
        sum.add(head + 8, 8);
        uint8_t tail[kSegmentTailBytes];
        if (!read ||
            fileRead(journal, at + kSegmentHeadBytes + length, tail, sizeof tail) !=
                static_cast<int64_t>(sizeof tail) ||
            getQuad(tail) != sum.value())
            break;
        segments.push_back({at + kSegmentHeadBytes, length});
        at += kSegmentHeadBytes + length + kSegmentTailBytes;
    }
    return segments;
}

struct Entry {
    uint64_t offset = 0;  // in the database; kMovedRecord set: a record moved down
    uint64_t length = 0;
    uint64_t at = 0;  // where its bytes lie in the journal
};

// The entries of the segments in the order they were written.
bool readEntries(FileHandle journal, const std::vector<Segment>& segments,
                 std::vector<Entry>& entries) {
    uint8_t quad[kEntryHeadBytes];
    for (const Segment& s : segments) {
        for (uint64_t at = 8; at < s.length;) {
            if (s.length - at < kEntryHeadBytes ||
                fileRead(journal, s.payload + at, quad, kEntryHeadBytes) !=
                    static_cast<int64_t>(kEntryHeadBytes))
                return false;
            Entry e{getQuad(quad), getQuad(quad + 8), s.payload + at + kEntryHeadBytes};
            at += kEntryHeadBytes;
            if (e.length > s.length - at) return false;
            if ((e.offset & kMovedRecord) && e.length != kMoveBytes) return false;
            entries.push_back(e);
            at += e.length;
        }
    }
    return true;
}

uint64_t checksumOf(const uint8_t* bytes, size_t n) {
    Checksum sum;
    sum.add(bytes, n);
    return sum.value();
}

// A record that a compaction moved down: its bytes are still at its own slot
// unless a later write of the compaction reached it, and then they are
// complete at its target (the compaction writes upwards).
bool restoreMoved(FileHandle journal, const Entry& e, FileHandle database) {
    uint8_t move[kMoveBytes];
    if (fileRead(journal, e.at, move, sizeof move) != static_cast<int64_t>(sizeof move))
        return false;
    const uint64_t origin = e.offset & ~kMovedRecord, target = getQuad(move);
    const uint64_t size = getQuad(move + 8), sum = getQuad(move + 16);
    if (size == 0 || size > kCopyBytes) return false;
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[size]);
    if (!record) return false;
    const size_t n = static_cast<size_t>(size);
    auto holds = [&](uint64_t at) {
        int64_t got = fileRead(database, at, record.get(), n);
        if (got < 0) got = 0;  // past the end the file reads as zeros
        std::memset(record.get() + got, 0, n - static_cast<size_t>(got));
        return checksumOf(record.get(), n) == sum;
    };
    if (holds(origin)) return true;
    return holds(target) && fileWrite(database, origin, record.get(), n) == static_cast<int64_t>(n);
}

// Undoes the segments' changes, the last first (a compaction's moved records
// are put back before the bytes kept before it), and gives the database its
// original size again.
bool applySegments(FileHandle journal, const std::vector<Segment>& segments, FileHandle database,
                   uint8_t* buffer) {
    if (segments.empty()) return true;
    uint8_t quad[8];
    if (fileRead(journal, segments.front().payload, quad, 8) != 8) return false;
    const uint64_t originalSize = getQuad(quad);
    std::vector<Entry> entries;
    if (!readEntries(journal, segments, entries)) return false;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->offset & kMovedRecord) {
            if (!restoreMoved(journal, *e, database)) return false;
            continue;
        }
        for (uint64_t done = 0; done < e->length;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBytes, e->length - done));
            if (fileRead(journal, e->at + done, buffer, n) != static_cast<int64_t>(n) ||
                fileWrite(database, e->offset + done, buffer, n) != static_cast<int64_t>(n))
                return false;
            done += n;
        }
    }
    return fileTruncate(database, originalSize);
}

std::unique_ptr<uint8_t[]> copyBuffer() {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kCopyBytes]);
}

}  // namespace

uint64_t journalChecksum(const uint8_t* bytes, size_t n) { return checksumOf(bytes, n); }

bool journalPathOf(const char* database, char* out, size_t size) {
    return joinText(out, size, database, kJournalSuffix);
}

bool journalKeep(RecordJournal& journal, FileHandle database, const JournalRange* ranges,
                 size_t count) {
    std::vector<JournalRange> parts;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t begin = std::min(ranges[i].offset, journal.originalSize);
        const uint64_t end = ranges[i].length > journal.originalSize - begin
                                 ? journal.originalSize
                                 : begin + ranges[i].length;
        subtractKept(journal.kept, begin, end, parts);
    }
    // The first segment is written even when it keeps no bytes: it holds the
    // original size, so growth past the end is undone too.
    if (parts.empty() && journal.file != kNoFile) return true;
    uint64_t length = 8;
    for (const JournalRange& p : parts) length += kEntryHeadBytes + p.length;
    // Buffers no larger than the segment: most changes keep one slot.
    const size_t bufferBytes = static_cast<size_t>(
        std::min<uint64_t>(kCopyBytes, kSegmentHeadBytes + length + kSegmentTailBytes));
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferBytes]);
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[bufferBytes]);
    if (!buffer || !bytes) return false;
    if (journal.file == kNoFile) {
        journal.file = fileCreate(journal.path.c_str(), FileShare::None);
        if (journal.file == kNoFile) return false;
        journal.written = 0;
    }
    SegmentWriter out(journal.file, journal.written, buffer.get(), bufferBytes);
    bool ok =
        out.put(reinterpret_cast<const uint8_t*>(kSegmentMagic), sizeof kSegmentMagic, false) &&
        out.putQuad(length, false) && out.putQuad(journal.originalSize);
    for (const JournalRange& p : parts) {
        ok = ok && out.putQuad(p.offset) && out.putQuad(p.length);
        for (uint64_t done = 0; ok && done < p.length;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(bufferBytes, p.length - done));
            int64_t got = fileRead(database, p.offset + done, bytes.get(), n);
            if (got < 0) got = 0;
            std::memset(bytes.get() + got, 0, n - static_cast<size_t>(got));
            ok = out.put(bytes.get(), n);
            done += n;
        }
    }
    ok = ok && out.putQuad(out.checksum(length), false) && out.drain() && fileFlush(journal.file);
    if (!ok) return false;
    journal.written += kSegmentHeadBytes + length + kSegmentTailBytes;
    addKept(journal.kept, parts);
    return true;
}

bool journalKeepCompaction(RecordJournal& journal, FileHandle database, uint64_t first,
                           uint64_t slotBytes, uint32_t slots) {
    if (slotBytes < 2 || slotBytes > kCopyBytes) return false;
    std::unique_ptr<uint8_t[]> buffer = copyBuffer(), bytes = copyBuffer();
    if (!buffer || !bytes) return false;
    if (journal.file == kNoFile) {
        journal.file = fileCreate(journal.path.c_str(), FileShare::None);
        if (journal.file == kNoFile) return false;
        journal.written = 0;
    }
    const uint64_t start = journal.written;
    SegmentWriter out(journal.file, start, buffer.get(), kCopyBytes);
    // The length is written when it is known; until then the segment is invalid.
    bool ok =
        out.put(reinterpret_cast<const uint8_t*>(kSegmentMagic), sizeof kSegmentMagic, false) &&
        out.putQuad(0, false) && out.putQuad(journal.originalSize);
    uint64_t length = 8, target = first;
    const size_t rs = static_cast<size_t>(slotBytes);
    const uint32_t perChunk = static_cast<uint32_t>(std::max<size_t>(1, kCopyBytes / rs));
    for (uint32_t done = 0; ok && done < slots;) {
        const uint32_t n = std::min(perChunk, slots - done);
        const uint64_t at = first + uint64_t{done} * rs;
        int64_t got = fileRead(database, at, bytes.get(), n * rs);
        if (got < 0) got = 0;
        std::memset(bytes.get() + got, 0, n * rs - static_cast<size_t>(got));
        for (uint32_t i = 0; ok && i < n; ++i) {
            const uint8_t* slot = bytes.get() + size_t{i} * rs;
            const uint64_t offset = at + uint64_t{i} * rs;
            if (static_cast<unsigned>(slot[0] | slot[1] << 8) < kOccupiedStatus) {
                // A free slot: its bytes are overwritten and kept here.
                ok = out.putQuad(offset) && out.putQuad(rs) && out.put(slot, rs);
                length += kEntryHeadBytes + rs;
            } else {
                ok = out.putQuad(offset | kMovedRecord) && out.putQuad(kMoveBytes) &&
                     out.putQuad(target) && out.putQuad(rs) && out.putQuad(checksumOf(slot, rs));
                length += kEntryHeadBytes + kMoveBytes;
                target += rs;
            }
        }
        done += n;
    }
    uint8_t lengthBytes[8];
    putQuad(lengthBytes, length);
    ok = ok && out.putQuad(out.checksum(length), false) && out.drain() &&
         fileWrite(journal.file, start + 8, lengthBytes, 8) == 8 && fileFlush(journal.file);
    if (!ok) return false;
    journal.written += kSegmentHeadBytes + length + kSegmentTailBytes;
    // The compaction's own writes need nothing more; the caller forgets this
    // once they are done (journalForgetKept).
    addKept(journal.kept, {{first, uint64_t{slots} * rs}});
    return true;
}

bool journalUndo(RecordJournal& journal, FileHandle database) {
    if (journal.file == kNoFile) return fileTruncate(database, journal.originalSize);
    std::unique_ptr<uint8_t[]> buffer = copyBuffer();
    if (!buffer) return false;
    return applySegments(journal.file, validSegments(journal.file, journal.written, buffer.get()),
                         database, buffer.get());
}

void journalForgetKept(RecordJournal& journal) { journal.kept.clear(); }

void journalClose(RecordJournal& journal) {
    if (journal.file != kNoFile) {
        // Emptied first: a journal that cannot be deleted must not undo the
        // committed change at the next start.
        fileTruncate(journal.file, 0);
        fileClose(journal.file);
        fileDelete(journal.path.c_str());
    }
    journal.file = kNoFile;
    journal.written = 0;
    journal.kept.clear();
}

void discardJournalOf(const char* database) {
    char journal[kJournalPathSize];
    if (!journalPathOf(database, journal, sizeof journal) || !fileExists(journal)) return;
    FileHandle file = fileOpenExisting(database, true, FileShare::Read);
    if (file != kNoFile) {
        replayJournal(file, journal);
        fileClose(file);
    }
    if (fileExists(journal)) fileDelete(journal);
}

JournalReplay replayJournal(FileHandle database, const char* journalPath) {
    if (!fileExists(journalPath)) return JournalReplay::NoJournal;
    FileHandle journal = fileOpenExisting(journalPath, false, FileShare::Read);
    std::unique_ptr<uint8_t[]> buffer = copyBuffer();
    if (journal == kNoFile || !buffer) {
        if (journal != kNoFile) fileClose(journal);
        return JournalReplay::Failed;
    }
    const int64_t size = fileSize(journal);
    std::vector<Segment> segments =
        validSegments(journal, size > 0 ? static_cast<uint64_t>(size) : 0, buffer.get());
    bool applied = applySegments(journal, segments, database, buffer.get()) &&
                   (segments.empty() || fileFlush(database));
    fileClose(journal);
    if (!applied) return JournalReplay::Failed;
    // Only once the database holds the old bytes again may the journal go.
    fileDelete(journalPath);
    return segments.empty() ? JournalReplay::NoJournal : JournalReplay::RolledBack;
}
