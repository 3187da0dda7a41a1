// Resource ids of ZEVA.exe, as the client's windows use them.
#pragma once

// Main window, player window, about box, tray and tree menus.
#define IDI_ZEVA 128
#define IDD_ABOUT 100
#define IDD_MAIN 102
#define IDD_PLAYER 143
#define IDR_TRAY_MENU 162
#define IDR_TREE_MENU 169
#define IDS_ABOUT_ITEM 101

#define IDB_TREE_PLUS 129
#define IDB_TREE_MINUS 130
#define IDB_TREE_BACKGROUND 131
#define IDB_PLAYER_STRIP 145
#define IDB_HIDE_LIST_NORMAL 155
#define IDB_HIDE_LIST_HOVER 156
#define IDB_HIDE_LIST_PRESSED 157
#define IDB_SHOW_LIST_NORMAL 158
#define IDB_SHOW_LIST_HOVER 159
#define IDB_SHOW_LIST_PRESSED 160
#define IDB_SPLITTER 166
#define IDB_CHANNEL_SELECTED 176
#define IDB_CHANNEL_NORMAL 177

#define IDC_CHANNEL_TREE 1000
#define IDC_PLAYER_CONTROL 1001
#define IDC_HIDE_LIST 1005
#define IDC_SHOW_LIST 1014
#define IDC_PLAYER_PLACE 1017
#define IDC_ABOUT_DESCRIPTION 1032
#define IDC_ABOUT_VERSION 1033
#define IDC_ABOUT_SITE 1034
#define IDC_ABOUT_MAIL 1035
#define IDC_ABOUT_RIGHTS 1036

#define ID_TRAY_SHOW 32771
#define ID_TRAY_EXIT 32772
#define ID_TREE_PLAY 32773
#define ID_TREE_REFRESH 32777
#define ID_TRAY_HOME 32778
#define ID_TRAY_ABOUT 32779
#define ID_TRAY_UPDATE 32781

// The system-menu item of the about box.
#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The class name of the player control in dialog 143 (see client/dsopocx.h).
#define ZEVA_PLAYER_CLASS L"ZevaStreamPlayer"
