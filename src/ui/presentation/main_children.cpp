// The main window's children: created once, placed on every resize, shown
// and hidden by the view.
#include "ui/presentation/main_children.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/win32/system_time.h"
#include "schedule/alarm_snapshot.h"
#include "schedule/next_occurrence.h"
#include "schedule/scheduler_state.h"
#include "schedule/window_state.h"
#include "storage/alarm_record.h"
#include "storage/database_busy.h"
#include "storage/record_file.h"
#include "storage/settings.h"
#include "ui/app_state.h"
#include "ui/presentation/list_rows.h"
#include "ui/presentation/preview_rules.h"
#include "ui/presentation/tray.h"
#include "ui/presentation/view_paint_rules.h"
#include "ui/presentation/window_rules.h"
#include "util/text.h"
#include "util/time_value.h"
#include "util/user_interface.h"
#include "util/version.h"

MainChildren mainChildren;

namespace {

constexpr const char* kProgramTitle = TOCKWISE_TITLE;

// The main toolbar's buttons, by command id; 0 is a separator.
constexpr int kMainButtons[] = {4, 5, 6, 7, 0, 10, 11, 0, 13, 0, 12};

// Long explanations wrap at this width (at 96 dpi) instead of running off the screen.
constexpr int kHelpTipWidth = 400;

}  // namespace

void createSharedTooltip(HWND owner) {
    if (mainChildren.sharedTooltip && IsWindow(mainChildren.sharedTooltip)) return;
    mainChildren.sharedTooltip = CreateWindowExA(
        WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, app.instance, nullptr);
    if (mainChildren.sharedTooltip)
        SendMessageA(mainChildren.sharedTooltip, TTM_SETMAXTIPWIDTH, 0,
                     scaleForDpi(kHelpTipWidth, windowDpi(owner)));
}

namespace {

void fillDropDown(HWND list, const char* const* names, uint32_t count, uint32_t selected) {
    for (uint32_t i = 0; i < count; ++i) {
        SendMessageA(list, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(names[i]));
    }
    SendMessageA(list, CB_SETCURSEL, selected < count ? selected : 0, 0);
}

void selectCalendarDate(TimeValue value) {
    CivilTime civil{};
    SYSTEMTIME date{};
    if (value != 0 && timeToCivil(value, &civil)) {
        date = toSystemTime(civil);
    } else {
        GetLocalTime(&date);
    }
    SendMessageA(mainChildren.calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&date));
}

void selectToday() {
    SYSTEMTIME today;
    GetLocalTime(&today);
    SendMessageA(mainChildren.calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&today));
}

// The settings keep column widths as at 100% (96 dpi), so a set looks the
// same on every monitor.
void applyColumnWidths() {
    const uint32_t* widths = columnWidthsOf(settings, settings.currentView);
    const int dpi = windowDpi(mainChildren.listView);
    for (int c = 0; c < kListColumns; ++c) {
        SendMessageA(mainChildren.listView, LVM_SETCOLUMNWIDTH, c,
                     static_cast<LPARAM>(columnWidthAtDpi(widths[c], dpi)));
    }
}

void createAlarmList(HWND window) {
    mainChildren.listView =
        CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                        WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA, 0,
                        27, 100, 100, window, nullptr, app.instance, nullptr);
    SendMessageA(mainChildren.listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    const uint32_t* widths = columnWidthsOf(settings, settings.currentView);
    for (int c = 0; c < kListColumns; ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(kColumnHeaders[c]);
        column.cx = columnWidthAtDpi(widths[c], windowDpi(window));
        column.iSubItem = c;
        SendMessageA(mainChildren.listView, LVM_INSERTCOLUMNA, c,
                     reinterpret_cast<LPARAM>(&column));
    }
    if (!viewHasList(settings.currentView)) ShowWindow(mainChildren.listView, SW_HIDE);
}

void relayout(HWND window);

// The preview view's calendar and side list, made when that view is first
// shown: most starts never show it, and the two cost a fifth of the window's
// children.
void createPreviewControls(HWND window) {
    if (mainChildren.calendar) return;
    mainChildren.calendar = CreateWindowExA(0, MONTHCAL_CLASSA, "", WS_CHILD | MCS_DAYSTATE, 400,
                                            30, 200, 170, window, nullptr, app.instance, nullptr);
    selectCalendarDate(settings.sidePanelMode == PanelBioRhythms ? settings.birthDate : 0);
    mainChildren.sideList = CreateWindowExA(
        0, "ComboBox", "", WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, 400, 430, 200, 180, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSideListId)), app.instance, nullptr);
    fillDropDown(mainChildren.sideList, kSidePanelNames, kSidePanelCount, settings.sidePanelMode);
    SendMessageA(mainChildren.sideList, WM_SETFONT, reinterpret_cast<WPARAM>(mainChildren.listFont),
                 FALSE);
}

