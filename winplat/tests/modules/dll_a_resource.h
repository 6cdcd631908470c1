// Resource ids of the test library.
#define IDS_HELLO 1
// The data-file load test reads this string by its number and expects 7 characters, so change them
// together.
#define IDS_TAPE 17
#define IDS_QUOTED 18
#define IDS_FLAVOUR 19
#define IDD_SETTINGS 101
#define IDD_CLASSIC 102
#define IDC_NAME 1001
#define IDC_LIST 1002
#define IDC_AUTO 1003
#define IDR_TABLE 201
#define IDI_APP 301
#define IDB_LOGO 302
#define IDR_MAIN 401
#define ID_FILE_OPEN 40001
#define ID_APP_EXIT 40002
#define ID_HELP_INDEX 40003
