// Resource ids of the framework and widget tests.
#pragma once

#define IDD_TEST_DIALOG 100
#define IDC_TEST_EDIT 1000
#define IDB_TEST_RED 140
#define IDB_TEST_HOVER 201
#define IDB_TEST_NORMAL 202
#define IDB_TEST_PRESSED 203
#define IDB_TEST_DISABLED 204