void showPreviewControls(bool show) {
    if (show && !mainChildren.calendar) {
        createPreviewControls(app.mainWindow);
        relayout(app.mainWindow);
        // Its month and lines at once, not a second later.
        uiSetTimer(PreviewRefreshTimer, kPreviewRefreshMs);
        onPreviewRefreshTimer();
    }
    if (!mainChildren.calendar) return;
    ShowWindow(mainChildren.calendar, show ? SW_SHOW : SW_HIDE);
    ShowWindow(mainChildren.sideList, show ? SW_SHOW : SW_HIDE);
}

int heightOf(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    return r.bottom - r.top;
}

// The list starts at 27 under the toolbar, or lower when the toolbar is taller.
int toolbarBottom() {
    return std::max(kPaintedAreaTop - kPaintedGap, heightOf(mainChildren.toolbar));
}

void relayout(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    layoutMainWindow(window, client.right, client.bottom);
}

// The "Arial" 15 of both drop-down lists, at dpi.
HFONT makeListFont(int dpi) {
    return CreateFontA(scaleForDpi(15, dpi), 0, 0, 0, 50, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "Arial");
}

// The toolbar with its buttons and the view list after the last of them.
void createMainToolbar(HWND window) {
    mainChildren.toolbar = createFlatToolbar(window, kMainToolbarId);
    addToolbarButtons(mainChildren.toolbar, kMainButtons, std::size(kMainButtons));
    RECT last{};
    const LRESULT buttons = SendMessageA(mainChildren.toolbar, TB_BUTTONCOUNT, 0, 0);
    SendMessageA(mainChildren.toolbar, TB_GETITEMRECT, static_cast<WPARAM>(buttons - 1),
                 reinterpret_cast<LPARAM>(&last));
    const LayoutRect place = viewListPlace(last.right, windowDpi(window));
    mainChildren.viewList = CreateWindowExA(
        0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, place.x, place.y,
        place.width, place.height, mainChildren.toolbar,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kViewListId)), app.instance, nullptr);
    fillDropDown(mainChildren.viewList, kViewNames, kViewCount, settings.currentView);
    if (mainChildren.listFont)
        SendMessageA(mainChildren.viewList, WM_SETFONT,
                     reinterpret_cast<WPARAM>(mainChildren.listFont), FALSE);
}

}  // namespace

