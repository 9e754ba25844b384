// Identifiers of LaunchPrefs's dialog resources.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_LAUNCHPREFS_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_START_WITH_SYSTEM 1000
#define IDC_START_ON_LOGON 1001
#define IDC_START_ON_SECURE_DESKTOP 1002
#define IDM_ABOUTBOX 0x0010
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
