// The alarm editor: loading and saving a record through the dialog's
// controls, the visibility rules, the toolbar commands, navigation, search
// and the mouse wheel.
#include "ui/dialogs/alarm_editor.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/win32/system_library.h"
#include "platform/win32/system_time.h"
#include "resource.h"
#include "schedule/alarm_runner.h"
#include "schedule/alarm_scan.h"
#include "schedule/next_occurrence.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/auto_text_rules.h"
#include "ui/dialogs/editor_rules.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/read_me.h"
#include "ui/presentation/main_children.h"
#include "ui/presentation/window_rules.h"
#include "util/error_trace.h"
#include "util/text.h"
#include "util/time_value.h"
#include "util/user_interface.h"
#include "util/version.h"

AlarmEditorState alarmEditor;

namespace {

constexpr int kToolbarId = 1100;
constexpr int kStatusBarId = 1101;
constexpr int kDays = 7;
constexpr UINT_PTR kRetargetTimer = 1;

// A search navigator has been started and has not ended yet.
std::atomic<bool> navigatorStarting{false};

// The commands in toolbar order; 0 is a separator.
constexpr int kEditorButtons[] = {CommandSaveAndClose,
                                  CommandCancelAndClose,
                                  CommandToggleAlarm,
                                  0,
                                  CommandAddAlarm,
                                  CommandCopyAlarm,
                                  CommandDeleteAlarm,
                                  CommandTestAlarm,
                                  CommandSkipNext,
                                  0,
                                  CommandPreviousAlarm,
                                  CommandNextAlarm,
                                  CommandGotoAlarm,
                                  CommandSearchAlarm,
                                  0,
                                  CommandHelp};

// Editor state of the dialog on screen (one editor at a time).
struct EditorState {
    HWND toolbar = nullptr;
    HWND statusBar = nullptr;
    bool modal = true;
    uint32_t action = 0;
    uint32_t repeatType = 0;
    bool toggleOn = true;
    bool useOn = false;
    int32_t alarmCount = 0;
    int32_t currentOrdinal = 0;
    int retargetTries = 0;
    uint32_t shownInterval = 0;  // the interval as loaded into its box
    // The unit as loaded (kept for its list until the list is made).
    uint32_t unit = 0;
    // Where each field lies in a slot, found once per editor: the layout
    // stays while the editor is open.
    FieldPlace places[kAlarmFieldCount + 1];
    bool placesFound = false;
    // The week days as loaded, for as long as their boxes do not exist.
    bool days[kDays] = {};
};
EditorState editor;

constexpr uint32_t kMaxTypedInterval = 32767;

struct FixedTooltip {
    int id;
    const char* text;
};
constexpr FixedTooltip kFixedTooltips[] = {
    {IDC_EDIT_REPEAT_SOUND, "Makes the sound repeat every three seconds - very annoying"},
    {IDC_EDIT_SUBTLE, "A subtle alarm will not show up in the tray ToolTip"},
    {IDC_EDIT_CASUAL, "A casual alarm will not be executed later if missed"},
    {IDC_EDIT_NEURON, "Makes sure that you are awake by giving you a mini-maths test"},
    {IDC_EDIT_LOG, "Log the execution of this alarm"},
    {IDC_EDIT_ACTION, "Alarm Action"},
    {IDC_EDIT_TEXT, "Description of the Alarm Event"},
    {IDC_EDIT_ALL_DAYS, "Selects all days"},
    {IDC_EDIT_WORK_DAYS, "Mon-Fri"},
    {IDC_EDIT_NO_DAYS, "De-Selects all days"},
    {IDC_EDIT_PARAMETERS, "*.exe file parameters. E.g. '/s'"},
    {IDC_EDIT_REPEAT_TYPE, "What happens after the alarm executes"},
    {IDC_EDIT_TIME, "Time of alarm"},
    {IDC_EDIT_DATE, "Date of alarm"},
    {IDC_EDIT_UNIT, "Repeat Multiple"},
    {IDC_EDIT_INTERVAL, "Repeat Time"},
};

bool checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// Controls made when first needed, not from the dialog's template: the
// interval group (its box, up-down and unit list) when an alarm that repeats
// at an interval is first shown, the seven day boxes with their three buttons
// when a "Selected Days" alarm is. Most openings show neither, and each
// drop-down list is two windows (its list a top-level one), a good part of
// making the dialog. Places in dialog units; in tab order each group follows
// the control of its row before it, as in the template.
struct LateControl {
    int id;
    const char* className;
    const char* text;
    DWORD style;
    DWORD exStyle;
    RECT place;
};
constexpr DWORD kDayBox = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kDaysButton = BS_PUSHBUTTON | WS_TABSTOP;
// The up-down is given its buddy once both exist (UDS_AUTOBUDDY would take
// whichever window was made last); with UDS_ALIGNRIGHT it sits at the box's
// right edge, whatever its own place.
constexpr LateControl kIntervalControls[] = {
    {IDC_EDIT_INTERVAL, "Edit", "", ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE, {92, 98, 132, 111}},
    {IDC_EDIT_INTERVAL_SPIN,
     UPDOWN_CLASSA,
     "",
     UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
     0,
     {132, 98, 142, 111}},
    {IDC_EDIT_UNIT,
     "ComboBox",
     "",
     CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
     0,
     {138, 98, 202, 198}},
};
constexpr LateControl kDayControls[] = {
    {IDC_EDIT_SUNDAY, "Button", "Sun", kDayBox, 0, {92, 99, 118, 109}},
    {IDC_EDIT_SUNDAY + 1, "Button", "Mon", kDayBox, 0, {118, 99, 144, 109}},
    {IDC_EDIT_SUNDAY + 2, "Button", "Tue", kDayBox, 0, {144, 99, 170, 109}},
    {IDC_EDIT_SUNDAY + 3, "Button", "Wed", kDayBox, 0, {170, 99, 196, 109}},
    {IDC_EDIT_SUNDAY + 4, "Button", "Thu", kDayBox, 0, {196, 99, 222, 109}},
    {IDC_EDIT_SUNDAY + 5, "Button", "Fri", kDayBox, 0, {222, 99, 248, 109}},
    {IDC_EDIT_SATURDAY, "Button", "Sat", kDayBox, 0, {248, 99, 274, 109}},
    {IDC_EDIT_ALL_DAYS, "Button", "All", kDaysButton, 0, {92, 112, 126, 125}},
    {IDC_EDIT_WORK_DAYS, "Button", "Work", kDaysButton, 0, {130, 112, 164, 125}},
    {IDC_EDIT_NO_DAYS, "Button", "None", kDaysButton, 0, {168, 112, 202, 125}},
};

// Makes the controls, hidden, in tab order after `previous`, in the dialog's
// font and with their tooltips, as the template's own would be.
template <size_t N>
void makeLateControls(HWND dlg, const LateControl (&controls)[N], HWND previous) {
    const auto font = static_cast<WPARAM>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    for (const LateControl& c : controls) {
        RECT r = c.place;
        MapDialogRect(dlg, &r);
        HWND control = CreateWindowExA(
            c.exStyle | WS_EX_NOPARENTNOTIFY, c.className, c.text, WS_CHILD | c.style, r.left,
            r.top, r.right - r.left, r.bottom - r.top, dlg,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), app.instance, nullptr);
        if (!control) continue;
        SendMessageA(control, WM_SETFONT, font, FALSE);
        SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control;
        for (const FixedTooltip& t : kFixedTooltips)
            if (t.id == c.id) addTooltip(dlg, t.id, t.text);
    }
}

