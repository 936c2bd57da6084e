#pragma once
// AlarmEditor: dialog template 1002 "Alarm Details". Shows editorTarget.slot (or
// the new-alarm defaults), writes it back, moves between alarms and searches.
// Its opener sets editorTarget.slot and editorTarget.mode first and, afterwards, deletes a
// slot left in CancelledNew (see openEditor in core/commands.h).
#include <windows.h>

#include <cstdint>

// The search navigator steps the editor by posting it kSearchNext and
// kSearchPrevious (message_box.h).

// One instance (alarmEditor) owned by this module. UI thread.
struct AlarmEditorState {
    bool open = false;             // from initialisation until the dialog ends
    bool templateEditing = false;  // set by the options sheet while a template is edited
    HWND window = nullptr;         // the open editor, or null
};
extern AlarmEditorState alarmEditor;

// Runs the editor modally on the calling thread. Returns the command that
// ended it (1 save, 2 cancel, or 6 after deleting the last alarm).
INT_PTR runAlarmEditor(HWND owner);

// The editor as a modeless window, for tests that drive it message by
// message. It ends (and destroys itself) exactly where the modal one would.
HWND createAlarmEditor(HWND owner);

// The search that the editor's and the main window's "Search for Alarm"
// share: asks for the text (box owned by owner), finds the first alarm that
// matches and starts the search navigator targeting target. True when a
// match was found: editorTarget.slot is then that alarm.
bool searchForAlarm(HWND owner, HWND target);
