/*
 * Turns an alarm's settings into what the editor shows, enables and labels, without touching a
 * window. The functions keep no state between calls and do not call each other, so their order is
 * free. Results come back as plain values or as text in the caller's buffer, and the caller
 * applies them.
 */
#include "ui/dialogs/editor_rules.h"

#include "ui/presentation/window_rules.h"
#include "util/text.h"

EditorControls editorControls(uint32_t action, uint32_t repeatType, bool use,
                              bool templateEditing) {
    const ActionInfo& info = actionInfo(action);
    // Zeroed first, so an action without timing leaves timingCaption, useTip and valueTip null.
    EditorControls c{};

    c.target = info.target != TargetHidden;
    // The test of c.target is needed because TargetHidden also differs from TargetName.
    c.change = c.target && info.target != TargetName;
    c.parameters = info.has(TakesParameters);
    switch (info.target) {
        case TargetFolder:
            c.targetLabel = "Folder";
            c.changeTip = "Change the folder";
            c.targetTip = "A file will be randomly selected from this folder";
            break;
        case TargetName:
            c.targetLabel = "Name";
            c.changeTip = nullptr;  // the button is hidden
            c.targetTip = "Name of computer to shutdown";
            break;
        default:
            c.targetLabel = "File";
            c.changeTip = "Change the file";
            c.targetTip = "The selected file";
            break;
    }

    c.repeatSound = info.has(RepeatSoundBox);

    c.timing = info.timing != TimingNone;
    // A ticked "Use" counts for nothing when the action has no timing.
    c.valueEnabled = c.timing && use;
    if (info.timing == TimingCutOff) {
        c.timingCaption = "CutOff";
        c.useTip = "Makes the alarm cancel if ignored";
        c.valueTip = "Time in minutes until CutOff";
    } else if (info.timing == TimingWarn) {
        c.timingCaption = "Warn";
        c.useTip = "Gives you a chance to cancel the alarm";
        c.valueTip = "Time in seconds of warning prior to the alarm action";
    }
    // The maths test goes with alarms that wait for an answer: the cut-off
    // kinds always, the warned kinds when the warning is used.
    c.neuron = info.timing == TimingCutOff || (use && c.timing);

    c.days = repeatType == RepeatSelectedDays;
    // Set-on-boot takes an interval but, below, no date or time pickers.
    c.interval = repeatType == RepeatEvery || repeatType == RepeatSetOnBoot;
    c.pickersEnabled = repeatType != RepeatSetOnBoot && !templateEditing;
    return c;
}

bool editorButtonEnabled(int command, EditorMode mode, bool templateEditing) {
    // A template's time means nothing; every other alarm may skip a time.
    if (command == CommandSkipNext) return !templateEditing;
    // Restriction covers commands 4 to 11 only: 7 stays enabled, and 6 does so just for a
    // template, so an instant alarm loses it.
    const bool restricted = templateEditing || mode == InstantBlank || mode == InstantFromTemplate;
    if (!restricted || command < 4 || command > 11) return true;
    if (command == 7) return true;  // Test
    return command == 6 && templateEditing;
}

void editorSlotStatusText(bool templateEditing, bool slotInUse, int32_t slot, uint32_t capacity,
                          int32_t ordinal, int32_t count, char* out, size_t size) {
    if (templateEditing) {
        copyText("Template", out, size);
        return;
    }
    // Twelve characters fit the longest 32-bit value, "-2147483648", and its terminator.
    char first[12], second[12];
    if (!slotInUse) {
        formatDecimal(slot, first, sizeof(first));
        formatDecimal(static_cast<int32_t>(capacity), second, sizeof(second));
    } else {
        formatDecimal(ordinal, first, sizeof(first));
        formatDecimal(count, second, sizeof(second));
    }
    copyText(slotInUse ? "Alarm " : "Slot ", out, size);
    appendText(out, size, first);
    appendText(out, size, " of ");
    appendText(out, size, second);
}

DeleteFollowOn deleteFollowOn(int32_t ordinal, int32_t count, bool templateEditing) {
    // Tested first, so ordinal 1 of 1 ends the editor instead of asking for a first alarm.
    if (count <= 1 || templateEditing) return EndEditor;
    // Ordinal 1 has no alarm before it, and of two alarms only one remains, which is then the
    // first. Ordinal 3 of 5 falls through to the alarm before it.
    if (ordinal == 1 || count == 2) return ShowFirstAlarm;
    return ShowAlarmBefore;
}
