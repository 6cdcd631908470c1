// The common property-sheet library (compstui.dll): item-tree records, dialog pages and the sheet
// callback interface. Records keep their 64-bit Windows layouts.
#pragma once
#include "winnt.h"
#include "winuser.h"

// Sheet callback reasons (PROPSHEETUI_INFO.Reason).
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4
#define PROPSHEETUI_REASON_BEFORE_INIT 5

#define PROPSHEETUI_INFO_VERSION 0x0100
// Records in this header hold wide strings only (LPWSTR), which is the text form this flag stands
// for.
#define PSUIINFO_UNICODE 0x0001

// Service codes of pfnComPropSheet.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
// The COMPROPSHEETUI declared here has LPWSTR members, so it goes with this code and not with the
// A form. lParam1 is a plain LPARAM, so the compiler cannot notice a record passed under the wrong
// code.
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9

// Sheet results.
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

// Errors are negative so that one signed return value can carry either a success or an error. Test
// the sign first: CPSUI_CANCEL is 0 and arrives through *pResult, so a cancelled sheet is not an
// error.
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-8)
#define ERR_CPSUI_TOO_MANY_PROPSHEETPAGES (-9)
#define ERR_CPSUI_CREATEPROPPAGE_FAILED (-10)

// PROPSHEETUI_INFO_HEADER.Flags.
#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
// Selects which member of the header's hIcon/IconID union is meant. Without it the same eight
// bytes are taken as an icon id.
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

// COMPROPSHEETUI.Flags.
#define CPSUIF_UPDATE_PERMISSION 0x0001
// The "icon id is a handle" bit has a different value in each record's flags: 0x0002 here, 0x04 in
// OPTPARAM, 0x0004 in EXTCHKBOX, 0x0008 in EXTPUSH and 0x0001 in DLGPAGE. Use the constant that
// belongs to the record being filled.
#define CPSUIF_ICONID_AS_HICON 0x0002
#define CPSUIF_ABOUT_CALLBACK 0x0004

// OPTITEM.Flags.
#define OPTIF_COLLAPSE 0x00000001
#define OPTIF_HIDE 0x00000002
#define OPTIF_CALLBACK 0x00000004
#define OPTIF_CHANGED 0x00000008
#define OPTIF_CHANGEONCE 0x00000010
#define OPTIF_DISABLED 0x00000020
// The check state of an extended check box lives in the item's flags, since EXTCHKBOX itself has
// no state field.
#define OPTIF_ECB_CHECKED 0x00000040
#define OPTIF_EXT_HIDE 0x00000080
#define OPTIF_EXT_DISABLED 0x00000100
#define OPTIF_SEL_AS_HICON 0x00000200
// Tells which pointer of the item's pExtChkBox/pExtPush union is in use. Both records are 64 bytes
// and begin with cbSize, so the size cannot reveal a wrong choice; this bit has to agree with the
// pointer stored.
#define OPTIF_EXT_IS_EXTPUSH 0x00000400
#define OPTIF_NO_GROUPBOX_NAME 0x00000800
#define OPTIF_OVERLAY_WARNING_ICON 0x00001000
#define OPTIF_OVERLAY_STOP_ICON 0x00002000
#define OPTIF_OVERLAY_NO_ICON 0x00004000
#define OPTIF_INITIAL_TVITEM 0x00008000
// Says that pOIExt is filled in.
#define OPTIF_HAS_POIEXT 0x00010000

// OPTTYPE.Type.
#define TVOT_2STATES 0
#define TVOT_3STATES 1
#define TVOT_UDARROW 2
#define TVOT_TRACKBAR 3
#define TVOT_SCROLLBAR 4
#define TVOT_LISTBOX 5
#define TVOT_COMBOBOX 6
#define TVOT_EDITBOX 7
#define TVOT_PUSHBUTTON 8
#define TVOT_CHKBOX 9
#define TVOT_NSTATES_EX 10

// OPTTYPE.Flags.
#define OPTTF_TYPE_DISABLED 0x01
#define OPTTF_NOSPACE_BEFORE_POSTFIX 0x02

