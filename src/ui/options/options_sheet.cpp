#include "ui/options/options_sheet.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "core/app_state.h"
#include "core/main_window.h"
#include "platform/clock.h"
#include "platform/win32/system_time.h"
#include "resource.h"
#include "schedule/alarm_exchange.h"
#include "schedule/alarm_scan.h"
#include "schedule/database_switch.h"
#include "storage/alarm_record.h"
#include "storage/data_locations.h"
#include "storage/database_busy.h"
#include "storage/extra_settings.h"
#include "storage/record_file.h"
#include "storage/settings.h"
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
constexpr const char kDataFilesFilter[] = "Data Files\0*.dat\0All Files\0*.*\0";
constexpr const char kCalendarFilter[] = "Calendar Files (*.ics)\0*.ics\0All Files\0*.*\0";

enum OptionsPage { AlarmsPage, TimeSyncPage, FilesPage, MiscPage };

struct Tip {
    int id;
    const char* text;
};

constexpr Tip kAlarmsTips[] = {
    {IDC_OPT_NORMAL_SET, "Changes the initial settings for Normal Alarms"},
    {IDC_OPT_NORMAL_DELETE, "Restores the initial settings"},
    {IDC_OPT_INSTANT_SET, "Changes the initial settings for Instant Alarms"},
    {IDC_OPT_INSTANT_DELETE, "Restores the initial settings"},
    {IDC_OPT_PAUSE, "Selects the default time for temporally disabling alarms"},
    {IDC_OPT_SNOOZE, "Selects the default snooze time"},
    {IDC_OPT_NEURON, "How good are you at maths when you first wake up?"},
    {IDC_OPT_EXCLUSION, "Set Tockwise to not execute alarms between these times"},
    {IDC_OPT_EXCLUSION_START, "Start of time for no alarms"},
    {IDC_OPT_EXCLUSION_END, "End of time for no alarms"},
};
constexpr Tip kTimeSyncTips[] = {
    {1040, "Time Servers (Can be either IPs or domain names)"},
    {1041, "Time Servers (Can be either IPs or domain names)"},
    {1042, "Time Servers (Can be either IPs or domain names)"},
    {1043, "Time Servers (Can be either IPs or domain names)"},
    {1044, "Time Servers (Can be either IPs or domain names)"},
    {IDC_OPT_PREFERRED_SERVER, "Tockwise will try to sync with this server first"},
    {IDC_OPT_PROTOCOL,
     "What 'language' Tockwise talks to the time server with. RFC-2030 is the default and the "
     "better protocol."},
    {IDC_OPT_RANGE,
     "If enabled Tockwise will only accept time server replies in the set time range"},
    {IDC_OPT_RANGE_LOW, "Lowest received time that Tockwise will accept as valid"},
    {IDC_OPT_RANGE_HIGH, "Highest received time that Tockwise will accept as valid"},
    {IDC_OPT_RANGE_RESET, "Reset the Date ranges to one month before now and one year after today"},
    {IDC_OPT_LOG_LEVEL, "Time Sync status/result logging options"},
};
constexpr Tip kFilesTips[] = {
    {IDC_OPT_LOCATION_MODE,
     "Allows you to customise how you want Tockwise to handle its alarm file"},
    {IDC_OPT_DATABASE_PATH, "Alarm datafile for special functions"},
    {IDC_OPT_CHANGE, "Loads a different alarm database"},
    {IDC_OPT_NEW, "Creates a new alarm database and loads it"},
    {IDC_OPT_DIRECTORY_MODE, "Method used to determine where Tockwise files should be saved."},
    {IDC_OPT_COPY,
     "Check the non-selected default directory for Tockwise files and copy them to the default "
     "directory"},
    {IDC_OPT_BACKUP, "Backups (copies) Tockwise datafiles after program startup"},
    {IDC_OPT_OPEN_DATA_DIR, "Open the default directory"},
    {IDC_OPT_EXPORT, "Writes every alarm into an iCalendar (.ics) file"},
    {IDC_OPT_IMPORT, "Adds the events of an iCalendar (.ics) file as alarms"},
};
constexpr Tip kMiscTips[] = {
    {IDC_OPT_TRAY_TIP, "Selects what is text shown above the tray icon"},
    {IDC_OPT_WHEEL, "Scroll Wheel Fuction"},
    {IDC_OPT_QUICK_SHOW, "Shows the quick shutdown options on the icon menu"},
    {IDC_OPT_QUICK_MODE,
     "Select if you want to give confirmation or a timed warning prior to the shutdown"},
    {IDC_OPT_ZERO_SECONDS, "Set Seconds to Zero when creating new alarms"},
    {IDC_OPT_SMALL_TIME, "Shows only the two higher time values on the Countdown tooltip"},
    {IDC_OPT_SAFER_SHUT, "Prevents Tockwise executing missed shutdown events on startup"},
    {IDC_OPT_DOUBLE_LINE, "When relevant, show two times for the Countdown tooltip"},
    {IDC_OPT_FORCE, "Forcible closes programs with shutdown alarms"},
    {IDC_OPT_STATUS, "Enables the main window status bar"},
    {IDC_OPT_AUTO_START, "Sets Tockwise to start with Windows"},
    {IDC_OPT_CHECK_ALARMS, "Check for any refugee alarms on startup"},
    {IDC_OPT_WAKE, "Wakes a sleeping computer in time for the next alarm"},
    {IDC_OPT_RESTORE_DEFAULTS,
     "Reset settings to default (This does not include Alarms or Templates"},
};

