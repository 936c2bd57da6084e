/*
 * Runs the options as a modal property sheet whose controls are driven by the row tables in
 * kOptionsPages. showOptions builds the pages; pageProc fills a page from settings when its dialog
 * is created, stores clicked rows through storeChangedRow and stores the others through storePage
 * when the page is left. Storing a row can run a hook that carries the new value on to the Run
 * key, the status bar or dependent controls. Rows are stored under settingsLock. The template and
 * file buttons work on the record database, which is acquired before records are touched and
 * released before the template editor opens.
 */
#include "ui/options/options_sheet.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/win32/system_time.h"
#include "resource.h"
#include "schedule/alarm_exchange.h"
#include "schedule/alarm_scan.h"
#include "schedule/database_switch.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/extra_settings.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/dialogs/alarm_editor.h"
#include "ui/dialogs/folder_window.h"
#include "ui/options/options_rules.h"
#include "ui/presentation/main_children.h"
#include "util/text.h"
#include "util/time_value.h"
#include "util/user_interface.h"
#include "util/version.h"

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "Tockwise.exe";
// Pairs of label and pattern separated by nulls. The list ends at an empty string, made by the
// written \0 plus the literal's own terminator, so that last \0 has to stay.
constexpr const char kDataFilesFilter[] = "Data Files\0*.dat\0All Files\0*.*\0";
constexpr const char kCalendarFilter[] = "Calendar Files (*.ics)\0*.ics\0All Files\0*.*\0";

// The number is put there by pageProc in WM_INITDIALOG, so this and rowsOf give the right page
// from then on, not before.
OptionsPage pageOf(HWND page) {
    return static_cast<OptionsPage>(GetWindowLongPtrA(page, GWLP_USERDATA));
}

// --- control helpers ------------------------------------------------------

void fillCombo(HWND page, int id, ChoiceList list) {
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < list.count; ++i)
        SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.names[i]));
}

// An index past the end of the list clears the selection, and comboValue then keeps the stored
// value instead of replacing it.
void setCombo(HWND page, int id, uint32_t index) {
    SendDlgItemMessageA(page, id, CB_SETCURSEL, index, 0);
}

// A combo without a selection keeps the stored value.
uint32_t comboValue(HWND page, int id, uint32_t current) {
    LRESULT selection = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return selection == CB_ERR ? current : static_cast<uint32_t>(selection);
}

void setCheck(HWND page, int id, uint32_t value) {
    CheckDlgButton(page, id, value ? BST_CHECKED : BST_UNCHECKED);
}

// Yields 1 or 0, so a box in the indeterminate state counts as off.
uint32_t checkValue(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on); }

// Only the hour and minute of the exclusion times count, so they are shown
// on today's date: a picker cannot show the default 0 (a day in 1601), and
// some refuse it without saying so.
void setPicker(HWND page, int id, TimeValue value, bool timeOnly) {
    CivilTime civil{};
    // A value that has no calendar form is shown as the current time.
    if (!timeToCivil(value, &civil)) civil = platformLocalTime();
    if (timeOnly) {
        // With timeOnly, a stored 22:30 of any date becomes 22:30 today. The date is borrowed for
        // display, and pickerValue later reads it back along with the time.
        CivilTime today = platformLocalTime();
        today.hour = civil.hour;
        today.minute = civil.minute;
        today.second = civil.second;
        today.milliseconds = 0;
        civil = today;
    }
    SYSTEMTIME shown = toSystemTime(civil);
    SendDlgItemMessageA(page, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&shown));
}

// Falls back to current both when the picker reports no valid date, as one with its check box
// cleared does, and when the date cannot be converted.
TimeValue pickerValue(HWND page, int id, TimeValue current) {
    SYSTEMTIME picked{};
    if (SendDlgItemMessageA(page, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&picked)) !=
        GDT_VALID)
        return current;
    TimeValue value = current;
    return civilToTime(toCivilTime(picked), &value) ? value : current;
}

void storeText(HWND page, int id, char* out, size_t size) {
    // The text goes through a local buffer because out is cleared before it is filled. Text that
    // does not fit in kPathSize is cut here.
    char text[kPathSize] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    std::memset(out, 0, size);  // no stale bytes behind the text in the saved file
    copyText(text, out, size);
}

// --- enable rules ---------------------------------------------------------

