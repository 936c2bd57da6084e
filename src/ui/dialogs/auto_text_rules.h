#pragma once
// The auto-text file "TokAuto.txt": ready-made entries for the alarm editor's
// text and file fields, one per line, grouped by "*" header lines, with "#"
// comment lines. Read byte by byte with the file's own rules: a carriage
// return ends a line, line feeds are ignored, a line needs 3 characters.
#include <cstddef>
#include <cstdint>

constexpr char kAutoTextFileName[] = "TokAuto.txt";
// Characters kept of a line; the rest of a longer line is cut off.
constexpr size_t kAutoTextLineMax = 599;

enum AutoTextList { AutoTextTexts = 0, AutoTextFiles = 1 };

// Receives each entry, in file order, with the list it belongs to.
using AutoTextSink = void (*)(void* context, AutoTextList list, const char* entry);

struct AutoTextReader {
    bool comment = false;
    bool header = false;
    AutoTextList selected = AutoTextTexts;
    char line[kAutoTextLineMax + 1] = {};
    size_t length = 0;
    int counts[2] = {0, 0};  // entries given to each list so far
};

// Feeds bytes to the reader; complete entries go to sink. Text after the last
// carriage return never becomes an entry.
void feedAutoText(AutoTextReader& reader, const uint8_t* bytes, size_t count, AutoTextSink sink,
                  void* context);

// Reads "TokAuto.txt" from the data directory, or from the program directory
// when it cannot be opened there. True when any entry was given to sink.
bool loadAutoText(AutoTextSink sink, void* context);