template <size_t N>
void attachTips(HWND page, const Tip (&tips)[N]) {
    for (const Tip& tip : tips) addTooltip(page, tip.id, tip.text);
}

OptionsPage pageOf(HWND page) {
    return static_cast<OptionsPage>(GetWindowLongPtrA(page, GWLP_USERDATA));
}

// --- control helpers ------------------------------------------------------

void fillCombo(HWND page, int id, ChoiceList list) {
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < list.count; ++i)
        SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.names[i]));
}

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

uint32_t checkValue(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on); }

// Only the hour and minute of the exclusion times count, so they are shown
// on today's date: a picker cannot show the default 0 (a day in 1601), and
// some refuse it without saying so.
void setPicker(HWND page, int id, TimeValue value, bool timeOnly) {
    CivilTime civil{};
    if (!timeToCivil(value, &civil)) civil = platformLocalTime();
    if (timeOnly) {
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

TimeValue pickerValue(HWND page, int id, TimeValue current) {
    SYSTEMTIME picked{};
    if (SendDlgItemMessageA(page, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&picked)) !=
        GDT_VALID)
        return current;
    TimeValue value = current;
    return civilToTime(toCivilTime(picked), &value) ? value : current;
}

template <size_t N>
void dialogText(HWND page, int id, char (&out)[N]) {
    char text[kPathSize] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    std::memset(out, 0, N);  // no stale bytes behind the text in the saved file
    copyText(text, out);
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
    if (mainStatusBar && !IsWindow(mainStatusBar)) mainStatusBar = nullptr;
    if (on && !mainStatusBar && MainWindow) {
        mainStatusBar =
            CreateStatusWindowA(WS_CHILD | WS_VISIBLE, TOCKWISE_TITLE, MainWindow, kStatusBarId);
    } else if (!on && mainStatusBar) {
        DestroyWindow(mainStatusBar);
        mainStatusBar = nullptr;
    }
    settings.showStatusBar = on ? 1 : 0;
    if (!MainWindow) return;
    // The list and the bar's three parts are laid out for the new height.
    RECT client;
    GetClientRect(MainWindow, &client);
    SendMessageA(MainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if (on) updateMainStatusBar();
}

void storePage(HWND page) {
    // Time sync and notification threads read some of these meanwhile.
    std::lock_guard<std::recursive_mutex> hold(settingsLock);
    switch (pageOf(page)) {
        case AlarmsPage:
            settings.defaultSnoozeIndex =
                comboValue(page, IDC_OPT_SNOOZE, settings.defaultSnoozeIndex);
            settings.defaultPauseIndex =
                comboValue(page, IDC_OPT_PAUSE, settings.defaultPauseIndex);
            settings.neuronLevel = comboValue(page, IDC_OPT_NEURON, settings.neuronLevel);
            settings.exclusionStart =
                pickerValue(page, IDC_OPT_EXCLUSION_START, settings.exclusionStart);
            settings.exclusionEnd = pickerValue(page, IDC_OPT_EXCLUSION_END, settings.exclusionEnd);
            break;
        case TimeSyncPage:
            settings.syncRangeEnabled = checkValue(page, IDC_OPT_RANGE);
            for (int i = 0; i < 5; ++i)
                dialogText(page, IDC_OPT_SERVER_FIRST + i, settings.timeServers[i]);
            settings.preferredServer =
                comboValue(page, IDC_OPT_PREFERRED_SERVER, settings.preferredServer);
            settings.syncLogLevel = comboValue(page, IDC_OPT_LOG_LEVEL, settings.syncLogLevel);
            settings.syncProtocol = comboValue(page, IDC_OPT_PROTOCOL, settings.syncProtocol);
            settings.syncRangeLow = pickerValue(page, IDC_OPT_RANGE_LOW, settings.syncRangeLow);
            settings.syncRangeHigh = pickerValue(page, IDC_OPT_RANGE_HIGH, settings.syncRangeHigh);
            break;
        case FilesPage:
            settings.backupOnStartup = checkValue(page, IDC_OPT_BACKUP);
            dialogText(page, IDC_OPT_DATABASE_PATH, settings.alarmDatabasePath);
            settings.databaseLocationMode =
                comboValue(page, IDC_OPT_LOCATION_MODE, settings.databaseLocationMode);
            break;
        case MiscPage:
            settings.autoStart = checkValue(page, IDC_OPT_AUTO_START);
            applyAutoStart(settings.autoStart != 0);
            settings.trayTipMode = comboValue(page, IDC_OPT_TRAY_TIP, settings.trayTipMode);
            settings.wheelMode = comboValue(page, IDC_OPT_WHEEL, settings.wheelMode);
            settings.saferShutdown = checkValue(page, IDC_OPT_SAFER_SHUT);
            applyStatusBar(checkValue(page, IDC_OPT_STATUS) != 0);
            settings.quickShutdownMode =
                comboValue(page, IDC_OPT_QUICK_MODE, settings.quickShutdownMode);
            settings.showQuickShutdown = checkValue(page, IDC_OPT_QUICK_SHOW);
            settings.smallTimeMode = checkValue(page, IDC_OPT_SMALL_TIME);
            settings.doubleLineTip = checkValue(page, IDC_OPT_DOUBLE_LINE);
            settings.zeroSeconds = checkValue(page, IDC_OPT_ZERO_SECONDS);
            settings.forceCloseOnShutdown = checkValue(page, IDC_OPT_FORCE);
            settings.checkRefugeeAlarms = checkValue(page, IDC_OPT_CHECK_ALARMS);
            extraSettings.wakeForAlarms = checkValue(page, IDC_OPT_WAKE) != 0;
            break;
    }
}

// --- page commands --------------------------------------------------------

void editTemplate(HWND page, int setButton) {
    uint16_t status =
        setButton == IDC_OPT_NORMAL_SET ? StatusNormalTemplate : StatusInstantTemplate;
    int deleteButton =
        setButton == IDC_OPT_NORMAL_SET ? IDC_OPT_NORMAL_DELETE : IDC_OPT_INSTANT_DELETE;
    editorMode = EditExisting;
    if (!tryAcquireDatabase()) return;
    bool isNew = false;
    // Held across the editor: a new template removed on Cancel is removed
    // wherever the records have moved meanwhile.
    const HeldSlot slot(templateSlotForEditing(status, &isNew));
    releaseDatabase();
    if (slot.gone()) return;
    if (isNew) editorMode = NewBlank;

    templateEditor(page, slot);

    if (editorMode == CancelledNew) {
        if (tryAcquireDatabase()) {
            deleteRecord(slot);
            releaseDatabase();
        }
    } else {
        enable(page, deleteButton, true);
    }
    editorMode = EditExisting;
}

void deleteTemplate(HWND page, int deleteButton) {
    uint16_t status =
        deleteButton == IDC_OPT_NORMAL_DELETE ? StatusNormalTemplate : StatusInstantTemplate;
    if (tryAcquireDatabase()) {
        int32_t slot = findStatus(status, 0);
        if (slot >= 0) deleteRecord(slot);
        releaseDatabase();
    }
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
    copyText(settings.alarmDatabasePath, path);
    if (!chooseDataFile(page, path, kDataFilesFilter, ChooseOpen)) return;
    showDatabasePath(page, path);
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
    ListRefreshRequested = true;
}

void newDatabase(HWND page) {
    if (switchRefusedForNotifications()) return;
    char path[kPathSize];
    if (!joinText(path, sizeof path, dataDirectory, kDatabaseFileName)) path[0] = 0;
    if (!chooseDataFile(page, path, kDataFilesFilter, ChooseSave)) return;
    // A database that stays busy changes nothing, as a cancelled dialog would:
    // never a location that names a file not made.
    if (!tryAcquireDatabase()) return;
    if (switchRefusedForNotifications()) {
        releaseDatabase();
        return;
    }
    settings.databaseLocationMode = LocationCustom;
    refreshOptionControls(page);
    showDatabasePath(page, path);
    bool created = createDatabaseAt(path);
    releaseDatabase();
    if (!created) uiAsk(BoxMessage, nullptr, "Unable to open or create Database", nullptr, nullptr);
    ListRefreshRequested = true;
}

void copyDatabase() {
    DatabaseHold hold = DatabaseHold::takeWithin3s();
    if (hold && moveDatabaseToDataDirectory()) ListRefreshRequested = true;
}

void showExchangeResult(const ExchangeResult& result) {
    const std::vector<std::string> lines = messageLines(result.message);
    uiAsk(BoxMessage, lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str());
}

void exportToCalendarFile(HWND page) {
    char path[kPathSize];
    if (!joinText(path, sizeof path, dataDirectory, "Tockwise alarms.ics")) path[0] = 0;
    if (!chooseDataFile(page, path, kCalendarFilter, ChooseSave)) return;
    showExchangeResult(exportAlarmsToFile(path));
}

void importFromCalendarFile(HWND page) {
    char path[kPathSize] = {};
    if (!chooseDataFile(page, path, kCalendarFilter, ChooseOpen)) return;
    const ExchangeResult result = importAlarmsFromFile(path);
    if (result.ok) {
        ListRefreshRequested = true;
        PostMessageA(MainWindow, kRescanRequest, 0, 0);
    }
    showExchangeResult(result);
}

void restoreDefaults(HWND page) {
    if (uiAsk(BoxConfirm, "Reset all settings to default", nullptr, "Confirm?", nullptr) !=
        BoxFirstButton)
        return;
    applyDefaults();
    extraSettings.wakeForAlarms = ExtraSettings{}.wakeForAlarms;
    refreshOptionControls(page);
}

bool pageCommand(HWND page, WORD id, WORD code) {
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
                case IDC_OPT_EXCLUSION:
                    settings.exclusionEnabled = checkValue(page, IDC_OPT_EXCLUSION);
                    enableExclusionPickers(page);
                    enableTemplateButtons(page);
                    return true;
            }
            return false;
        case TimeSyncPage:
            if (code != BN_CLICKED) return false;
            if (id == IDC_OPT_RANGE) {
                std::lock_guard<std::recursive_mutex> hold(settingsLock);
                settings.syncRangeEnabled = checkValue(page, IDC_OPT_RANGE);
                enableRangeControls(page);
                return true;
            }
            if (id == IDC_OPT_RANGE_RESET) {
                resetSyncRange();
                setPicker(page, IDC_OPT_RANGE_LOW, settings.syncRangeLow, false);
                setPicker(page, IDC_OPT_RANGE_HIGH, settings.syncRangeHigh, false);
                return true;
            }
            return false;
        case FilesPage:
            if (code == CBN_SELCHANGE && id == IDC_OPT_LOCATION_MODE) {
                settings.databaseLocationMode =
                    comboValue(page, IDC_OPT_LOCATION_MODE, settings.databaseLocationMode);
                return true;
            }
            if (code == CBN_SELCHANGE && id == IDC_OPT_DIRECTORY_MODE) {
                settings.dataDirectoryMode =
                    comboValue(page, IDC_OPT_DIRECTORY_MODE, settings.dataDirectoryMode);
                return true;
            }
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
                                         ? programDirectory
                                         : dataDirectory);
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
    switch (pageOf(page)) {
        case AlarmsPage:
            fillCombo(page, IDC_OPT_PAUSE, {kDurationNames.data(), kPauseChoiceCount});
            fillCombo(page, IDC_OPT_SNOOZE, {kDurationNames.data(), kDurationCount});
            fillCombo(page, IDC_OPT_NEURON, choices(kNeuronLevels));
            refreshOptionControls(page);
            enableTemplateButtons(page);
            enableExclusionPickers(page);
            attachTips(page, kAlarmsTips);
            break;
        case TimeSyncPage:
            fillCombo(page, IDC_OPT_PREFERRED_SERVER, choices(kServerNumbers));
            fillCombo(page, IDC_OPT_PROTOCOL, choices(kSyncProtocols));
            fillCombo(page, IDC_OPT_LOG_LEVEL, choices(kSyncLogLevels));
            for (int i = 0; i < 5; ++i)
                SendDlgItemMessageA(page, IDC_OPT_SERVER_FIRST + i, EM_LIMITTEXT,
                                    sizeof settings.timeServers[i] - 1, 0);
            refreshOptionControls(page);
            enableRangeControls(page);
            attachTips(page, kTimeSyncTips);
            break;
        case FilesPage:
            fillCombo(page, IDC_OPT_LOCATION_MODE, choices(kLocationModes));
            fillCombo(page, IDC_OPT_DIRECTORY_MODE, choices(kDirectoryModes));
            SendDlgItemMessageA(page, IDC_OPT_DATABASE_PATH, EM_LIMITTEXT, kPathSize - 1, 0);
            refreshOptionControls(page);
            attachTips(page, kFilesTips);
            break;
        case MiscPage:
            fillCombo(page, IDC_OPT_TRAY_TIP, choices(kTrayTipModes));
            fillCombo(page, IDC_OPT_WHEEL, choices(kWheelModes));
            fillCombo(page, IDC_OPT_QUICK_MODE, choices(kQuickShutdownModes));
            refreshOptionControls(page);
            attachTips(page, kMiscTips);
            break;
    }
}

