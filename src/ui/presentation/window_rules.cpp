#include "ui/presentation/window_rules.h"

#include <algorithm>

#include "storage/settings.h"
#include "util/text.h"

uint32_t* columnWidthsOf(Settings& s, uint32_t view) {
    if (view == ViewNextAlarms) return s.columnWidthsView0;
    if (view == ViewPreview) return s.columnWidthsView4;
    return s.columnWidthsView12;
}

WindowLayout layoutWindow(int width, int height, uint32_t view, bool statusBar, int calendarWidth,
                          int calendarHeight) {
    WindowLayout layout{};
    const int third = width / 3;
    layout.statusParts[0] = third;
    layout.statusParts[1] = 2 * third;
    layout.statusParts[2] = -1;

    int w = width;
    if (view == ViewPreview) {
        layout.placesPreview = true;
        layout.calendar = {width - calendarWidth, 30, calendarWidth, calendarHeight};
        layout.sideList = {width - calendarWidth, calendarHeight + 50, calendarWidth, 180};
        layout.setsListVisibility = true;
        // A wide window shares its left half with the list; a narrow one
        // gives the painted area the whole width.
        layout.listVisible = width > 400;
        if (layout.listVisible) w = width / 2;
        layout.previewClock[0] = layout.listVisible ? w : 0;
        layout.previewClock[1] = 0;
        layout.previewClock[2] = width - calendarWidth;
        layout.previewClock[3] = calendarHeight;
    }
    layout.list = {0, 27, w, statusBar ? height - 50 : height - 28};
    layout.fontSize = std::min(2 * (w / 32), height);
    return layout;
}

void alarmCountStatusText(int32_t alarmCount, char* out, size_t size) {
    char number[12];
    formatDecimal(alarmCount, number, sizeof(number));
    if (!joinText(out, size, number, " Alarms in DataBase") && size > 0) out[0] = '\0';
}

const char* alarmsEnabledStatusText(uint32_t alarmsEnabled) {
    return alarmsEnabled == 1 ? "Alarms Enabled" : "Alarms Disabled";
}

const char* toolbarTooltip(int command, bool togglePressed) {
    switch (command) {
        case CommandSaveAndClose:
            return "Save and Close";
        case CommandCancelAndClose:
            return "Cancel and Close";
        case CommandToggleAlarm:
            return togglePressed ? "Disable this Alarm" : "Enable this Alarm";
        case CommandAddAlarm:
            return "Add New Alarm";
        case CommandCopyAlarm:
            return "Copy This Alarm";
        case CommandDeleteAlarm:
            return "Delete This Alarm";
        case CommandTestAlarm:
            return "Test This Alarm";
        case CommandPreviousAlarm:
            return "Previous Alarm";
        case CommandNextAlarm:
            return "Next Alarm";
        case CommandGotoAlarm:
            return "Goto Alarm";
        case CommandSearchAlarm:
            return "Search for Alarm";
        case CommandHelp:
            return "Help!";
        case CommandSyncClock:
            return "Correct Clock With Time Server";
        default:
            return nullptr;
    }
}
