// Resource ids shared by tockwise.rc and the code.
#pragma once

// Icons: the program's clock, and the alarm clock shown beside it.
#define IDI_TOCKWISE 500
#define IDI_TOCKWISE_ALARM 502

// Dialog templates.
#define IDD_ALARM_EDITOR 1002
#define IDD_MESSAGE_BOX 1005
#define IDD_NOTIFICATION 1006
#define IDD_OPTIONS_PAGE1 1021
#define IDD_OPTIONS_PAGE2 1022
#define IDD_OPTIONS_PAGE3 1023
#define IDD_OPTIONS_PAGE4 1024
#define IDD_ABOUT 1025
#define IDD_MISSED_ALARMS 1026

// Message box controls. Buttons 1 to 3 are IDOK, IDCANCEL and IDABORT so the
// dialog manager maps Enter and Escape onto the first two.
#define IDC_BOX_BUTTON1 1
#define IDC_BOX_BUTTON2 2
#define IDC_BOX_BUTTON3 3
#define IDC_BOX_SEPARATOR 600
#define IDC_BOX_LINE1 850
#define IDC_BOX_LINE2 851
#define IDC_BOX_LINE3 852
#define IDC_BOX_LINE4 853
#define IDC_BOX_INPUT 1001

// Notification dialog controls. The slot number lives in IDC_NOTIFY_SLOT, a
// static placed outside the visible area.
#define IDC_NOTIFY_TEXT 851
#define IDC_NOTIFY_STATUS 852
#define IDC_NOTIFY_ABORT 900
#define IDC_NOTIFY_SNOOZE 730
#define IDC_NOTIFY_SNOOZE_LIST 1000
#define IDC_NOTIFY_REPEAT 1001
#define IDC_NOTIFY_SLOT 1002
#define IDC_NOTIFY_EDIT 1004
#define IDC_NOTIFY_DUE 1005

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Toolbar button images, one 16 x 16 bitmap per command: resource 99 + the
// command id (100 save ... 112 correct the clock). Drawn by
// scripts/make_toolbar_bitmaps.py.
#define IDB_TOOLBAR_FIRST 100
#define IDB_TOOLBAR_LAST 112

// Alarm editor controls.
#define IDC_EDIT_CHANGE 723
#define IDC_EDIT_ALL_DAYS 728
#define IDC_EDIT_WORK_DAYS 729
#define IDC_EDIT_NO_DAYS 730
#define IDC_EDIT_SUNDAY 731  // 731 Sunday ... 737 Saturday
#define IDC_EDIT_SATURDAY 737
#define IDC_EDIT_REPEAT_SOUND 738
#define IDC_EDIT_SUBTLE 739
#define IDC_EDIT_USE 740
#define IDC_EDIT_CASUAL 741
#define IDC_EDIT_NEURON 742
#define IDC_EDIT_LOG 743
#define IDC_EDIT_TIMING_GROUP 750
#define IDC_EDIT_ACTION 793
#define IDC_EDIT_TARGET 795
#define IDC_EDIT_PARAMETERS 796
#define IDC_EDIT_TEXT 798
#define IDC_EDIT_TARGET_LABEL 800
#define IDC_EDIT_PARAMETERS_LABEL 801
#define IDC_EDIT_TEXT_LABEL 802
#define IDC_EDIT_REPEAT_TYPE 1002
#define IDC_EDIT_UNIT 1005
#define IDC_EDIT_TIME 1006
#define IDC_EDIT_DATE 1007
#define IDC_EDIT_INTERVAL 1008
#define IDC_EDIT_VALUE 1009
#define IDC_EDIT_INTERVAL_SPIN 1018

// Missed-alarms summary (IDD_MISSED_ALARMS).
#define IDC_MISSED_LIST 1060
#define IDC_MISSED_INTRO 1061

// About dialog (IDD_ABOUT).
#define IDC_ABOUT_OPEN_DIRS 3
#define IDC_ABOUT_VIEW 1003
#define IDC_ABOUT_TEXT 1015

// Options sheet. The pages share some numbers (1003, 1005, 1008): each id
// means the control of its own page.
// Alarms page (IDD_OPTIONS_PAGE3).
#define IDC_OPT_SNOOZE 730
#define IDC_OPT_PAUSE 731
#define IDC_OPT_NEURON 733
#define IDC_OPT_NORMAL_SET 1001
#define IDC_OPT_INSTANT_SET 1002
#define IDC_OPT_EXCLUSION_END 1003
#define IDC_OPT_NORMAL_DELETE 1008
#define IDC_OPT_INSTANT_DELETE 1009
#define IDC_OPT_EXCLUSION 1051
#define IDC_OPT_EXCLUSION_START 1052
// Time Sync page (IDD_OPTIONS_PAGE2).
#define IDC_OPT_PREFERRED_SERVER 732
#define IDC_OPT_LOG_LEVEL 1005
#define IDC_OPT_PROTOCOL 1014
#define IDC_OPT_RANGE_HIGH 1023
#define IDC_OPT_RANGE 1030
#define IDC_OPT_RANGE_RESET 1031
#define IDC_OPT_SERVER_FIRST 1040  // 1040 ... 1044
#define IDC_OPT_SERVER_LAST 1044
#define IDC_OPT_RANGE_LOW 1053
// Files page (IDD_OPTIONS_PAGE4).
#define IDC_OPT_BACKUP 1005
#define IDC_OPT_DATABASE_PATH 1006
#define IDC_OPT_LOCATION_MODE 1008
#define IDC_OPT_CHANGE 1010
#define IDC_OPT_NEW 1012
#define IDC_OPT_DIRECTORY_MODE 1050
#define IDC_OPT_COPY 1055
#define IDC_OPT_OPEN_DATA_DIR 1057
#define IDC_OPT_EXPORT 1058
#define IDC_OPT_IMPORT 1059
// Misc page (IDD_OPTIONS_PAGE1).
#define IDC_OPT_AUTO_START 701
#define IDC_OPT_QUICK_SHOW 1000
#define IDC_OPT_SMALL_TIME 1003
#define IDC_OPT_TRAY_TIP 1004
#define IDC_OPT_DOUBLE_LINE 1007
#define IDC_OPT_SAFER_SHUT 1011
#define IDC_OPT_WHEEL 1013
#define IDC_OPT_QUICK_MODE 1015
#define IDC_OPT_ZERO_SECONDS 1016
#define IDC_OPT_RESTORE_DEFAULTS 1017
#define IDC_OPT_STATUS 1018
#define IDC_OPT_FORCE 1019
#define IDC_OPT_CHECK_ALARMS 1020
#define IDC_OPT_WAKE 1021