// The sheet has no owner to be placed over, so it is centred on the screen
// once, when its first page shows.
bool sheetPlaced;
void placeSheet(HWND sheet) {
    if (sheetPlaced) return;
    sheetPlaced = true;
    RECT work;
    RECT frame;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(sheet, &frame))
        return;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(sheet, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
            SetWindowLongPtrA(page, GWLP_USERDATA, sheetPage->lParam);
            initialisePage(page);
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            switch (header->code) {
                case PSN_KILLACTIVE:
                    storePage(page);
                    SetWindowLongPtrA(page, DWLP_MSGRESULT, FALSE);  // leaving is always allowed
                    return TRUE;
                case PSN_SETACTIVE:
                    placeSheet(GetParent(page));
                    SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
                    return TRUE;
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
    page.hInstance = appInstance;
    page.pszTemplate = MAKEINTRESOURCEA(templateId);
    page.pfnDlgProc = pageProc;
    page.lParam = kind;
    return page;
}

}  // namespace

namespace {
void editTemplateInEditor(HWND owner, int32_t slot) {
    currentSlot = slot;
    templateEditing = true;
    runAlarmEditor(owner);
    templateEditing = false;
}
}  // namespace

void (*templateEditor)(HWND owner, int32_t slot) = editTemplateInEditor;

