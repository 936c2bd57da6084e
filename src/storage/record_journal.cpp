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
constexpr size_t kCopyBytes = size_t{1} << 20;
constexpr size_t kJournalPathSize = 640;  // program paths are at most 600 characters

void putQuad(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t getQuad(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

// A fast word-at-a-time checksum: it only has to tell a segment that was
// written whole from one cut short or left with stale bytes.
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
            mix(getQuad(buffer_));
            pending_ = 0;
        }
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            mix(w);
        }
        std::memcpy(buffer_, p, n);
        pending_ = n;
    }
    uint64_t value() const {
        uint8_t last[8] = {};
        std::memcpy(last, buffer_, pending_);
        uint64_t h = state_;
        h = ((h << 5 | h >> 59) ^ getQuad(last) ^ total_) * 0x9E3779B97F4A7C15ull;
        return h ^ h >> 31;
    }

  private:
    void mix(uint64_t w) { state_ = ((state_ << 5 | state_ >> 59) ^ w) * 0x9E3779B97F4A7C15ull; }
    uint64_t state_ = 0x6A09E667F3BCC908ull;
    uint64_t total_ = 0;
    uint8_t buffer_[8] = {};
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
    uint64_t checksum() const { return sum_.value(); }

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
        sum.add(head + 8, 8);
        bool read = true;
        for (uint64_t done = 0; done < length && read;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBytes, length - done));
            read = fileRead(journal, at + kSegmentHeadBytes + done, buffer, n) ==
                   static_cast<int64_t>(n);
            sum.add(buffer, n);
            done += n;
        }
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

// Writes the segments' original bytes back and gives the database its
// original size again.
bool applySegments(FileHandle journal, const std::vector<Segment>& segments, FileHandle database,
                   uint8_t* buffer) {
    if (segments.empty()) return true;
    uint8_t quad[kEntryHeadBytes];
    if (fileRead(journal, segments.front().payload, quad, 8) != 8) return false;
    const uint64_t originalSize = getQuad(quad);
    for (const Segment& s : segments) {
        for (uint64_t at = 8; at < s.length;) {
            if (s.length - at < kEntryHeadBytes ||
                fileRead(journal, s.payload + at, quad, kEntryHeadBytes) !=
                    static_cast<int64_t>(kEntryHeadBytes))
                return false;
            const uint64_t offset = getQuad(quad), length = getQuad(quad + 8);
            at += kEntryHeadBytes;
            if (length > s.length - at) return false;
            for (uint64_t done = 0; done < length;) {
                size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBytes, length - done));
                if (fileRead(journal, s.payload + at + done, buffer, n) !=
                        static_cast<int64_t>(n) ||
                    fileWrite(database, offset + done, buffer, n) != static_cast<int64_t>(n))
                    return false;
                done += n;
            }
            at += length;
        }
    }
    return fileTruncate(database, originalSize);
}

std::unique_ptr<uint8_t[]> copyBuffer() {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kCopyBytes]);
}

}  // namespace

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
        out.putQuad(length) && out.putQuad(journal.originalSize);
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
    ok = ok && out.putQuad(out.checksum(), false) && out.drain() && fileFlush(journal.file);
    if (!ok) return false;
    journal.written += kSegmentHeadBytes + length + kSegmentTailBytes;
    addKept(journal.kept, parts);
    return true;
}

bool journalUndo(RecordJournal& journal, FileHandle database) {
    if (journal.file == kNoFile) return fileTruncate(database, journal.originalSize);
    std::unique_ptr<uint8_t[]> buffer = copyBuffer();
    if (!buffer) return false;
    return applySegments(journal.file, validSegments(journal.file, journal.written, buffer.get()),
                         database, buffer.get());
}

void journalClose(RecordJournal& journal) {
    if (journal.file != kNoFile) {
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
