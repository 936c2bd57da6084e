/*
 * Turns a birth date and the present time into five lines of text: the days lived, three cycles of
 * 23, 28 and 33 days, and their average. biorhythmLines counts the days, and cycleLine has
 * cyclePhase turn them into a percentage and its phrase. The first three percentages feed the
 * Health line, so it comes last.
 */
#include "ui/presentation/biorhythm_rules.h"

#include "util/text.h"

namespace {

// By percentage of the cycle already run: 0-1, then bands of five from 2, and
// 97-99 rising into the next cycle again.
constexpr const char* kPhrases[] = {
    "Critical, Rising",   "OK, Rising",          "Good Rising",         "V Good Rising",
    "Excellent, Peaking", "Excellent, Falling",  "V Good, Falling",     "Good, Falling",
    "OK, Falling",        "Sort of OK, Falling", "Critical, Falling",   "Almost OK, Falling",
    "Bad, Falling",       "V Bad, Falling",      "Horrible, Bottoming", "Horrible, Rising",
    "V Bad, Rising",      "Bad, Rising",         "Sort of Bad, Rising", "Almost OK, Rising",
    "Critical, Rising",
};
constexpr size_t kPhraseCount = sizeof kPhrases / sizeof kPhrases[0];

const char* phraseFor(uint32_t p) {
    // Values below 2 are split off because p - 2 would wrap around. For example, 50 gives 48 / 5 +
    // 1 = 10, "Critical, Falling".
    size_t index = p < 2 ? 0 : (p - 2) / 5 + 1;
    return kPhrases[index < kPhraseCount ? index : kPhraseCount - 1];
}

void cycleLine(char* line, const char* label, uint32_t length, uint32_t n, uint32_t* p) {
    char phrase[32];
    *p = cyclePhase(length, n, phrase, sizeof phrase);
    copyText(label, line, kPreviewLineSize);
    appendText(line, kPreviewLineSize, phrase);
}

}  // namespace

uint32_t cyclePhase(uint32_t length, uint32_t n, char* out, size_t size) {
    // Day 10000 of a 23-day cycle leaves 18, and 1800 / 23 gives 78. A zero length gives 0 instead
    // of dividing by it.
    uint32_t p = length == 0 ? 0 : ((n % length) * 100u) / length;
    copyText(phraseFor(p), out, size);
    return p;
}

// Part days are dropped. The shifted span must fit in 32 bits.
uint32_t biorhythmDayCount(TimeValue span) { return static_cast<uint32_t>(span >> 23) / 102997u; }

void biorhythmLines(TimeValue birthDate, TimeValue now, char (*lines)[kPreviewLineSize]) {
    copyText("Life in days: ", lines[0], kPreviewLineSize);
    // Tested before the subtraction below; the other four lines are then left unwritten.
    if (birthDate > now) {
        copyText("Tockwise doesn't support Time Travellers, future boy!", lines[0],
                 kPreviewLineSize);
        return;
    }
    uint32_t n = biorhythmDayCount(now - birthDate);
    char number[16];
    formatDecimal(static_cast<int32_t>(n), number, sizeof number);
    appendText(lines[0], kPreviewLineSize, number);

    CivilTime today{};
    CivilTime born{};
    if (timeToCivil(now, &today) && timeToCivil(birthDate, &born) && today.month == born.month &&
        today.day == born.day)
        appendText(lines[0], kPreviewLineSize, " Happy Birthday!");

    uint32_t physical = 0;
    uint32_t emotional = 0;
    uint32_t intellectual = 0;
    uint32_t health = 0;
    cycleLine(lines[1], "Physical: ", 23, n, &physical);
    cycleLine(lines[2], "Emotional: ", 28, n, &emotional);
    cycleLine(lines[3], "Intellectual: ", 33, n, &intellectual);
    // At most 297, so this is the phrase of the truncated average.
    cycleLine(lines[4], "Health: ", 300, physical + emotional + intellectual, &health);
}