void refreshOptionControls(HWND page) {
    switch (pageOf(page)) {
        case AlarmsPage:
            setCombo(page, IDC_OPT_SNOOZE, settings.defaultSnoozeIndex);
            setCombo(page, IDC_OPT_PAUSE, settings.defaultPauseIndex);
            setCombo(page, IDC_OPT_NEURON, settings.neuronLevel);
            setCheck(page, IDC_OPT_EXCLUSION, settings.exclusionEnabled);
            setPicker(page, IDC_OPT_EXCLUSION_START, settings.exclusionStart, true);
            setPicker(page, IDC_OPT_EXCLUSION_END, settings.exclusionEnd, true);
            break;
        case TimeSyncPage:
            for (int i = 0; i < 5; ++i)
                SetDlgItemTextA(page, IDC_OPT_SERVER_FIRST + i, settings.timeServers[i]);
            setCombo(page, IDC_OPT_PREFERRED_SERVER, settings.preferredServer);
            setCombo(page, IDC_OPT_PROTOCOL, settings.syncProtocol);
            setCombo(page, IDC_OPT_LOG_LEVEL, settings.syncLogLevel);
            setCheck(page, IDC_OPT_RANGE, settings.syncRangeEnabled);
            setPicker(page, IDC_OPT_RANGE_LOW, settings.syncRangeLow, false);
            setPicker(page, IDC_OPT_RANGE_HIGH, settings.syncRangeHigh, false);
            break;
        case FilesPage:
            setCheck(page, IDC_OPT_BACKUP, settings.backupOnStartup);
            SetDlgItemTextA(page, IDC_OPT_DATABASE_PATH, settings.alarmDatabasePath);
            setCombo(page, IDC_OPT_LOCATION_MODE, settings.databaseLocationMode);
            setCombo(page, IDC_OPT_DIRECTORY_MODE, settings.dataDirectoryMode);
            break;
        case MiscPage:
            setCheck(page, IDC_OPT_AUTO_START, settings.autoStart);
            setCheck(page, IDC_OPT_QUICK_SHOW, settings.showQuickShutdown);
            setCheck(page, IDC_OPT_SMALL_TIME, settings.smallTimeMode);
            setCheck(page, IDC_OPT_DOUBLE_LINE, settings.doubleLineTip);
            setCheck(page, IDC_OPT_SAFER_SHUT, settings.saferShutdown);
            setCheck(page, IDC_OPT_ZERO_SECONDS, settings.zeroSeconds);
            setCheck(page, IDC_OPT_STATUS, settings.showStatusBar);
            setCheck(page, IDC_OPT_FORCE, settings.forceCloseOnShutdown);
            setCheck(page, IDC_OPT_CHECK_ALARMS, settings.checkRefugeeAlarms);
            setCheck(page, IDC_OPT_WAKE, extraSettings.wakeForAlarms ? 1 : 0);
            setCombo(page, IDC_OPT_TRAY_TIP, settings.trayTipMode);
            setCombo(page, IDC_OPT_WHEEL, settings.wheelMode);
            setCombo(page, IDC_OPT_QUICK_MODE, settings.quickShutdownMode);
            break;
    }
}

