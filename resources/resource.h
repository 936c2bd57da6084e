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