bool dayBoxesMade(HWND dlg) { return GetDlgItem(dlg, IDC_EDIT_SUNDAY) != nullptr; }
bool intervalMade(HWND dlg) { return GetDlgItem(dlg, IDC_EDIT_UNIT) != nullptr; }

// A day as the editor holds it: its box once made, else as loaded.
bool dayTicked(HWND dlg, int day) {
    return dayBoxesMade(dlg) ? checked(dlg, IDC_EDIT_SUNDAY + day) : editor.days[day];
}
void check(HWND dlg, int id, bool on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }
// Only a change: every ShowWindow is a round trip to the window server,
// and a record's load would otherwise make some thirty of them.
void show(HWND dlg, int id, bool visible) {
    HWND control = GetDlgItem(dlg, id);
    const bool shown = (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (control && shown != visible) ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}
uint32_t selection(HWND dlg, int id) {
    const LRESULT s = SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
    return s < 0 ? 0 : static_cast<uint32_t>(s);
}
void select(HWND dlg, int id, uint32_t index) {
    SendDlgItemMessageA(dlg, id, CB_SETCURSEL, index, 0);
}
uint32_t number(HWND dlg, int id) {
    BOOL ok = FALSE;
    const UINT value = GetDlgItemInt(dlg, id, &ok, FALSE);
    return ok ? value : 0;
}
// The interval and the unit as the editor holds them: their controls once
// made, else as loaded.
uint32_t shownInterval(HWND dlg) {
    return intervalMade(dlg) ? number(dlg, IDC_EDIT_INTERVAL) : editor.shownInterval;
}
// A unit past the list's end shows no choice and is saved as the first, as
// an unchosen list is read; it never keeps the unit of the alarm shown before.
uint32_t shownUnit(HWND dlg) {
    if (intervalMade(dlg)) return selection(dlg, IDC_EDIT_UNIT);
    return editor.unit < kRepeatUnitCount ? editor.unit : 0;
}
void showUnit(HWND dlg) {
    const WPARAM choice = editor.unit < kRepeatUnitCount ? editor.unit : static_cast<WPARAM>(-1);
    SendDlgItemMessageA(dlg, IDC_EDIT_UNIT, CB_SETCURSEL, choice, 0);
}

void endEditor(HWND dlg, INT_PTR result) {
    if (editor.modal) {
        EndDialog(dlg, result);
    } else {
        DestroyWindow(dlg);
    }
}

void addEntry(void* context, AutoTextList list, const char* entry) {
    HWND dlg = static_cast<HWND>(context);
    const int id = list == AutoTextTexts ? IDC_EDIT_TEXT : IDC_EDIT_TARGET;
    SendDlgItemMessageA(dlg, id, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(entry));
}

// A drop-down list's entries in one pass, with its drawing off meanwhile:
// the list updates its scroll range once, not once an entry.
template <typename Name>
void fillList(HWND dlg, int id, uint32_t count, Name name) {
    HWND list = GetDlgItem(dlg, id);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (uint32_t i = 0; i < count; ++i)
        SendMessageA(list, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(name(i)));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

void makeDayControls(HWND dlg) {
    if (dayBoxesMade(dlg)) return;
    HWND unit = GetDlgItem(dlg, IDC_EDIT_UNIT);
    makeLateControls(dlg, kDayControls, unit ? unit : GetDlgItem(dlg, IDC_EDIT_REPEAT_TYPE));
    for (int d = 0; d < kDays; ++d) check(dlg, IDC_EDIT_SUNDAY + d, editor.days[d]);
}

void makeIntervalControls(HWND dlg) {
    if (intervalMade(dlg)) return;
    makeLateControls(dlg, kIntervalControls, GetDlgItem(dlg, IDC_EDIT_REPEAT_TYPE));
    HWND spin = GetDlgItem(dlg, IDC_EDIT_INTERVAL_SPIN);
    SendMessageA(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_EDIT_INTERVAL)),
                 0);
    SendMessageA(spin, UDM_SETRANGE32, 0, kMaxTypedInterval);
    fillList(dlg, IDC_EDIT_UNIT, kRepeatUnitCount, [](uint32_t u) { return kRepeatUnitNames[u]; });
    SetDlgItemInt(dlg, IDC_EDIT_INTERVAL, editor.shownInterval, FALSE);
    showUnit(dlg);
}