void enableTemplateButtons(HWND page) {
    bool normal = false;
    bool instant = false;
    if (tryAcquireDatabase()) {
        normal = findStatus(StatusNormalTemplate, 0) >= 0;
        instant = findStatus(StatusInstantTemplate, 0) >= 0;
        releaseDatabase();
    }
    enable(page, IDC_OPT_NORMAL_DELETE, normal);
    enable(page, IDC_OPT_INSTANT_DELETE, instant);
}

void enableExclusionPickers(HWND page) {
    bool on = settings.exclusionEnabled != 0;
    enable(page, IDC_OPT_EXCLUSION_START, on);
    enable(page, IDC_OPT_EXCLUSION_END, on);
}

void enableRangeControls(HWND page) {
    bool on = settings.syncRangeEnabled != 0;
    enable(page, IDC_OPT_RANGE_LOW, on);
    enable(page, IDC_OPT_RANGE_HIGH, on);
    enable(page, IDC_OPT_RANGE_RESET, on);
}

// --- storing ----------------------------------------------------------------

// The main window's status bar follows the box. The bar itself is looked at,
// not only showStatusBar, which "Restore Defaults" may have set meanwhile.
void applyStatusBar(bool on) {
    // The handle may outlive its window. Forgetting a dead one lets the next lines create a new
    // bar instead of treating the old one as present.
    if (mainChildren.statusBar && !IsWindow(mainChildren.statusBar))
        mainChildren.statusBar = nullptr;
    if (on && !mainChildren.statusBar && app.mainWindow) {
        mainChildren.statusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, TOCKWISE_TITLE,
                                                     app.mainWindow, kStatusBarId);
    } else if (!on && mainChildren.statusBar) {
        DestroyWindow(mainChildren.statusBar);
        mainChildren.statusBar = nullptr;
    }
    // Stored even without a main window, in which case no bar is created here and the layout below
    // is skipped.
    settings.showStatusBar = on ? 1 : 0;
    if (!app.mainWindow) return;
    // The list and the bar's three parts are laid out for the new height.
    RECT client;
    GetClientRect(app.mainWindow, &client);
    // Adding or removing a child does not resize the parent, so Windows sends no WM_SIZE by
    // itself. This one repeats the present client size to make the window lay out its children
    // again.
    SendMessageA(app.mainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if (on) updateMainStatusBar();
}

// Hooks take their value from settings, not from the control, so the row has to be stored first.
// storeRow and initialisePage both keep to that order.
void runHook(HWND page, OptionHook hook) {
    switch (hook) {
        case OptionHook::None:
            break;
        case OptionHook::AutoStart:
            applyAutoStart(settings.autoStart != 0);
            break;
        case OptionHook::StatusBar:
            applyStatusBar(settings.showStatusBar != 0);
            break;
        case OptionHook::ExclusionRules:
            enableExclusionPickers(page);
            enableTemplateButtons(page);
            break;
        case OptionHook::RangeRules:
            enableRangeControls(page);
            break;
    }
}

std::span<const OptionRow> rowsOf(HWND page) { return kOptionsPages[pageOf(page)]; }

// Callers hold settingsLock. The old value is passed to comboValue and pickerValue as the
// fallback, so a control without a usable value leaves the setting unchanged. Command rows have no
// value and return before the hook.
void storeRow(HWND page, const OptionRow& row) {
    switch (row.kind) {
        case OptionKind::Check:
            setOptionValue(row, checkValue(page, row.id));
            break;
        case OptionKind::Choice:
            setOptionValue(row, comboValue(page, row.id, static_cast<uint32_t>(optionValue(row))));
            break;
        case OptionKind::DateTime:
        case OptionKind::TimeOfDay:
            setOptionValue(row, pickerValue(page, row.id, optionValue(row)));
            break;
        case OptionKind::Text:
            storeText(page, row.id, optionText(row), row.field.width);
            break;
        case OptionKind::Command:
            return;
    }
    runHook(page, row.hook);
}

void storePage(HWND page) {
    // Time sync and notification threads read some of these meanwhile.
    std::lock_guard<std::recursive_mutex> hold(settingsLock);
    // Rows marked AtOnce are skipped, since storeChangedRow already took them on the click or
    // selection.
    for (const OptionRow& row : rowsOf(page))
        if (row.stored != OptionStored::AtOnce) storeRow(page, row);
}

