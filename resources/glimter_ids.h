// Resource ids of Glimter.exe.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_GLIMTER_DIALOG 102
#define IDR_MAINFRAME 128
#define IDB_CLOSE_NORMAL 131
#define IDB_CLOSE_PRESSED 132
#define IDB_CLOSE_HOVER 133
#define IDC_CLOSE 1000

// The about entry of the window menu; the system keeps the four low bits of a
// window-menu command for itself, so 16 to 31 all mean this entry.
#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
