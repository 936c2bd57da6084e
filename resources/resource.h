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