int windowDpi(HWND window) {
    // Windows 10 1607 and later know each window's DPI; older systems have one.
    using GetDpi = UINT(WINAPI*)(HWND);
    static const GetDpi getDpiForWindow = [] {
        HMODULE user = GetModuleHandleA("user32.dll");
        return user ? reinterpret_cast<GetDpi>(
                          reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))
                    : nullptr;
    }();
    if (getDpiForWindow && window) {
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

HWND createFlatToolbar(HWND parent, int id) {
    const int image = toolbarImageSize(windowDpi(parent));
    HWND toolbar = CreateToolbarEx(parent, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS,
                                   static_cast<UINT>(id), 0, nullptr, 0, nullptr, 0, image, image,
                                   image, image, sizeof(TBBUTTON));
    return toolbar;
}

namespace {

// The toolbar images of one size, loaded once for the program and shared by
// every toolbar of that size: the editor's toolbar, made again at each
// opening, loads and maps no bitmap. The image list lives as long as the
// program (a toolbar never destroys a list it was given).
struct ToolbarImages {
    HIMAGELIST list = nullptr;
    int index[CommandSkipNext + 1];
};

// The image of command in the shared list of the DPI's size; -1 when its
// bitmap cannot be loaded. Mapped to the system's button colours and masked
// by the button face, as TB_ADDBITMAP does.
int sharedToolbarImage(int command, int dpi, HIMAGELIST* list) {
    static ToolbarImages sizes[2] = {};
    const int size = toolbarImageSize(dpi);
    ToolbarImages& images = sizes[size > 16 ? 1 : 0];
    if (!images.list) {
        images.list = ImageList_Create(size, size, ILC_COLORDDB | ILC_MASK, CommandSkipNext, 2);
        if (!images.list) return -1;
        std::fill(std::begin(images.index), std::end(images.index), -1);
    }
    *list = images.list;
    if (command < 1 || command > CommandSkipNext) return -1;
    int& index = images.index[command];
    if (index < 0) {
        HBITMAP bitmap =
            CreateMappedBitmap(app.instance, toolbarBitmapOf(command, dpi), 0, nullptr, 0);
        if (!bitmap) return -1;
        index = ImageList_AddMasked(images.list, bitmap, GetSysColor(COLOR_BTNFACE));
        DeleteObject(bitmap);
    }
    return index;
}

}  // namespace

void addToolbarButtons(HWND toolbar, const int* commands, size_t count, int checkCommand) {
    // All buttons in one message: the toolbar lays itself out once, not once
    // a button.
    std::vector<TBBUTTON> buttons(count);
    const int dpi = windowDpi(GetParent(toolbar));
    HIMAGELIST images = nullptr;
    for (size_t i = 0; i < count; ++i) {
        TBBUTTON& button = buttons[i];
        const int command = commands[i];
        button.idCommand = command;
        button.fsStyle = command == 0              ? BTNS_SEP
                         : command == checkCommand ? BTNS_CHECK
                                                   : BTNS_BUTTON;
        button.fsState = TBSTATE_ENABLED;
        if (command != 0) button.iBitmap = sharedToolbarImage(command, dpi, &images);
    }
    if (images) SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    SendMessageA(toolbar, TB_ADDBUTTONS, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(buttons.data()));
}

bool answerToolbarTooltip(const NMHDR* header, bool togglePressed) {
    if (header->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(const_cast<NMHDR*>(header));
        const char* text = toolbarTooltip(static_cast<int>(header->idFrom), togglePressed);
        if (!text) return false;
        info->hinst = nullptr;
        copyText(text, info->szText);
        info->lpszText = info->szText;
        return true;
    }
    if (header->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(header));
        const char* text = toolbarTooltip(static_cast<int>(header->idFrom), togglePressed);
        if (!text) return false;
        info->hinst = nullptr;
        MultiByteToWideChar(CP_ACP, 0, text, -1, info->szText, 80);
        info->lpszText = info->szText;
        return true;
    }
    return false;
}

