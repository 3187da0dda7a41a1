// Resource ids of gallery.exe, the widget gallery. Bitmaps keep the ids the
// client uses; the updater's and the ad popup's, which repeat the client's
// numbers, are moved up by 1000 and 2000.
#pragma once

#define IDD_GALLERY_CLIENT 300
#define IDD_GALLERY_UPDATER 301
#define IDD_GALLERY_SHEET 302

#define IDC_GALLERY_HIDE_LIST 1005
#define IDC_GALLERY_SHOW_LIST 1014
#define IDC_GALLERY_SERVER_LABEL 1010
#define IDC_GALLERY_SERVERS 1003
#define IDC_GALLERY_LOG 1008
#define IDC_GALLERY_TOTAL_LABEL 1011
#define IDC_GALLERY_TOTAL 1001
#define IDC_GALLERY_CURRENT_LABEL 1012
#define IDC_GALLERY_CURRENT 1000
#define IDC_GALLERY_UPDATE 1015

#define IDB_PATCHKIN_OFFSET 1000
#define IDB_GLIMTER_OFFSET 2000