// A click or a new selection on a row stored at once.
bool storeChangedRow(HWND page, WORD id, WORD code) {
    for (const OptionRow& row : rowsOf(page)) {
        if (row.id != id || row.stored == OptionStored::WhenLeft) continue;
        // A combo box also reports opening, closing and focus changes through WM_COMMAND; those
        // codes fail the test below and store nothing.
        const WORD change = row.kind == OptionKind::Choice ? CBN_SELCHANGE : BN_CLICKED;
        if (code != change) return false;
        std::lock_guard<std::recursive_mutex> hold(settingsLock);
        storeRow(page, row);
        return true;
    }
    return false;
}

// --- page commands --------------------------------------------------------

void editTemplate(HWND page, int setButton) {
    // The two Set buttons share this code and differ in the status that marks their record and in
    // the Delete button that goes with it.
    uint16_t status =
        setButton == IDC_OPT_NORMAL_SET ? StatusNormalTemplate : StatusInstantTemplate;
    int deleteButton =
        setButton == IDC_OPT_NORMAL_SET ? IDC_OPT_NORMAL_DELETE : IDC_OPT_INSTANT_DELETE;
    editorTarget.mode = EditExisting;
    if (!tryAcquireDatabase()) return;
    bool isNew = false;
    // Held across the editor: a new template removed on Cancel is removed
    // wherever the records have moved meanwhile.
    const HeldSlot slot(templateSlotForEditing(status, &isNew));
    // Released before the editor opens, so the database is not held for as long as the user keeps
    // the dialog up. From here on the record is reached through slot.
    releaseDatabase();
    if (slot.gone()) return;
    // The mode tells the editor that the record was just made. It comes back as CancelledNew when
    // the user gives it up, which is what the test after the editor looks for.
    if (isNew) editorTarget.mode = NewBlank;

    optionsSheet.templateEditor(page, slot);

    if (editorTarget.mode == CancelledNew) {
        if (tryAcquireDatabase()) {
            deleteRecord(slot);
            releaseDatabase();
        }
    } else {
        // Reached after editing an existing template, cancelled or not, and after keeping a new
        // one: in these cases there is a record to delete.
        enable(page, deleteButton, true);
    }
    // The mode is shared state, so NewBlank or CancelledNew must not be left behind for the next
    // use of the editor.
    editorTarget.mode = EditExisting;
}

void deleteTemplate(HWND page, int deleteButton) {
    uint16_t status =
        deleteButton == IDC_OPT_NORMAL_DELETE ? StatusNormalTemplate : StatusInstantTemplate;
    if (tryAcquireDatabase()) {
        int32_t slot = findStatus(status, 0);
        if (slot >= 0) deleteRecord(slot);
        releaseDatabase();
    }
    // Looks the records up again instead of just disabling the button, so a template that is still
    // there, for instance because the database was busy, can still be deleted.
    enableTemplateButtons(page);
}

void showDatabasePath(HWND page, const char* path) {
    SetDlgItemTextA(page, IDC_OPT_DATABASE_PATH, path);
}

// "Change". In mode 2 ("Copy from this file at startup") the chosen file is
// loaded at once as the next start would load it: copied over the data
// directory's database, which is then opened.
void changeDatabase(HWND page) {
    // Only mode 2 opens the chosen file now; the others take it at the next start.
    if (settings.databaseLocationMode == LocationCopyFromAtStartup &&
        switchRefusedForNotifications())
        return;
    char path[kPathSize];
    // The stored path is the dialog's starting point. The choice stays in this local copy, so
    // cancelling leaves the setting as it was.
    copyText(settings.alarmDatabasePath, path);
    if (!chooseDataFile(page, path, kDataFilesFilter, ChooseOpen)) return;
    showDatabasePath(page, path);
    // In the other modes this function changes the shown path and leaves
    // settings.alarmDatabasePath alone.
    if (settings.databaseLocationMode != LocationCopyFromAtStartup) return;
    std::memset(settings.alarmDatabasePath, 0, sizeof settings.alarmDatabasePath);
    copyText(path, settings.alarmDatabasePath);
    if (!tryAcquireDatabase()) return;      // the next start copies it then
    if (switchRefusedForNotifications()) {  // one opened while the file was chosen
        releaseDatabase();
        return;
    }
    bool loaded = loadDatabaseCopy(path);
    releaseDatabase();
    if (!loaded) uiAsk(BoxMessage, "Unable to open or create Database", nullptr, path, nullptr);
    windowState.listRefreshRequested = true;
}