void addTooltip(HWND dialog, int controlId, const char* text) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control || !text) return;
    createSharedTooltip(app.mainWindow);
    if (!mainChildren.sharedTooltip) return;
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    SendMessageA(mainChildren.sharedTooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = const_cast<char*>(text);
    SendMessageA(mainChildren.sharedTooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    // The width for the DPI of the dialog whose tips these are (the editor or
    // the options sheet; a dialog keeps the DPI it opened with).
    SendMessageA(mainChildren.sharedTooltip, TTM_SETMAXTIPWIDTH, 0,
                 scaleForDpi(kHelpTipWidth, windowDpi(dialog)));
}

void createChildren(HWND window) {
    // WM_CREATE runs inside CreateWindowExA, before its caller stores the handle.
    app.mainWindow = window;
    // The tray icon is a round trip to the taskbar's process, and the
    // dialogs' help tooltip a top-level window nothing shows before a dialog
    // opens: both come once the window has been painted (or at once when it
    // stays hidden), the timer's message coming after the paint.
    SetTimer(window, TrayIconTimer, USER_TIMER_MINIMUM, nullptr);
    registerTaskbarCreated();
    scheduler.lastExecutedRecord = 0;
    editorTarget.mode = EditExisting;

    mainChildren.listFont = makeListFont(windowDpi(window));
    createMainToolbar(window);

    if (settings.showStatusBar) {
        mainChildren.statusBar =
            CreateStatusWindowA(WS_CHILD | WS_VISIBLE, kProgramTitle, window, kStatusBarId);
        updateMainStatusBar();
    }
    createAlarmList(window);

    // A new window has none yet (a handle left from an earlier one names nothing).
    mainChildren.calendar = nullptr;
    mainChildren.sideList = nullptr;
    if (settings.currentView == ViewPreview) {
        createPreviewControls(window);
        showPreviewControls(true);
    }
    uiSetTimer(PreviewRefreshTimer, kPreviewRefreshMs);
    if (settings.transparencyOn == 1 && app.win2000OrLater) setTransparency(window, true);
    setOnTop(window);
}

void layoutMainWindow(HWND window, int width, int height) {
    SendMessageA(mainChildren.toolbar, WM_SIZE, 0, 0);
    const bool statusBar = settings.showStatusBar && mainChildren.statusBar;
    if (statusBar) {
        SendMessageA(mainChildren.statusBar, WM_SIZE, 0, 0);
    }
    RECT minimum{};
    if (settings.currentView == ViewPreview && mainChildren.calendar &&
        SendMessageA(mainChildren.calendar, MCM_GETMINREQRECT, 0,
                     reinterpret_cast<LPARAM>(&minimum))) {
        mainChildren.calendarSize = {minimum.right - minimum.left, minimum.bottom - minimum.top};
    }
    LayoutInput input;
    input.width = width;
    input.height = height;
    input.view = settings.currentView;
    input.statusBar = statusBar;
    input.calendarWidth = mainChildren.calendarSize.cx;
    input.calendarHeight = mainChildren.calendarSize.cy;
    input.toolbarHeight = toolbarBottom();
    input.statusBarHeight = statusBar ? heightOf(mainChildren.statusBar) : 0;
    input.dpi = windowDpi(window);
    const WindowLayout l = layoutWindow(input);
    mainChildren.paintedAreaTop = input.toolbarHeight + kPaintedGap;
    if (statusBar) {
        SendMessageA(mainChildren.statusBar, SB_SETPARTS, 3,
                     reinterpret_cast<LPARAM>(l.statusParts));
        // New parts may come up empty (Wine's do); write them again at once.
        updateMainStatusBar();
    }
    if (l.placesPreview) {
        MoveWindow(mainChildren.calendar, l.calendar.x, l.calendar.y, l.calendar.width,
                   l.calendar.height, TRUE);
        MoveWindow(mainChildren.sideList, l.sideList.x, l.sideList.y, l.sideList.width,
                   l.sideList.height, TRUE);
        mainChildren.previewClockRect = {l.previewClock[0], l.previewClock[1], l.previewClock[2],
                                         l.previewClock[3]};
    }
    if (l.setsListVisibility) ShowWindow(mainChildren.listView, l.listVisible ? SW_SHOW : SW_HIDE);
    MoveWindow(mainChildren.listView, l.list.x, l.list.y, l.list.width, l.list.height, TRUE);
    mainChildren.fontSize = l.fontSize;
    mainChildren.previewFullPaint = true;
}

void changeView(HWND window) {
    const LRESULT chosen = SendMessageA(mainChildren.viewList, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || static_cast<uint32_t>(chosen) >= kViewCount) return;
    const uint32_t view = static_cast<uint32_t>(chosen);
    if (view == settings.currentView) return;
    savePlacement();  // the widths go into the leaving view's set
    const uint32_t old = settings.currentView;
    settings.currentView = view;
    if (old == ViewLarge || old == ViewPreview || old == ViewClock) {
        if (old == ViewPreview) showPreviewControls(false);
        ShowWindow(mainChildren.listView, SW_SHOW);
        InvalidateRect(window, nullptr, TRUE);
    }
    if (old == ViewPreview || view == ViewPreview) relayout(window);
    applyView(window);
}

void applyView(HWND window) {
    (void)window;
    clearListRows();
    showListRows(mainChildren.listView);
    const uint32_t view = settings.currentView;
    if (!viewHasList(view)) {
        ShowWindow(mainChildren.listView, SW_HIDE);
        return;
    }
    if (view == ViewPreview) {
        showPreviewControls(true);
        mainChildren.previewFullPaint = true;
    }
    applyColumnWidths();
    windowState.listRefreshRequested = true;
}

void changeSidePanel() {
    const LRESULT chosen = SendMessageA(mainChildren.sideList, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || static_cast<uint32_t>(chosen) >= kSidePanelCount) return;
    const uint32_t mode = static_cast<uint32_t>(chosen);
    const uint32_t previous = settings.sidePanelMode;
    settings.sidePanelMode = mode;
    if (mode == PanelBioRhythms) {
        selectCalendarDate(settings.birthDate);
    } else if (previous == PanelBioRhythms) {
        selectToday();
    }
    uiSetTimer(PreviewRefreshTimer, kPreviewRefreshMs);
}

void onPreviewRefreshTimer() {
    DatabaseHold hold = DatabaseHold::takeNow();
    if (!hold) return;  // again in 1 s
    uiKillTimer(PreviewRefreshTimer);
    refreshPreviewPanel();
}

namespace {
// A note in part 0 of the status bar, shown in place of the count for a few
// seconds (the clock tick writes the count again after that).
constexpr ULONGLONG kStatusNoteMs = 5000;
char statusNote[96];
ULONGLONG statusNoteUntil;
}  // namespace

void showStatusNote(const char* text) {
    copyText(text, statusNote);
    statusNoteUntil = GetTickCount64() + kStatusNoteMs;
    updateMainStatusBar();
}

void updateMainStatusBar() {
    if (!mainChildren.statusBar) return;
    char text[96];
    if (statusNote[0] != '\0' && GetTickCount64() < statusNoteUntil) {
        copyText(statusNote, text);
    } else {
        statusNote[0] = '\0';
        alarmCountStatusText(scheduler.alarmCount, text, sizeof(text));
    }
    SendMessageA(mainChildren.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));

    char now[128] = {}, date[96] = {};
    GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, now, sizeof(now));
    GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, date, sizeof(date));
    appendText(now, " on ");
    appendText(now, date);
    SendMessageA(mainChildren.statusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(now));
    SendMessageA(mainChildren.statusBar, SB_SETTEXTA, 2,
                 reinterpret_cast<LPARAM>(alarmsEnabledStatusText(settings.alarmsEnabled)));
}