void updateControls(HWND dlg) {
    const EditorControls c =
        editorControls(editor.action, editor.repeatType, editor.useOn, alarmEditor.templateEditing);
    show(dlg, IDC_EDIT_TARGET, c.target);
    show(dlg, IDC_EDIT_TARGET_LABEL, c.target);
    show(dlg, IDC_EDIT_CHANGE, c.change);
    show(dlg, IDC_EDIT_PARAMETERS, c.parameters);
    show(dlg, IDC_EDIT_PARAMETERS_LABEL, c.parameters);
    SetDlgItemTextA(dlg, IDC_EDIT_TARGET_LABEL, c.targetLabel);
    if (c.changeTip) addTooltip(dlg, IDC_EDIT_CHANGE, c.changeTip);
    addTooltip(dlg, IDC_EDIT_TARGET, c.targetTip);
    show(dlg, IDC_EDIT_REPEAT_SOUND, c.repeatSound);

    show(dlg, IDC_EDIT_TIMING_GROUP, c.timing);
    show(dlg, IDC_EDIT_USE, c.timing);
    show(dlg, IDC_EDIT_VALUE, c.timing);
    if (c.timing) {
        editor.useOn = checked(dlg, IDC_EDIT_USE);
        EnableWindow(GetDlgItem(dlg, IDC_EDIT_VALUE), editor.useOn);
        SetDlgItemTextA(dlg, IDC_EDIT_TIMING_GROUP, c.timingCaption);
        addTooltip(dlg, IDC_EDIT_USE, c.useTip);
        addTooltip(dlg, IDC_EDIT_VALUE, c.valueTip);
    }
    show(dlg, IDC_EDIT_NEURON, c.neuron);

    if (c.days) makeDayControls(dlg);
    for (int id = IDC_EDIT_ALL_DAYS; id <= IDC_EDIT_SATURDAY; ++id) show(dlg, id, c.days);
    if (c.interval) makeIntervalControls(dlg);
    show(dlg, IDC_EDIT_INTERVAL, c.interval);
    show(dlg, IDC_EDIT_UNIT, c.interval);
    show(dlg, IDC_EDIT_INTERVAL_SPIN, c.interval);
    EnableWindow(GetDlgItem(dlg, IDC_EDIT_TIME), c.pickersEnabled);
    EnableWindow(GetDlgItem(dlg, IDC_EDIT_DATE), c.pickersEnabled);
    // "Skip Next" for the rules that come back by themselves.
    const bool skips =
        editorButtonEnabled(CommandSkipNext, editorTarget.mode, alarmEditor.templateEditing) &&
        (editor.repeatType == RepeatEvery || editor.repeatType == RepeatSelectedDays);
    SendMessageA(editor.toolbar, TB_ENABLEBUTTON, CommandSkipNext, MAKELONG(skips, 0));
}

// The fields of one slot from one read of its bytes, as readNumber and
// readText give them (a slot the bulk read cannot hold is read field by field).
class SlotFields {
  public:
    explicit SlotFields(int32_t slot) : slot_(slot) {
        if (!editor.placesFound) {
            for (uint32_t field = 1; field <= kAlarmFieldCount; ++field)
                editor.places[field] = fieldPlace(field);
            editor.placesFound = true;
        }
        visitSlots(static_cast<uint32_t>(slot), static_cast<uint32_t>(slot) + 1,
                   [&](int32_t, uint16_t, const uint8_t* bytes) {
                       if (bytes) bytes_.assign(bytes, bytes + recordFile.recordSize);
                       return true;
                   });
    }
    uint32_t number(uint32_t field) const { return numberAt(slot_, held(), editor.places[field]); }
    void text(uint32_t field, char* buffer, size_t size) const {
        textAt(slot_, held(), editor.places[field], buffer, size);
    }

