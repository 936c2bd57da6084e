#include "ui/dialogs/auto_text_rules.h"

#include "platform/file.h"
#include "storage/data_locations.h"
#include "util/text.h"

namespace {

void endLine(AutoTextReader& r, AutoTextSink sink, void* context) {
    r.line[r.length] = '\0';
    if (!r.comment && !r.header && r.length >= 3) {
        sink(context, r.selected, r.line);
        ++r.counts[r.selected];
    } else if (r.header) {
        // The first three characters pick the list; other words change nothing.
        r.header = false;
        char word[4] = {};
        copyPart(r.line, word, sizeof(word), 0, 3);
        lowerCase(word);
        if (word[0] == 't' && word[1] == 'e' && word[2] == 'x') r.selected = AutoTextTexts;
        if (word[0] == 'f' && word[1] == 'i' && word[2] == 'l') r.selected = AutoTextFiles;
        // A header that also held a "#" leaves the comment flag set, so the
        // line after it is skipped as well.
    } else {
        r.comment = false;
    }
    r.length = 0;
}

}  // namespace

void feedAutoText(AutoTextReader& reader, const uint8_t* bytes, size_t count, AutoTextSink sink,
                  void* context) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        // A zero byte is no text: kept, it would cut the entry short where it is shown.
        if (b == '\n' || b == 0) continue;
        if (b == '\r') {
            endLine(reader, sink, context);
        } else if (b == '#') {
            reader.comment = true;
        } else if (b == '*') {
            reader.header = true;
        } else if (reader.length < kAutoTextLineMax) {
            reader.line[reader.length++] = static_cast<char>(b);
        }
    }
}

bool loadAutoText(AutoTextSink sink, void* context) {
    char path[kPathSize];
    locateDataFile(kAutoTextFileName, path, sizeof(path));
    const FileHandle file = fileOpenExisting(path, false, FileShare::Read);
    if (file == kNoFile) return false;

    AutoTextReader reader;
    uint8_t chunk[4096];
    uint64_t offset = 0;
    for (;;) {
        const int64_t got = fileRead(file, offset, chunk, sizeof(chunk));
        if (got <= 0) break;
        feedAutoText(reader, chunk, static_cast<size_t>(got), sink, context);
        offset += static_cast<uint64_t>(got);
    }
    fileClose(file);
    return reader.counts[0] + reader.counts[1] > 0;
}