void newDatabase(HWND page) {
    if (switchRefusedForNotifications()) return;
    char path[kPathSize];
    // Suggests the usual file name in the data directory, or no name at all if the joined path
    // would not fit.
    if (!joinText(path, sizeof path, dataLocations.dataDirectory, kDatabaseFileName)) path[0] = 0;
    if (!chooseDataFile(page, path, kDataFilesFilter, ChooseSave)) return;
    // A database that stays busy changes nothing, as a cancelled dialog would:
    // never a location that names a file not made.
    if (!tryAcquireDatabase()) return;
    // Asked a second time because notifications may have opened while the file dialog was up.
    // Nothing has been changed yet, so returning here still acts like a cancel.
    if (switchRefusedForNotifications()) {
        releaseDatabase();
        return;
    }
    // Set before the refresh so that the controls show the new location mode.
    settings.databaseLocationMode = LocationCustom;
    refreshOptionControls(page);
    // Has to follow the refresh, which rewrites text rows from the settings and could put the old
    // path back.
    showDatabasePath(page, path);
    bool created = createDatabaseAt(path);
    releaseDatabase();
    if (!created) uiAsk(BoxMessage, nullptr, "Unable to open or create Database", nullptr, nullptr);
    windowState.listRefreshRequested = true;
}

void copyDatabase() {
    // The hold lasts to the end of the function and so covers the move. Without it nothing is
    // moved and no list refresh is asked for.
    DatabaseHold hold = DatabaseHold::takeWithin3s();
    if (hold && moveDatabaseToDataDirectory()) windowState.listRefreshRequested = true;
}

void showExchangeResult(const ExchangeResult& result) {
    // Needs at least four lines from messageLines, as they are indexed without a check. The vector
    // stays in scope during uiAsk because the pointers passed on belong to its strings.
    const std::vector<std::string> lines = messageLines(result.message);
    uiAsk(BoxMessage, lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str());
}

void exportToCalendarFile(HWND page) {
    char path[kPathSize];
    if (!joinText(path, sizeof path, dataLocations.dataDirectory, "Tockwise alarms.ics"))
        path[0] = 0;
    if (!chooseDataFile(page, path, kCalendarFilter, ChooseSave)) return;
    showExchangeResult(exportAlarmsToFile(path));
}

void importFromCalendarFile(HWND page) {
    char path[kPathSize] = {};
    if (!chooseDataFile(page, path, kCalendarFilter, ChooseOpen)) return;
    const ExchangeResult result = importAlarmsFromFile(path);
    if (result.ok) {
        windowState.listRefreshRequested = true;
        // Posted, not sent: the rescan waits in the main window's queue and does not run inside
        // this call.
        PostMessageA(app.mainWindow, kRescanRequest, 0, 0);
    }
    showExchangeResult(result);
}

void restoreDefaults(HWND page) {
    if (uiAsk(BoxConfirm, "Reset all settings to default", nullptr, "Confirm?", nullptr) !=
        BoxFirstButton)
        return;
    applyDefaults();
    // Resets this one extra setting, with the default taken from a fresh ExtraSettings, so it
    // follows the struct's initialiser. The other extra settings are not touched here.
    extraSettings.wakeForAlarms = ExtraSettings{}.wakeForAlarms;
    refreshOptionControls(page);
}