// OPTPARAM.Flags.
#define OPTPF_HIDE 0x01
// OPTPARAM.Flags is a single BYTE, so after 0x20 only the bits 0x40 and 0x80 are left.
#define OPTPF_DISABLED 0x02
#define OPTPF_ICONID_AS_HICON 0x04
#define OPTPF_OVERLAY_WARNING_ICON 0x08
#define OPTPF_OVERLAY_STOP_ICON 0x10
#define OPTPF_OVERLAY_NO_ICON 0x20

// EXTCHKBOX.Flags.
#define ECBF_CHECKNAME_AT_FRONT 0x0001
#define ECBF_CHECKNAME_ONLY_ENABLED 0x0002
#define ECBF_ICONID_AS_HICON 0x0004

// EXTPUSH.Flags.
#define EPF_PUSH_TYPE_DLGPROC 0x0001
#define EPF_INCL_SETUP_TITLE 0x0002
#define EPF_NO_DOT_DOT_DOT 0x0004
#define EPF_ICONID_AS_HICON 0x0008
// Not the same bit as DPF_USE_HDLGTEMPLATE, which is 0x0002. In EXTPUSH.Flags that value means
// EPF_INCL_SETUP_TITLE, so swapping the two constants compiles but leaves the template handle to
// be read as an id.
#define EPF_USE_HDLGTEMPLATE 0x4000

// DLGPAGE.Flags and the library's standard pages (DLGPAGE.DlgTemplateID).
#define DPF_ICONID_AS_HICON 0x0001
#define DPF_USE_HDLGTEMPLATE 0x0002
// The standard pages take the top three values of the WORD DlgTemplateID, 0xFFFD to 0xFFFF, so a
// caller's own dialog template must not use those ids.
#define DP_STD_TREEVIEWPAGE 0xFFFF
#define DP_STD_DOCPROPPAGE2 0xFFFE
#define DP_STD_DOCPROPPAGE1 0xFFFD

// Public item ids (OPTITEM.DMPubID).
#define DMPUB_NONE 0
#define DMPUB_ORIENTATION 1
#define DMPUB_SCALE 2
#define DMPUB_COPIES_COLLATE 3
#define DMPUB_DEFSOURCE 4
#define DMPUB_PRINTQUALITY 5
#define DMPUB_COLOR 6
#define DMPUB_DUPLEX 7
#define DMPUB_TTOPTION 8
#define DMPUB_FORMNAME 9
#define DMPUB_ICMMETHOD 10
#define DMPUB_ICMINTENT 11
#define DMPUB_MEDIATYPE 12
#define DMPUB_DITHERTYPE 13
#define DMPUB_OUTPUTBIN 14
#define DMPUB_QUALITY 15
// Start of the range for a driver's own items. DMPubID is a BYTE, so the usable ids run from 100
// to 255; a larger number would be cut to its low eight bits, as 256 becomes DMPUB_NONE.
#define DMPUB_USER 100

// Item callback reasons (CPSUICBPARAM.Reason) and actions.
#define CPSUICB_REASON_SEL_CHANGED 0
#define CPSUICB_REASON_PUSHBUTTON 1
#define CPSUICB_REASON_ECB_CHANGED 2
#define CPSUICB_REASON_DLGPROC 3
#define CPSUICB_REASON_UNDO_CHANGES 4
#define CPSUICB_REASON_EXTPUSH 5
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_REASON_OPTITEMS_CREATED 7
#define CPSUICB_REASON_ITEMS_REVERTED 8
#define CPSUICB_REASON_ABOUT 9
#define CPSUICB_REASON_SETACTIVE 10
#define CPSUICB_REASON_KILLACTIVE 11
// Actions are what the item callback returns, while reasons are what it receives. The two series
// overlap in value (CPSUICB_REASON_PUSHBUTTON and CPSUICB_ACTION_OPTIF_CHANGED are both 1), so
// mixing them up compiles without a warning.
#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_OPTIF_CHANGED 1
#define CPSUICB_ACTION_REINIT_ITEMS 2
// The answer to CPSUICB_REASON_APPLYNOW that keeps the sheet open instead of applying and leaving.
#define CPSUICB_ACTION_NO_APPLY_EXIT 3
#define CPSUICB_ACTION_ITEMS_APPLIED 4

