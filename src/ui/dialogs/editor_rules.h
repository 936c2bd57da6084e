#pragma once
// The alarm editor's decisions without a dialog: which controls the chosen
// action, repeat type and "Use" box show, enable and label; which toolbar
// buttons a mode enables; the status bar texts. alarm_editor.cpp applies them.
#include <cstddef>
#include <cstdint>

#include "storage/alarm_record.h"

struct EditorControls {
    bool target;                // 795 and its label 800
    bool change;                // 723
    bool parameters;            // 796 (and its label)
    const char* targetLabel;    // 800: "File", "Folder" or "Name"
    const char* changeTip;      // 723's tooltip; null leaves it as it is
    const char* targetTip;      // 795's tooltip
    bool repeatSound;           // 738
    bool timing;                // group 750, "Use" 740 and the value 1009
    bool valueEnabled;          // 1009
    const char* timingCaption;  // 750: "CutOff" or "Warn"; null when hidden
    const char* useTip;
    const char* valueTip;
    bool neuron;          // 742
    bool days;            // 728 to 737
    bool interval;        // 1008, 1005 and the up-down 1018
    bool pickersEnabled;  // 1006 and 1007
};

// The rule table for action A, repeat type R and the "Use" box U. An action or
// repeat type outside the lists (a damaged record) shows the least.
EditorControls editorControls(uint32_t action, uint32_t repeatType, bool use, bool templateEditing);

// Whether a toolbar button is enabled: instant alarms and templates cannot
// move to, add, copy or search other alarms; a template can still be
// deleted; Skip Next is for every alarm but a template (the editor enables it
// only for the rules that repeat by themselves).
bool editorButtonEnabled(int command, EditorMode mode, bool templateEditing);

// Status bar part 0: "Template"; "Slot <slot> of <capacity>" for a slot that
// is not an in-use alarm; "Alarm <ordinal> of <count>" otherwise.
void editorSlotStatusText(bool templateEditing, bool slotInUse, int32_t slot, uint32_t capacity,
                          int32_t ordinal, int32_t count, char* out, size_t size);
// Status bar part 1.
constexpr const char* editorOnOffStatusText(bool on) { return on ? "Alarm On" : "Alarm Off"; }

// The repeat interval as stored: 0 (also an empty or non-numeric entry) is 1.
constexpr uint32_t storedRepeatInterval(uint32_t entered) { return entered == 0 ? 1 : entered; }
// The flags field from the four boxes.
constexpr uint32_t flagsFromBoxes(bool casual, bool subtle, bool neuron, bool log) {
    return (log ? uint32_t{AlarmFlags::Log} : 0u) | (neuron ? uint32_t{AlarmFlags::Neuron} : 0u) |
           (subtle ? uint32_t{AlarmFlags::Subtle} : 0u) |
           (casual ? uint32_t{AlarmFlags::Casual} : 0u);
}

// The slot shown after "Delete This Alarm" removed the alarm at ordinal
// `ordinal` of `count` (counted before the delete): -2 ends the editor (the
// last alarm, or a template); -1 means the new first alarm (recordAt(1));
// 0 means the alarm before it (previousRecord).
enum DeleteFollowOn { ShowAlarmBefore = 0, ShowFirstAlarm = -1, EndEditor = -2 };
DeleteFollowOn deleteFollowOn(int32_t ordinal, int32_t count, bool templateEditing);