void onShowWindow(HWND window) {
    windowState.visible = true;
    SetForegroundWindow(window);
    // Until the clock tick brings the rows.
    clearListRows();
    addListNote("Looking for Alarms...");
    showListRows(mainChildren.listView);
    uiSetTimer(PreviewRefreshTimer, kPreviewRefreshMs);
    uiSetTimer(ClockTickTimer, kClockTickMs);
    windowState.listRefreshRequested = true;
}

void resetColumnWidths(HWND window) {
    restoreColumnWidths(static_cast<int>(settings.currentView));
    applyView(window);
}

void showAllColumns(HWND window) {
    uint32_t* widths = columnWidthsOf(settings, settings.currentView);
    for (int c = 0; c < kListColumns; ++c) widths[c] = 100;
    applyView(window);
}

void setTransparency(HWND window, bool on) {
    if (on) {
        SetWindowLongA(window, GWL_EXSTYLE, WS_EX_LAYERED);
        // Looked up at run time: systems before Windows 2000 lack it.
        using SetLayered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
        if (HMODULE user = GetModuleHandleA("USER32.dll")) {
            auto set = reinterpret_cast<SetLayered>(
                reinterpret_cast<void*>(GetProcAddress(user, "SetLayeredWindowAttributes")));
            if (set) set(window, 0, static_cast<BYTE>(settings.transparencyLevel), LWA_ALPHA);
        }
        settings.transparencyOn = 1;
    } else {
        SetWindowLongA(window, GWL_EXSTYLE, 0);
        settings.transparencyOn = 0;
    }
}