  private:
    const uint8_t* held() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    int32_t slot_;
    std::vector<uint8_t> bytes_;
};

// The alarm's ordinal and the number of alarms: the last scan's while no
// write since can have changed them (a pass over the file costs 7-11 ms at
// 65,535 alarms under Wine), else in one pass over the slots.
void countAlarms(int32_t slot, int32_t* ordinal, int32_t* count) {
    if (scannedAlarmCount(slot, ordinal, count)) return;
    int32_t seen = 0, at = -1;
    visitSlots(0, recordFile.capacity, [&](int32_t s, uint16_t status, const uint8_t*) {
        if (status != StatusInUse) return false;
        ++seen;
        if (s == slot) at = seen;
        return false;
    });
    *ordinal = at;
    *count = seen;
}

// The time the two pickers show together; false when they name no time.
bool pickerTime(HWND dlg, TimeValue* time) {
    SYSTEMTIME clock{}, date{};
    SendDlgItemMessageA(dlg, IDC_EDIT_TIME, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&clock));
    SendDlgItemMessageA(dlg, IDC_EDIT_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
    clock.wYear = date.wYear;
    clock.wMonth = date.wMonth;
    clock.wDayOfWeek = date.wDayOfWeek;
    clock.wDay = date.wDay;
    return civilToTime(toCivilTime(clock), time);
}