typedef struct _OPTPARAM {
  WORD cbSize;
  BYTE Flags;
  BYTE Style;
  LPWSTR pData;
  // Wide enough for either a resource id or an HICON; OPTPF_ICONID_AS_HICON in Flags says which
  // one it holds.
  ULONG_PTR IconID;
  LPARAM lParam;
  ULONG_PTR dwReserved[2];
} OPTPARAM, *POPTPARAM;
// The first three fields fill 4 bytes, then 4 bytes of padding align pData at 8. Four 8-byte slots
// up to byte 40 and the last reserved one give 48.
static_assert(sizeof(OPTPARAM) == 48);
static_assert(offsetof(OPTPARAM, pData) == 8 && offsetof(OPTPARAM, IconID) == 16 && offsetof(OPTPARAM, lParam) == 24);

typedef struct _OPTTYPE {
  WORD cbSize;
  BYTE Type;
  BYTE Flags;
  // Number of OPTPARAM records in the array at pOptParam; the array carries no end marker of its
  // own.
  WORD Count;
  WORD BegCtrlID;
  POPTPARAM pOptParam;
  WORD Style;
  // Occupies bytes 18 to 23, so that dwReserved starts on the 8-byte boundary at 24.
  WORD wReserved[3];
  ULONG_PTR dwReserved[3];
} OPTTYPE, *POPTTYPE;
static_assert(sizeof(OPTTYPE) == 48);
static_assert(offsetof(OPTTYPE, Count) == 4 && offsetof(OPTTYPE, BegCtrlID) == 6 &&
              offsetof(OPTTYPE, pOptParam) == 8 && offsetof(OPTTYPE, Style) == 16 &&
              offsetof(OPTTYPE, dwReserved) == 24);

typedef struct _EXTCHKBOX {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  LPWSTR pSeparator;
  LPWSTR pCheckedName;
  ULONG_PTR IconID;
  WORD wReserved[4];
  ULONG_PTR dwReserved[2];
} EXTCHKBOX, *PEXTCHKBOX;
static_assert(sizeof(EXTCHKBOX) == 64);
static_assert(offsetof(EXTCHKBOX, pTitle) == 8 && offsetof(EXTCHKBOX, pSeparator) == 16 &&
              offsetof(EXTCHKBOX, pCheckedName) == 24 && offsetof(EXTCHKBOX, IconID) == 32 &&
              offsetof(EXTCHKBOX, dwReserved) == 48);

typedef struct _EXTPUSH {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  // One slot for two kinds of function: EPF_PUSH_TYPE_DLGPROC marks it as a dialog procedure,
  // otherwise it is a callback. The signatures differ, so flag and pointer must be set together.
  union {
    DLGPROC DlgProc;
    FARPROC pfnCallBack;
  };
  ULONG_PTR IconID;
  // EPF_USE_HDLGTEMPLATE chooses the handle, otherwise the id counts. Storing the WORD leaves the
  // other six bytes of the slot as they were, so it must not be read back as a handle.
  union {
    WORD DlgTemplateID;
    HANDLE hDlgTemplate;
  };
  ULONG_PTR dwReserved[3];
} EXTPUSH, *PEXTPUSH;
static_assert(sizeof(EXTPUSH) == 64);
static_assert(offsetof(EXTPUSH, pTitle) == 8 && offsetof(EXTPUSH, DlgProc) == 16 && offsetof(EXTPUSH, IconID) == 24 &&
              offsetof(EXTPUSH, DlgTemplateID) == 32 && offsetof(EXTPUSH, dwReserved) == 40);

// Only the pointer is needed for the layout of OPTITEM, so the record stays an incomplete type
// here.
typedef struct _OIEXT* POIEXT;