void setOnTop(HWND window) {
    SetWindowPos(window, settings.alwaysOnTop == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int32_t selectedAlarmOrNote() {
    const int32_t slot = selectedAlarm();
    if (slot < 0) showStatusNote("Select an alarm in the list first");
    return slot;
}

bool selectedAlarmRepeats() {
    const int32_t slot = selectedAlarm();
    const DatabaseHold hold = DatabaseHold::takeNow();
    if (slot < 0 || !hold) return false;
    RepeatRule rule;
    rule.repeatType = readNumber(slot, FieldRepeatType);
    rule.weekDays = 0;
    for (uint32_t d = 0; d < 7; ++d)
        if (readNumber(slot, weekDayField(d))) rule.weekDays |= static_cast<uint8_t>(1u << d);
    return ruleRepeats(rule);
}

int32_t selectedAlarm() {
    // Kept by alarm: after a refresh or a move the focused row may show
    // another alarm than the one the user chose, or none.
    return mainChildren.listView ? focusedListAlarm(mainChildren.listView) : -1;
}

void savePlacement() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (GetWindowPlacement(app.mainWindow, &placement)) {
        std::memcpy(settings.mainWindowPlacement, &placement, sizeof(placement));
    }
    storeColumnWidths();
}

void storeColumnWidths() {
    if (!mainChildren.listView || !viewHasList(settings.currentView)) return;
    uint32_t* widths = columnWidthsOf(settings, settings.currentView);
    const int dpi = windowDpi(mainChildren.listView);
    for (int c = 0; c < kListColumns; ++c) {
        widths[c] = columnWidthAt96(
            static_cast<int>(SendMessageA(mainChildren.listView, LVM_GETCOLUMNWIDTH, c, 0)), dpi);
    }
}

void onMainNotify(HWND, const NMHDR* header) {
    if (header->hwndFrom == mainChildren.listView && answerListCell(header)) return;
    switch (header->code) {
        case LVN_ITEMCHANGED:
        case LVN_ODSTATECHANGED:
            if (header->hwndFrom == mainChildren.listView) noteListSelection(mainChildren.listView);
            break;
        case MCN_SELCHANGE:
            // The calendar reports a changed selection while it is being set
            // as well; the refresh takes the database like timer 18 does.
            if (header->hwndFrom == mainChildren.calendar) {
                if (DatabaseHold hold = DatabaseHold::takeWithin3s()) refreshPreviewPanel();
            }
            break;
        default:
            answerToolbarTooltip(header, false);
            break;
    }
}

void onMainDpiChanged(HWND window, const RECT* suggested) {
    // The toolbar takes its images and the view list its place at the new
    // DPI, so both are made again; the drop-down lists get a font of that size.
    HFONT oldFont = mainChildren.listFont;
    mainChildren.listFont = makeListFont(windowDpi(window));
    if (mainChildren.toolbar) DestroyWindow(mainChildren.toolbar);  // the view list with it
    createMainToolbar(window);
    if (mainChildren.sideList)
        SendMessageA(mainChildren.sideList, WM_SETFONT,
                     reinterpret_cast<WPARAM>(mainChildren.listFont), TRUE);
    if (oldFont) DeleteObject(oldFont);
    applyColumnWidths();
    if (suggested) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    relayout(window);
    InvalidateRect(window, nullptr, TRUE);
}

POINT keyboardMenuAnchor(HWND window) {
    RECT area{};
    const bool list = mainChildren.listView && IsWindowVisible(mainChildren.listView);
    if (list) {
        GetClientRect(mainChildren.listView, &area);
        MapWindowPoints(mainChildren.listView, nullptr, reinterpret_cast<POINT*>(&area), 2);
    } else {
        GetClientRect(window, &area);
        area.top = mainChildren.paintedAreaTop;
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    }
    RECT row{};
    bool hasRow = false;
    if (list) {
        const LRESULT focused = SendMessageA(mainChildren.listView, LVM_GETNEXTITEM,
                                             static_cast<WPARAM>(-1), LVNI_FOCUSED);
        row.left = LVIR_BOUNDS;
        hasRow = focused >= 0 && SendMessageA(mainChildren.listView, LVM_GETITEMRECT, focused,
                                              reinterpret_cast<LPARAM>(&row));
        if (hasRow)
            MapWindowPoints(mainChildren.listView, nullptr, reinterpret_cast<POINT*>(&row), 2);
    }
    const MenuPoint at =
        keyboardMenuPoint(hasRow, {row.left, row.top, row.right - row.left, row.bottom - row.top},
                          {area.left, area.top, area.right - area.left, area.bottom - area.top});
    return {at.x, at.y};
}

void refreshPreviewPanel() {
    // Nothing shows the panel before the preview view's first showing.
    if (!mainChildren.calendar) return;
    SYSTEMTIME selected{};
    SendMessageA(mainChildren.calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    for (auto& line : mainChildren.previewLines) line[0] = '\0';
    MONTHDAYSTATE months[3] = {0, 0, 0};  // previous, shown and next month
    const uint32_t mode = settings.sidePanelMode;
    if (mode == PanelBioRhythms) {
        // The lines are written by the biorhythm reading when the area is painted.
        TimeValue birth;
        if (civilToTime(toCivilTime(selected), &birth)) settings.birthDate = birth;
    } else {
        // The month's alarms in time order, from its first day at the
        // selection's time of day: bold days, and up to five lines for the
        // selected day.
        AlarmSnapshot snapshot;
        snapshot.read();  // one bulk read
        const PreviewMonth month =
            previewMonth(snapshot, toCivilTime(selected), mode, settings.lastScanTime);
        months[1] = month.shownMonthMask;
        for (size_t i = 0; i < month.lines.size(); ++i) {
            char* line = mainChildren.previewLines[i];
            CivilTime at{};
            timeToCivil(month.lines[i].time, &at);
            const SYSTEMTIME time = toSystemTime(at);
            GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, line, kPreviewLineSize);
            appendText(line, kPreviewLineSize, " ");
            char text[kAlarmTextWidth];
            readText(month.lines[i].slot, FieldAlarmText, text, sizeof(text));
            appendText(line, kPreviewLineSize, text);
        }
    }
    SendMessageA(mainChildren.calendar, MCM_SETDAYSTATE, 3, reinterpret_cast<LPARAM>(months));
    mainChildren.previewFullPaint = true;
    InvalidateRect(app.mainWindow, nullptr, FALSE);
}