void applyAutoStart(bool on) {
    HKEY key = nullptr;
    if (on) {
        char command[kPathSize + 8];
        if (!autoStartCommand(programDirectory, command, sizeof command)) return;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExA(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                       static_cast<DWORD>(std::strlen(command) + 1));
    } else {
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        RegDeleteValueA(key, kRunValue);
    }
    RegCloseKey(key);
}

// Whether the current user's Run key holds the value Auto-Start writes.
bool autoStartValueExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool found =
        RegQueryValueExA(key, kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

void showOptions() {
    if (OptionsOpen) return;
    OptionsOpen = true;
    sheetPlaced = false;
    // The installer's "Start with Windows" page writes the same value, and
    // an uninstaller or the user may have removed it: the box shows what
    // Windows will do, so leaving the page never undoes the installer's choice.
    settings.autoStart = autoStartValueExists() ? 1 : 0;
    PROPSHEETPAGEA pages[] = {
        sheetPage(IDD_OPTIONS_PAGE3, AlarmsPage),
        sheetPage(IDD_OPTIONS_PAGE2, TimeSyncPage),
        sheetPage(IDD_OPTIONS_PAGE4, FilesPage),
        sheetPage(IDD_OPTIONS_PAGE1, MiscPage),
    };
    PROPSHEETHEADERA sheet{};
    sheet.dwSize = sizeof(sheet);
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.hwndParent = nullptr;
    sheet.hInstance = appInstance;
    sheet.pszCaption = TOCKWISE_TITLE;
    sheet.nPages = sizeof pages / sizeof pages[0];
    sheet.nStartPage = 0;
    sheet.ppsp = pages;
    PropertySheetA(&sheet);

    // OK and Cancel alike: what the pages stored when they were left stays.
    OptionsOpen = false;
    saveSettingsOrSay(false);
    saveExtraSettings();
    settings.lastScanTime = localNowValue();
    scanAlarms();
}