// One node of the option tree. The tree is stored as a flat array in display order, and Level
// alone gives the nesting: with levels 0, 1, 1, 2 the fourth item is a child of the third. Moving
// or inserting an item can therefore change the parent of those after it.
typedef struct _OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;
  ULONG_PTR UserData;
  LPWSTR pName;
  // The item's type decides between a number and a string pointer. Sel covers only four of the
  // eight bytes, so assigning it does not clear an old pSel.
  union {
    LONG Sel;
    LPWSTR pSel;
  };
  union {
    PEXTCHKBOX pExtChkBox;
    PEXTPUSH pExtPush;
  };
  POPTTYPE pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  POIEXT pOIExt;
  ULONG_PTR dwReserved[3];
} OPTITEM, *POPTITEM;
// After HelpIndex at 48 come two BYTEs and a WORD, which end exactly at 56, where pOIExt begins.
// The three reserved slots from 64 bring the record to 88; items lie in an array, so this size is
// also the stride.
static_assert(sizeof(OPTITEM) == 88);
static_assert(offsetof(OPTITEM, Level) == 2 && offsetof(OPTITEM, DlgPageIdx) == 3 && offsetof(OPTITEM, Flags) == 4 &&
              offsetof(OPTITEM, UserData) == 8 && offsetof(OPTITEM, pName) == 16 && offsetof(OPTITEM, Sel) == 24 &&
              offsetof(OPTITEM, pExtChkBox) == 32 && offsetof(OPTITEM, pOptType) == 40 &&
              offsetof(OPTITEM, HelpIndex) == 48 && offsetof(OPTITEM, DMPubID) == 52 &&
              offsetof(OPTITEM, UserItemID) == 53 && offsetof(OPTITEM, pOIExt) == 56 &&
              offsetof(OPTITEM, dwReserved) == 64);

typedef struct _CPSUICBPARAM {
  WORD cbSize;
  WORD Reason;
  HWND hDlg;
  POPTITEM pOptItem;
  WORD cOptItem;
  WORD Flags;
  POPTITEM pCurItem;
  // The selection before the change, in the same form as the item's own Sel/pSel union; read the
  // member that matches the item's type.
  union {
    LONG OldSel;
    LPWSTR pOldSel;
  };
  ULONG_PTR UserData;
  ULONG_PTR Result;
} CPSUICBPARAM, *PCPSUICBPARAM;
static_assert(sizeof(CPSUICBPARAM) == 64);
static_assert(offsetof(CPSUICBPARAM, hDlg) == 8 && offsetof(CPSUICBPARAM, cOptItem) == 24 &&
              offsetof(CPSUICBPARAM, pCurItem) == 32 && offsetof(CPSUICBPARAM, OldSel) == 40 &&
              offsetof(CPSUICBPARAM, Result) == 56);

// Called with one of the CPSUICB_REASON_* values in Reason; the return value is a
// CPSUICB_ACTION_*.
typedef LONG(CALLBACK* _CPSUICALLBACK)(PCPSUICBPARAM pCPSUICBParam);

typedef struct _DLGPAGE {
  WORD cbSize;
  WORD Flags;
  DLGPROC DlgProc;
  LPWSTR pTabName;
  ULONG_PTR IconID;
  // DPF_USE_HDLGTEMPLATE selects the handle. Otherwise the WORD is a template id or one of the
  // DP_STD_* pages.
  union {
    WORD DlgTemplateID;
    HANDLE hDlgTemplate;
  };
} DLGPAGE, *PDLGPAGE;
static_assert(sizeof(DLGPAGE) == 40);
static_assert(offsetof(DLGPAGE, DlgProc) == 8 && offsetof(DLGPAGE, pTabName) == 16 && offsetof(DLGPAGE, IconID) == 24 &&
              offsetof(DLGPAGE, DlgTemplateID) == 32);

typedef struct _COMPROPSHEETUI {
  WORD cbSize;
  WORD Flags;
  HINSTANCE hInstCaller;
  LPWSTR pCallerName;
  ULONG_PTR UserData;
  LPWSTR pHelpFile;
  _CPSUICALLBACK pfnCallBack;
  POPTITEM pOptItem;
  PDLGPAGE pDlgPage;
  WORD cOptItem;
  // A WORD, although OPTITEM.DlgPageIdx is a BYTE: items can name only the pages 0 to 255.
  WORD cDlgPage;
  ULONG_PTR IconID;
  LPWSTR pOptItemName;
  WORD CallerVersion;
  WORD OptItemVersion;
  ULONG_PTR dwReserved[4];
} COMPROPSHEETUI, *PCOMPROPSHEETUI;
// The two counts end at 68 and the two versions at 92, each followed by 4 bytes of padding to
// reach the next 8-byte field. Four reserved slots from 96 end at 128.
static_assert(sizeof(COMPROPSHEETUI) == 128);
static_assert(offsetof(COMPROPSHEETUI, hInstCaller) == 8 && offsetof(COMPROPSHEETUI, pCallerName) == 16 &&
              offsetof(COMPROPSHEETUI, UserData) == 24 && offsetof(COMPROPSHEETUI, pHelpFile) == 32 &&
              offsetof(COMPROPSHEETUI, pfnCallBack) == 40 && offsetof(COMPROPSHEETUI, pOptItem) == 48 &&
              offsetof(COMPROPSHEETUI, pDlgPage) == 56 && offsetof(COMPROPSHEETUI, cOptItem) == 64 &&
              offsetof(COMPROPSHEETUI, cDlgPage) == 66 && offsetof(COMPROPSHEETUI, IconID) == 72 &&
              offsetof(COMPROPSHEETUI, pOptItemName) == 80 && offsetof(COMPROPSHEETUI, CallerVersion) == 88 &&
              offsetof(COMPROPSHEETUI, OptItemVersion) == 90 && offsetof(COMPROPSHEETUI, dwReserved) == 96);

