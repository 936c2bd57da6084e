/*
 * Composes the tray tip from a state the caller fills and two callbacks that supply countdown and
 * alarm text; a changed lastFoundRecord goes back to the caller through that state.
 */
#include "ui/presentation/tray_rules.h"

#include "util/text.h"

namespace {

// countdown, then the alarm's text when it is to follow. False when it does not.
bool countdownWithText(const LiveTipSource& source, int32_t slot, char* line) {
    const bool follows = source.countdown(slot, line, kTipLineSize);
    if (follows) {
        char text[kTipLineSize] = {};
        source.alarmText(slot, text, sizeof(text));
        appendText(line, kTipLineSize, text);
    }
    return follows;
}

void cutLine(const char* line, char* out, size_t size) {
    copyPart(line, out, size, 0, kTipLineMax);
}

}  // namespace

void buildLiveTip(LiveTipState& state, const LiveTipSource& source, char* tip, size_t size) {
    if (state.editorOpen) {
        copyText("Alarms Being Modified", tip, size);
        return;
    }
    if (state.alarmsEnabled == 0) {
        copyText("Alarms Disabled", tip, size);
        return;
    }
    // The second line is built first, because its countdown decides whether lastFoundRecord
    // survives; setting it equal to tipRecord is what suppresses that line below.
    if (state.lastFoundRecord != state.tipRecord &&
        !countdownWithText(source, state.lastFoundRecord, state.second)) {
        state.lastFoundRecord = state.tipRecord;  // no second line
    }
    // The result is ignored: the first line is shown with or without the alarm's text.
    countdownWithText(source, state.tipRecord, state.first);
    cutLine(state.first, tip, size);
    if (state.lastFoundRecord != state.tipRecord && state.doubleLineTip && state.tipRecord != -1 &&
        state.win2000OrLater) {
        // Each line is cut separately, so a long first one cannot use up the second's share.
        char second[kTipLineMax + 1];
        cutLine(state.second, second, sizeof(second));
        appendText(tip, size, "\r\n");
        appendText(tip, size, second);
    }
}
