#pragma once
// The options sheet "Tockwise 1.27": four pages (Alarms, Time Sync, Files,
// Misc) that edit the settings, the two alarm templates, the exclusion zone,
// the time synchronisation and where the alarm database lives.
#include <windows.h>

#include <cstdint>

// Command 2008. Runs the sheet modally; when it closes, by OK or Cancel alike,
// the settings file is written, lastScanTime becomes now and the alarms are
// rescanned. A call while the
// sheet is open (optionsSheet.open) does nothing.
void showOptions();

// Sets the controls of one page from the settings.
void refreshOptionControls(HWND page);

// The auto-start registry value: written with the quoted program path and
// " /q" when on, deleted when off. Failures leave the registry as it was.
void applyAutoStart(bool on);

// The alarm editor as the template buttons open it: modally over owner, on
// slot, with alarmEditor.templateEditing set meanwhile; editorTarget.mode tells how it ended.
void editTemplateInEditor(HWND owner, int32_t slot);

// One instance (optionsSheet) owned by this module. UI thread.
struct OptionsSheetState {
    bool open = false;
    // What the template buttons call: a pointer so the Windows tests can
    // stand in for the editor.
    void (*templateEditor)(HWND owner, int32_t slot) = editTemplateInEditor;
};
extern OptionsSheetState optionsSheet;