// Option rows get the first look at a message, then the buttons of the page it came from. False
// tells pageProc that the message was not handled.
bool pageCommand(HWND page, WORD id, WORD code) {
    if (storeChangedRow(page, id, code)) return true;
    switch (pageOf(page)) {
        case AlarmsPage:
            if (code != BN_CLICKED) return false;
            switch (id) {
                case IDC_OPT_NORMAL_SET:
                case IDC_OPT_INSTANT_SET:
                    editTemplate(page, id);
                    return true;
                case IDC_OPT_NORMAL_DELETE:
                case IDC_OPT_INSTANT_DELETE:
                    deleteTemplate(page, id);
                    return true;
            }
            return false;
        case TimeSyncPage:
            if (code != BN_CLICKED) return false;
            if (id == IDC_OPT_RANGE_RESET) {
                resetSyncRange();
                // The pickers have to follow the reset, because a date row is stored from what its
                // picker shows: left alone, they could bring the old range back.
                setPicker(page, IDC_OPT_RANGE_LOW, settings.syncRangeLow, false);
                setPicker(page, IDC_OPT_RANGE_HIGH, settings.syncRangeHigh, false);
                return true;
            }
            return false;
        case FilesPage:
            if (code != BN_CLICKED) return false;
            switch (id) {
                case IDC_OPT_CHANGE:
                    changeDatabase(page);
                    return true;
                case IDC_OPT_NEW:
                    newDatabase(page);
                    return true;
                case IDC_OPT_COPY:
                    copyDatabase();
                    return true;
                case IDC_OPT_EXPORT:
                    exportToCalendarFile(page);
                    return true;
                case IDC_OPT_IMPORT:
                    importFromCalendarFile(page);
                    return true;
                case IDC_OPT_OPEN_DATA_DIR:
                    openFolderWindow(settings.dataDirectoryMode == DataInProgramDirectory
                                         ? dataLocations.programDirectory
                                         : dataLocations.dataDirectory);
                    return true;
            }
            return false;
        case MiscPage:
            if (code == BN_CLICKED && id == IDC_OPT_RESTORE_DEFAULTS) {
                restoreDefaults(page);
                return true;
            }
            return false;
    }
    return false;
}

// --- the pages ----------------------------------------------------------------

void initialisePage(HWND page) {
    for (const OptionRow& row : rowsOf(page)) {
        if (row.kind == OptionKind::Choice) fillCombo(page, row.id, row.entries);
        // One character less than the field leaves room for the terminator: a field of 64 bytes
        // takes 63 characters.
        if (row.kind == OptionKind::Text)
            SendDlgItemMessageA(page, row.id, EM_LIMITTEXT, row.field.width - 1, 0);
        addTooltip(page, row.id, row.tip);
    }
    refreshOptionControls(page);
    // Brings dependent controls into line from the start; otherwise the pickers would stay as the
    // dialog template has them until the first click.
    for (const OptionRow& row : rowsOf(page))
        if (row.stored != OptionStored::WhenLeft) runHook(page, row.hook);
}

// The sheet has no owner to be placed over, so it is centred on the screen
// once, when its first page shows.
bool sheetPlaced;
void placeSheet(HWND sheet) {
    if (sheetPlaced) return;
    // Set before anything can fail, so later page changes do not move a sheet the user has dragged
    // elsewhere.
    sheetPlaced = true;
    RECT work;
    RECT frame;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(sheet, &frame))
        return;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Half of the space left over, counted from the work area's own corner, which is not 0 with a
    // taskbar at the left or top. A sheet 400 wide in a work area from 0 to 1920 starts at (1920 -
    // 400) / 2 = 760.
    SetWindowPos(sheet, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
            // For a property page lParam points to its PROPSHEETPAGEA, whose own lParam is the
            // page number given by sheetPage. It must be stored before initialisePage, which finds
            // its rows through it.
            SetWindowLongPtrA(page, GWLP_USERDATA, sheetPage->lParam);
            initialisePage(page);
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            switch (header->code) {
                // Windows sends this when another page is chosen and also on OK, so the page
                // showing at the end is stored too.
                case PSN_KILLACTIVE:
                    storePage(page);
                    SetWindowLongPtrA(page, DWLP_MSGRESULT, FALSE);  // leaving is always allowed
                    return TRUE;
                case PSN_SETACTIVE:
                    placeSheet(GetParent(page));
                    // The sheet reads its answer from DWLP_MSGRESULT; the TRUE returned just says
                    // that there is one. Zero accepts the activation.
                    SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
                    return TRUE;
                // Cancel comes here without PSN_KILLACTIVE, so WhenLeft rows changed on the page
                // showing are not stored. Rows stored earlier are not rolled back.
                case PSN_RESET:
                    return TRUE;
            }
            return FALSE;
        }
        case WM_COMMAND:
            return pageCommand(page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

PROPSHEETPAGEA sheetPage(int templateId, OptionsPage kind) {
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof(page);
    page.dwFlags = PSP_DEFAULT;
    page.hInstance = app.instance;
    page.pszTemplate = MAKEINTRESOURCEA(templateId);
    page.pfnDlgProc = pageProc;
    page.lParam = kind;
    return page;
}

}  // namespace