void updateStatusBar() {
    char text[64];
    const int32_t slot = editorTarget.slot;
    const bool inUse = getStatus(slot) == StatusInUse;
    if (!alarmEditor.templateEditing) {
        if (inUse)
            countAlarms(slot, &editor.currentOrdinal, &editor.alarmCount);
        else
            editor.currentOrdinal = -1;
    }
    editorSlotStatusText(alarmEditor.templateEditing, inUse, slot, recordFile.capacity,
                         editor.currentOrdinal, editor.alarmCount, text, sizeof(text));
    SendMessageA(editor.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(editor.statusBar, SB_SETTEXTA, 1,
                 reinterpret_cast<LPARAM>(editorOnOffStatusText(editor.toggleOn)));
}

void setPickers(HWND dlg, TimeValue value) {
    CivilTime civil{};
    SYSTEMTIME time;
    if (timeToCivil(value, &civil)) {
        time = toSystemTime(civil);
    } else {
        GetLocalTime(&time);
    }
    SendDlgItemMessageA(dlg, IDC_EDIT_TIME, DTM_SETSYSTEMTIME, GDT_VALID,
                        reinterpret_cast<LPARAM>(&time));
    SendDlgItemMessageA(dlg, IDC_EDIT_DATE, DTM_SETSYSTEMTIME, GDT_VALID,
                        reinterpret_cast<LPARAM>(&time));
}

// slot -1: the new-alarm defaults.
void loadRecord(HWND dlg, int32_t slot) {
    acquireDatabase();
    uint32_t repeatInterval, repeatUnit, repeatSound, enabled, warnOrCutoff, flags;
    uint32_t days[kDays] = {};
    char text[kAlarmTextWidth] = {}, target[kTargetWidth] = {},
         parameters[kRunParametersWidth] = {};
    TimeValue time;
    if (slot < 0) {
        // An instant alarm's due time was stored by its opener.
        time = newAlarmTime(editorTarget.mode == InstantBlank ? readAlarmTime(editorTarget.slot)
                                                              : localNowValue());
        enabled = NewAlarmDefaults::enabled;
        editor.repeatType = NewAlarmDefaults::repeatType;
        editor.action = NewAlarmDefaults::action;
        warnOrCutoff = NewAlarmDefaults::warnOrCutoff;
        repeatSound = NewAlarmDefaults::repeatSound;
        flags = NewAlarmDefaults::flags;
        repeatInterval = NewAlarmDefaults::repeatInterval;
        repeatUnit = NewAlarmDefaults::repeatUnit;
    } else {
        const SlotFields fields(slot);
        time = makeTime(fields.number(FieldTimeLow), fields.number(FieldTimeHigh));
        editor.repeatType = fields.number(FieldRepeatType);
        repeatInterval = fields.number(FieldRepeatInterval);
        repeatUnit = fields.number(FieldRepeatUnit);
        repeatSound = fields.number(FieldRepeatSound);
        enabled = fields.number(FieldEnabled);
        editor.action = fields.number(FieldAction);
        warnOrCutoff = fields.number(FieldWarnOrCutoff);
        fields.text(FieldAlarmText, text, sizeof(text));
        fields.text(FieldTarget, target, sizeof(target));
        fields.text(FieldRunParameters, parameters, sizeof(parameters));
        flags = fields.number(FieldFlags);
        for (int d = 0; d < kDays; ++d) days[d] = fields.number(weekDayField(d));
    }
    editor.toggleOn = enabled == 1;
    // A warning or cut-off is in use exactly when it has a value.
    editor.useOn = static_cast<int32_t>(warnOrCutoff) > 0;

    select(dlg, IDC_EDIT_REPEAT_TYPE, editor.repeatType);
    setPickers(dlg, time);
    SendMessageA(editor.toolbar, TB_CHECKBUTTON, CommandToggleAlarm, MAKELONG(editor.toggleOn, 0));
    check(dlg, IDC_EDIT_REPEAT_SOUND, repeatSound != 0);
    check(dlg, IDC_EDIT_USE, editor.useOn);
    SetDlgItemInt(dlg, IDC_EDIT_VALUE, warnOrCutoff, FALSE);
    select(dlg, IDC_EDIT_ACTION, editor.action);
    editor.shownInterval = repeatInterval;
    editor.unit = repeatUnit;
    if (intervalMade(dlg)) {  // once its box is made
        SetDlgItemInt(dlg, IDC_EDIT_INTERVAL, repeatInterval, FALSE);
        showUnit(dlg);
    }
    SetDlgItemTextA(dlg, IDC_EDIT_TEXT, text);
    SetDlgItemTextA(dlg, IDC_EDIT_TARGET, target);
    SetDlgItemTextA(dlg, IDC_EDIT_PARAMETERS, parameters);
    check(dlg, IDC_EDIT_LOG, flags & AlarmFlags::Log);
    check(dlg, IDC_EDIT_NEURON, flags & AlarmFlags::Neuron);
    check(dlg, IDC_EDIT_SUBTLE, flags & AlarmFlags::Subtle);
    check(dlg, IDC_EDIT_CASUAL, flags & AlarmFlags::Casual);
    for (int d = 0; d < kDays; ++d) {
        editor.days[d] = days[d] != 0;
        check(dlg, IDC_EDIT_SUNDAY + d, editor.days[d]);  // once its box is made
    }

    updateStatusBar();
    updateControls(dlg);
    releaseDatabase();
}

// Every value is written whether its control is visible or not: a hidden
// control keeps and saves what it last held.
void saveRecord(HWND dlg) {
    // The user was told when the editor opened: nothing can be stored.
    if (dataLocations.databaseReadOnly || !beginUserChange()) return;
    acquireDatabase();
    // Every field of the record, and the moves of repeating alarms, land as one.
    RecordChange change;
    editorTarget.mode = EditExisting;
    const int32_t slot = editorTarget.slot;
    writeNumber(slot, FieldRepeatType, selection(dlg, IDC_EDIT_REPEAT_TYPE));
    const bool on = SendMessageA(editor.toolbar, TB_ISBUTTONCHECKED, CommandToggleAlarm, 0) != 0;
    writeNumber(slot, FieldEnabled, on ? 1 : 0);

    TimeValue time;
    if (pickerTime(dlg, &time)) writeAlarmTime(slot, time);

    for (int d = 0; d < kDays; ++d) {
        writeNumber(slot, weekDayField(d), dayTicked(dlg, d) ? 1 : 0);
    }
    writeNumber(slot, FieldRepeatUnit, shownUnit(dlg));
    // The up-down's range; a longer number typed in is held to it. A stored
    // value only shown is kept as it is: browsing past an alarm never changes it.
    uint32_t interval = shownInterval(dlg);
    if (interval != editor.shownInterval && interval > kMaxTypedInterval)
        interval = kMaxTypedInterval;
    writeNumber(slot, FieldRepeatInterval, storedRepeatInterval(interval));
    writeNumber(slot, FieldRepeatSound, checked(dlg, IDC_EDIT_REPEAT_SOUND) ? 1 : 0);
    writeNumber(slot, FieldAction, selection(dlg, IDC_EDIT_ACTION));
    writeNumber(slot, FieldWarnOrCutoff, number(dlg, IDC_EDIT_VALUE));

    char text[kAlarmTextMaxLength + 1];
    GetDlgItemTextA(dlg, IDC_EDIT_TEXT, text, sizeof(text));
    writeText(slot, FieldAlarmText, text);
    char target[kTargetMaxLength + 1];
    GetDlgItemTextA(dlg, IDC_EDIT_TARGET, target, sizeof(target));
    writeText(slot, FieldTarget, target);
    char parameters[kRunParametersMaxLength + 1];
    GetDlgItemTextA(dlg, IDC_EDIT_PARAMETERS, parameters, sizeof(parameters));
    writeText(slot, FieldRunParameters, parameters);
    writeNumber(slot, FieldFlags,
                flagsFromBoxes(checked(dlg, IDC_EDIT_CASUAL), checked(dlg, IDC_EDIT_SUBTLE),
                               checked(dlg, IDC_EDIT_NEURON), checked(dlg, IDC_EDIT_LOG)));
    // A repeating alarm saved with a past time moves on to its next occurrence.
    advanceAlarms(localNowValue());
    change.commit();
    releaseDatabase();
    endUserChange();
}

// "Skip Next": the pickers move from the time they show to the occurrence
// after it, by the rule the editor shows; Save keeps it, as any edit.
void skipNextTime(HWND dlg) {
    RepeatRule rule;
    rule.repeatType = selection(dlg, IDC_EDIT_REPEAT_TYPE);
    rule.repeatInterval = storedRepeatInterval(shownInterval(dlg));
    rule.repeatUnit = shownUnit(dlg);
    for (int d = 0; d < kDays; ++d)
        if (dayTicked(dlg, d)) rule.weekDays |= static_cast<uint8_t>(1u << d);
    TimeValue shown = 0, moved = 0;
    if (pickerTime(dlg, &shown) && skipNextOccurrence(rule, shown, localNowValue(), &moved))
        setPickers(dlg, moved);
}

void showSlot(HWND dlg, int32_t slot) {
    editorTarget.slot = slot;
    loadRecord(dlg, slot);
}

void createToolbar(HWND dlg) {
    editor.toolbar = createFlatToolbar(dlg, kToolbarId);
    addToolbarButtons(editor.toolbar, kEditorButtons, std::size(kEditorButtons), 3);
    for (int command : kEditorButtons) {
        if (!command) continue;
        SendMessageA(
            editor.toolbar, TB_ENABLEBUTTON, command,
            MAKELONG(editorButtonEnabled(command, editorTarget.mode, alarmEditor.templateEditing),
                     0));
    }
}

void initialise(HWND dlg) {
    uiKillTimer(AlarmTimer);
    alarmEditor.window = dlg;
    alarmEditor.open = true;
    createToolbar(dlg);
    for (const FixedTooltip& t : kFixedTooltips) addTooltip(dlg, t.id, t.text);

    editor.statusBar =
        CreateStatusWindowA(WS_CHILD | WS_VISIBLE, TOCKWISE_TITLE, dlg, kStatusBarId);
    const int parts[2] = {scaleForDpi(250, windowDpi(dlg)), -1};
    SendMessageA(editor.statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    static const auto acceptFiles =
        systemFunction<decltype(DragAcceptFiles)>(SystemLibrary::Shell32, "DragAcceptFiles");
    if (acceptFiles) acceptFiles(dlg, TRUE);

    SendDlgItemMessageA(dlg, IDC_EDIT_TEXT, CB_LIMITTEXT, 295, 0);
    SendDlgItemMessageA(dlg, IDC_EDIT_TARGET, CB_LIMITTEXT, 295, 0);
    fillList(dlg, IDC_EDIT_ACTION, kActionCount, [](uint32_t a) { return kActions[a].name; });
    fillList(dlg, IDC_EDIT_REPEAT_TYPE, kRepeatTypeCount,
             [](uint32_t r) { return kRepeatTypes[r].name; });
    // The auto-text entries may be many: both lists take them drawing nothing.
    for (int id : {IDC_EDIT_TEXT, IDC_EDIT_TARGET})
        SendDlgItemMessageA(dlg, id, WM_SETREDRAW, FALSE, 0);
    loadAutoText(addEntry, dlg);
    for (int id : {IDC_EDIT_TEXT, IDC_EDIT_TARGET})
        SendDlgItemMessageA(dlg, id, WM_SETREDRAW, TRUE, 0);

    if (editorTarget.mode == NewBlank || editorTarget.mode == InstantBlank) {
        loadRecord(dlg, -1);
    } else {
        loadRecord(dlg, editorTarget.slot);
        // A navigator left open by the main window's search follows this
        // editor; one that is still on its way is claimed once it is up.
        if (!(messageBoxes.open.load() > 0 && retargetSearchNavigator(dlg)) &&
            navigatorStarting.load()) {
            SetTimer(dlg, kRetargetTimer, 50, nullptr);
        }
    }
}

void chooseTarget(HWND dlg) {
    char path[kPathSize] = {};
    const uint32_t a = editor.action;
    if (actionInfo(a).target == TargetFolder) {
        // The folder browser needs COM on this thread (the UI thread keeps it).
        if (!comReadyOnThisThread()) return;
        BROWSEINFOA browse{};
        browse.hwndOwner = dlg;
        browse.pszDisplayName = path;
        browse.lpszTitle = "Choose Folder";
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
        static const auto browseFolder = systemFunction<decltype(SHBrowseForFolderA)>(
            SystemLibrary::Shell32, "SHBrowseForFolderA");
        static const auto pathOf = systemFunction<decltype(SHGetPathFromIDListA)>(
            SystemLibrary::Shell32, "SHGetPathFromIDListA");
        if (!browseFolder || !pathOf) return;
        if (LPITEMIDLIST chosen = browseFolder(&browse)) {
            if (pathOf(chosen, path)) SetDlgItemTextA(dlg, IDC_EDIT_TARGET, path);
            static const auto release =
                systemFunction<decltype(CoTaskMemFree)>(SystemLibrary::Ole32, "CoTaskMemFree");
            if (release) release(chosen);
        }
        return;
    }
    GetDlgItemTextA(dlg, IDC_EDIT_TARGET, path, sizeof(path));
    if (chooseDataFile(dlg, path, actionInfo(a).fileFilter, ChooseOpen)) {
        SetDlgItemTextA(dlg, IDC_EDIT_TARGET, path);
    }
}

void onDroppedFiles(HWND dlg, HDROP drop) {
    // The shell is loaded: the editor accepted files through it.
    static const auto queryFile =
        systemFunction<decltype(DragQueryFileA)>(SystemLibrary::Shell32, "DragQueryFileA");
    static const auto finish =
        systemFunction<decltype(DragFinish)>(SystemLibrary::Shell32, "DragFinish");
    char path[kPathSize] = {};
    if (queryFile && queryFile(drop, 0, path, sizeof(path) - 1) > 0) {
        SetDlgItemTextA(dlg, IDC_EDIT_TARGET, path);
    }
    if (finish) finish(drop);
}

int32_t matchAtOrAfterStart() {
    if (getStatus(0) == StatusInUse && recordMatches(0) != -1) return 0;
    return searchForward(0);
}

void startNavigator(HWND owner, HWND target) {
    navigatorStarting = true;
    std::thread([owner, target] {
        boxRequest.mode = BoxNavigator;
        boxRequest.line1 = "Search for...";
        boxRequest.result = reinterpret_cast<intptr_t>(target);
        showMessageBox(owner);
        navigatorStarting = false;
    }).detach();
}

// The retarget timer: a navigator started just before this editor opened.
void claimNavigator(HWND dlg) {
    if (retargetSearchNavigator(dlg) || !navigatorStarting.load() || ++editor.retargetTries > 40) {
        KillTimer(dlg, kRetargetTimer);
    }
}

void searchStep(HWND dlg, bool forward) {
    setSearchStatus("");
    saveRecord(dlg);
    acquireDatabase();
    const int32_t s =
        forward ? searchForward(editorTarget.slot) : searchBackward(editorTarget.slot);
    releaseDatabase();
    if (s == -1) {
        setSearchStatus("No Match Found");
        return;
    }
    showSlot(dlg, s);
}

void deleteCommand(HWND dlg) {
    boxRequest.mode = BoxConfirm;
    boxRequest.line2 = "Confirm?";
    if (showMessageBox(app.mainWindow) != BoxFirstButton) return;
    const int32_t count = editor.alarmCount;
    const int32_t ordinal = editor.currentOrdinal;
    const int32_t deleted = editorTarget.slot;  // the held slot is emptied by the deletion
    deleteRecord(deleted);
    const DeleteFollowOn next = deleteFollowOn(ordinal, count, alarmEditor.templateEditing);
    if (next == EndEditor) {
        endEditor(dlg, CommandDeleteAlarm);
        return;
    }
    // What is shown now is an alarm that exists: a later Cancel must not
    // delete it as the never-saved new one that was just removed.
    editorTarget.mode = EditExisting;
    showSlot(dlg, next == ShowFirstAlarm ? recordAt(1) : previousRecord(deleted));
}

void gotoCommand(HWND dlg) {
    saveRecord(dlg);
    char input[300];
    formatDecimal(editor.currentOrdinal, input, sizeof(input));
    boxRequest.mode = BoxInput;
    boxRequest.line1 = "Goto";
    boxRequest.line3 = input;
    if (showMessageBox(dlg) != BoxFirstButton) return;
    const int32_t s = recordAt(static_cast<int32_t>(parseDecimal(input)));
    if (s == -1) {
        recordError(ErrorNoAlarm);
        return;
    }
    showSlot(dlg, s);
}

void onToolbarCommand(HWND dlg, int command) {
    switch (command) {
        case CommandSaveAndClose:
            saveRecord(dlg);
            endEditor(dlg, command);
            break;
        case CommandCancelAndClose:
            if (editorTarget.mode != EditExisting) editorTarget.mode = CancelledNew;
            endEditor(dlg, command);
            break;
        case CommandToggleAlarm:
            editor.toggleOn =
                SendMessageA(editor.toolbar, TB_ISBUTTONCHECKED, CommandToggleAlarm, 0) != 0;
            updateStatusBar();
            break;
        case CommandAddAlarm: {
            saveRecord(dlg);
            const int32_t s = addAlarm();
            if (s == -1) {
                recordError(ErrorNoFreeSlot);
                break;
            }
            editorTarget.slot = s;
            loadRecord(dlg, editorTarget.mode == NewBlank ? -1 : s);
            break;
        }
        case CommandCopyAlarm: {
            saveRecord(dlg);
            // Filled at once, so the slot never holds stale fields of a
            // reused deleted alarm, and new until saved, so Cancel removes it.
            const int32_t s = copyAlarm(editorTarget.slot);
            if (s == -1) break;
            editorTarget.slot = s;
            updateStatusBar();
            break;
        }
        case CommandDeleteAlarm:
            deleteCommand(dlg);
            break;
        case CommandTestAlarm:
            saveRecord(dlg);
            runnerExecuteAction(editorTarget.slot);
            break;
        case CommandPreviousAlarm: {
            saveRecord(dlg);
            int32_t s = previousRecord(editorTarget.slot);
            if (s < 0 || s == editorTarget.slot) s = recordAt(countRecords());
            showSlot(dlg, s);
            break;
        }
        case CommandNextAlarm: {
            saveRecord(dlg);
            int32_t s = nextRecord(editorTarget.slot);
            if (s < 0 || s == editorTarget.slot) s = firstRecord();
            showSlot(dlg, s);
            break;
        }
        case CommandGotoAlarm:
            gotoCommand(dlg);
            break;
        case CommandSearchAlarm:
            saveRecord(dlg);
            if (searchForAlarm(dlg, dlg)) showSlot(dlg, editorTarget.slot);
            break;
        case CommandHelp:
            openReadMe(dlg);
            break;
        case CommandSkipNext:
            skipNextTime(dlg);
            break;
        default:
            break;
    }
}

void onControl(HWND dlg, int id) {
    switch (id) {
        case IDC_EDIT_ACTION:
            editor.action = selection(dlg, IDC_EDIT_ACTION);
            updateControls(dlg);
            break;
        case IDC_EDIT_REPEAT_TYPE:
            editor.repeatType = selection(dlg, IDC_EDIT_REPEAT_TYPE);
            updateControls(dlg);
            break;
        case IDC_EDIT_USE:
            editor.useOn = checked(dlg, IDC_EDIT_USE);
            SetDlgItemInt(dlg, IDC_EDIT_VALUE, editor.useOn ? 10 : 0, FALSE);
            updateControls(dlg);
            break;
        case IDC_EDIT_ALL_DAYS:
        case IDC_EDIT_NO_DAYS:
        case IDC_EDIT_WORK_DAYS:
            for (int d = 0; d < kDays; ++d) {
                const bool on =
                    id == IDC_EDIT_ALL_DAYS || (id == IDC_EDIT_WORK_DAYS && d >= 1 && d <= 5);
                check(dlg, IDC_EDIT_SUNDAY + d, on);
            }
            break;
        case IDC_EDIT_CHANGE:
            chooseTarget(dlg);
            break;
        default:
            break;
    }
}

void onWheel(HWND dlg, int delta) {
    if (settings.wheelMode == WheelBoxes) {
        if (HWND focus = GetFocus()) {
            SendMessageA(focus, WM_KEYDOWN, delta < 0 ? VK_ADD : VK_SUBTRACT, 0);
        }
    } else if (settings.wheelMode == WheelBrowsing) {
        saveRecord(dlg);
        const int32_t s =
            delta < 0 ? nextRecord(editorTarget.slot) : previousRecord(editorTarget.slot);
        // No wrap-around: at either end the same alarm stays.
        showSlot(dlg, s < 0 ? editorTarget.slot : s);
    }
}

INT_PTR CALLBACK editorProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            initialise(dlg);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if ((id >= CommandSaveAndClose && id <= CommandHelp) || id == CommandSkipNext) {
                onToolbarCommand(dlg, id);
            } else {
                onControl(dlg, id);
            }
            return TRUE;
        }
        case WM_NOTIFY:
            return answerToolbarTooltip(reinterpret_cast<NMHDR*>(lParam), editor.toggleOn);
        case WM_DROPFILES:
            onDroppedFiles(dlg, reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_MOUSEWHEEL:
            onWheel(dlg, GET_WHEEL_DELTA_WPARAM(wParam));
            return TRUE;
        case WM_HELP:  // F1 anywhere in the editor
            openReadMe(dlg);
            return TRUE;
        case kSearchNext:
        case kSearchPrevious:
            searchStep(dlg, message == kSearchNext);
            return TRUE;
        case WM_TIMER:
            if (wParam == kRetargetTimer) claimNavigator(dlg);
            return TRUE;
        case WM_ACTIVATE:
            // Shown or clicked: a navigator stepping this editor stays in front.
            if (LOWORD(wParam) != WA_INACTIVE) raiseSearchNavigatorAbove(dlg);
            return FALSE;
        case WM_DESTROY:
            alarmEditor.open = false;
            alarmEditor.window = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR runAlarmEditor(HWND owner) {
    if (dataLocations.databaseReadOnly) tellDatabaseReadOnly();
    editor = EditorState{};
    return DialogBoxParamA(app.instance, MAKEINTRESOURCEA(IDD_ALARM_EDITOR), owner, editorProc, 0);
}

HWND createAlarmEditor(HWND owner) {
    if (dataLocations.databaseReadOnly) tellDatabaseReadOnly();
    editor = EditorState{};
    editor.modal = false;
    return CreateDialogParamA(app.instance, MAKEINTRESOURCEA(IDD_ALARM_EDITOR), owner, editorProc,
                              0);
}

bool searchForAlarm(HWND owner, HWND target) {
    char input[300] = {};
    boxRequest.mode = BoxInput;
    boxRequest.line1 = "Search for...";
    boxRequest.line3 = input;
    if (showMessageBox(owner) != BoxFirstButton || textLength(input) < 3) return false;
    acquireDatabase();
    copyText(input, recordFile.searchText);
    const int32_t s = matchAtOrAfterStart();
    releaseDatabase();
    if (s == -1) {
        boxRequest.mode = BoxMessage;
        boxRequest.line2 = "No Match Found";
        showMessageBox(app.mainWindow);
        return false;
    }
    editorTarget.slot = s;
    startNavigator(owner, target);
    return true;
}