// The library's service function, handed to the sheet callback in PROPSHEETUI_INFO.
typedef LONG_PTR(CALLBACK* PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

// What a DLGPAGE's procedure finds after the page record in its WM_INITDIALOG.
typedef struct _PSPINFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hComPropSheet;
  HANDLE hCPSUIPage;
  PFNCOMPROPSHEET pfnComPropSheet;
} PSPINFO, *PPSPINFO;
// PPSPINFO_FROM_WM_INITDIALOG_LPARAM subtracts this size. For a page record whose dwSize is 136 it
// finds the PSPINFO at byte 104, so a different size here would make it read the wrong fields.
static_assert(sizeof(PSPINFO) == 32);
static_assert(offsetof(PSPINFO, hComPropSheet) == 8 && offsetof(PSPINFO, hCPSUIPage) == 16 &&
              offsetof(PSPINFO, pfnComPropSheet) == 24);
// The page record's dwSize counts the PSPINFO at its end.
#define PPSPINFO_FROM_WM_INITDIALOG_LPARAM(lParam) \
  ((PPSPINFO)((LPBYTE)(lParam) + *(const DWORD*)(lParam) - sizeof(PSPINFO)))

typedef struct _PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  // Passed as the first argument whenever pfnComPropSheet is called; it names the sheet the call
  // works on.
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  // The caller's own lParam. It remains reachable here for the reasons whose callback parameter is
  // a header or a SETRESULT_INFO instead.
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
} PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;
static_assert(sizeof(PROPSHEETUI_INFO) == 48);
static_assert(offsetof(PROPSHEETUI_INFO, Reason) == 6 && offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8 &&
              offsetof(PROPSHEETUI_INFO, pfnComPropSheet) == 16 && offsetof(PROPSHEETUI_INFO, lParamInit) == 24 &&
              offsetof(PROPSHEETUI_INFO, UserData) == 32 && offsetof(PROPSHEETUI_INFO, Result) == 40);

typedef struct _PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  // PSUIHDRF_USEHICON in Flags decides which member is valid.
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
} PROPSHEETUI_INFO_HEADER, *PPROPSHEETUI_INFO_HEADER;
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);
static_assert(offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8 && offsetof(PROPSHEETUI_INFO_HEADER, hWndParent) == 16 &&
              offsetof(PROPSHEETUI_INFO_HEADER, hInst) == 24 && offsetof(PROPSHEETUI_INFO_HEADER, IconID) == 32);

typedef struct _SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
} SETRESULT_INFO, *PSETRESULT_INFO;
static_assert(sizeof(SETRESULT_INFO) == 24);
static_assert(offsetof(SETRESULT_INFO, hSetResult) == 8 && offsetof(SETRESULT_INFO, Result) == 16);

// The sheet callback: the library calls it with each reason; lParam is the caller's, or for
// PROPSHEETUI_REASON_GET_INFO_HEADER the PROPSHEETUI_INFO_HEADER, for SET_RESULT the SETRESULT_INFO.
typedef LONG(CALLBACK* PFNPROPSHEETUI)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

// Shows the sheets that pfnPropSheetUI adds; *pResult receives the sheet's result (CPSUI_OK, CPSUI_CANCEL, ...).
// Returns a non-negative value, or an ERR_CPSUI_* value.
WINBASEAPI LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                              LPDWORD pResult);