// The caller sets editorTarget.mode beforehand and reads it afterwards. The flag is cleared once
// the editor has closed, so that later ordinary alarms are not edited as templates.
void editTemplateInEditor(HWND owner, int32_t slot) {
    editorTarget.slot = slot;
    alarmEditor.templateEditing = true;
    runAlarmEditor(owner);
    alarmEditor.templateEditing = false;
}

OptionsSheetState optionsSheet;

// Runs no hooks. Setting controls from code raises no BN_CLICKED or CBN_SELCHANGE, so
// storeChangedRow does not store the values straight back.
void refreshOptionControls(HWND page) {
    for (const OptionRow& row : rowsOf(page)) {
        switch (row.kind) {
            case OptionKind::Check:
                setCheck(page, row.id, static_cast<uint32_t>(optionValue(row)));
                break;
            case OptionKind::Choice:
                setCombo(page, row.id, static_cast<uint32_t>(optionValue(row)));
                break;
            case OptionKind::DateTime:
            case OptionKind::TimeOfDay:
                setPicker(page, row.id, optionValue(row), row.kind == OptionKind::TimeOfDay);
                break;
            case OptionKind::Text:
                SetDlgItemTextA(page, row.id, optionText(row));
                break;
            case OptionKind::Command:
                break;
        }
    }
}

void applyAutoStart(bool on) {
    HKEY key = nullptr;
    if (on) {
        char command[kPathSize + 8];
        if (!autoStartCommand(dataLocations.programDirectory, command, sizeof command)) return;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        // The size of a REG_SZ value includes the terminator, hence the + 1.
        RegSetValueExA(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                       static_cast<DWORD>(std::strlen(command) + 1));
    } else {
        // Opened, not created: where the key is missing there is nothing to delete.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        RegDeleteValueA(key, kRunValue);
    }
    // Both branches meet here with an open key; the failure returns above leave before one has
    // been opened.
    RegCloseKey(key);
}

// Whether the current user's Run key holds the value Auto-Start writes.
bool autoStartValueExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // Null buffers ask just whether the value exists. Its text is not compared, so an entry with
    // another path also counts as on.
    const bool found =
        RegQueryValueExA(key, kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

void showOptions() {
    // The sheet has no owner, so the main window stays enabled while it is up and the command can
    // arrive again.
    if (optionsSheet.open) return;
    optionsSheet.open = true;
    sheetPlaced = false;
    // The installer's "Start with Windows" page writes the same value, and
    // an uninstaller or the user may have removed it: the box shows what
    // Windows will do, so leaving the page never undoes the installer's choice.
    settings.autoStart = autoStartValueExists() ? 1 : 0;
    // Array order is tab order, and the template numbers do not follow it. Code tells pages apart
    // by the second argument, so tabs can be moved without touching pageCommand.
    PROPSHEETPAGEA pages[] = {
        sheetPage(IDD_OPTIONS_PAGE3, AlarmsPage),
        sheetPage(IDD_OPTIONS_PAGE2, TimeSyncPage),
        sheetPage(IDD_OPTIONS_PAGE4, FilesPage),
        sheetPage(IDD_OPTIONS_PAGE1, MiscPage),
    };
    PROPSHEETHEADERA sheet{};
    sheet.dwSize = sizeof(sheet);
    // PSH_PROPSHEETPAGE says that ppsp points to page structures and not to handles. There is no
    // Apply button, as pages are stored on being left.
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.hwndParent = nullptr;
    sheet.hInstance = app.instance;
    sheet.pszCaption = TOCKWISE_TITLE;
    sheet.nPages = sizeof pages / sizeof pages[0];
    sheet.nStartPage = 0;
    sheet.ppsp = pages;
    // Returns when the sheet has closed, so the local pages array outlives its use.
    PropertySheetA(&sheet);

    // OK and Cancel alike: what the pages stored when they were left stays.
    optionsSheet.open = false;
    saveSettingsOrSay(false);
    saveExtraSettings();
    settings.lastScanTime = localNowValue();
    scanAlarms();
}
