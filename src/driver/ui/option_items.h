// The item-tree builder: records laid into the context's option-item tables, texts copied into text
// slots, and the first failure kept in the context's build state, after which every operation does
// nothing. A text argument is a string or a resource id (a non-zero value below 0x10000).
#pragma once
#include <windows.h>
#include <compstui.h>

#include "driver/ui/ui_context.h"

// Names from the property-sheet library's strings and icons.
inline constexpr WORD kHeaderItemName = 64734;
inline constexpr LONG kHeaderItemIcon = 64000;

// AddOptionItem modes.
inline constexpr int kItemTyped = 0;      // the item's type is the next free type slot
inline constexpr int kItemPlain = 1;      // no type
inline constexpr int kItemSelection = 2;  // typed, with the given selection

inline constexpr INT32 kExtensionCheckBox = 1;
inline constexpr INT32 kExtensionPushButton = 2;

struct EXTENSION_DESCRIPTOR {
  INT32 kind;
  WORD flags;
  LPCWSTR title;
  LPCWSTR separator;    // check box
  LPCWSTR checkedName;  // check box: the name for the ticked state
  ULONG_PTR iconId;
};

struct ITEM_DESCRIPTOR {
  BYTE level;
  LPCWSTR name;
  INT32 helpIndex;
  const EXTENSION_DESCRIPTOR* extension;
};

struct PARAM_DESCRIPTOR {
  LPCWSTR data;
  INT32 iconId;
  INT32 value;
};

struct UPDOWN_DESCRIPTOR {
  LPCWSTR text[2];
  INT32 iconId[2];
  INT32 value;
};

// Track bars and scroll bars.
struct SLIDER_DESCRIPTOR {
  LPCWSTR text[3];
  INT32 iconId[3];
  INT32 value[2];
};

struct EDITBOX_DESCRIPTOR {
  LPCWSTR text[2];
  INT32 iconId[2];
  LPWSTR editText;  // the item's selection: the buffer the library edits
};

struct PUSHBUTTON_DESCRIPTOR {
  void* procedure;
  INT32 iconId;
  WORD style;
};

struct COLORADJ_DESCRIPTOR {
  void* colorAdjustment;
  INT32 iconId;
};

struct HTSETUP_DESCRIPTOR {
  HT_SETUP_RECORD record;
  INT32 iconId;
};

// Parameter styles of a push-button type.
inline constexpr BYTE kPushProcedure = 1;
inline constexpr BYTE kPushColorAdjustment = 2;
inline constexpr BYTE kPushHtSetup = 3;

// Table operations.
bool AddOptionItem(UI_CONTEXT* context, OPTITEM* out, const ITEM_DESCRIPTOR* descriptor, BYTE publicId, int mode,
                   LONG_PTR selection);
bool StoreOptionItem(UI_CONTEXT* context, const OPTITEM* item);
bool StoreOptionType(UI_CONTEXT* context, const OPTTYPE* type);
bool StoreOptionParam(UI_CONTEXT* context, const OPTPARAM* param);
// The stored value: the id itself, or the slot holding the copy; nullptr on failure.
LPWSTR StoreText(UI_CONTEXT* context, LPCWSTR text);
HT_SETUP_RECORD* StoreHtSetup(UI_CONTEXT* context, const HT_SETUP_RECORD* record);
EXTCHKBOX* StoreCheckBox(UI_CONTEXT* context, const EXTENSION_DESCRIPTOR* extension);
EXTPUSH* StorePushButton(UI_CONTEXT* context, const EXTENSION_DESCRIPTOR* extension);

// Accessors.
OPTITEM* NextFreeItem(UI_CONTEXT* context);
OPTTYPE* NextFreeType(UI_CONTEXT* context);
OPTPARAM* NextFreeParam(UI_CONTEXT* context);
EXTCHKBOX* NextFreeCheckBox(UI_CONTEXT* context);
EXTPUSH* NextFreePushButton(UI_CONTEXT* context);
// The type value of the last type added; -1 when there is none or the build state is set.
int LastTypeValue(const UI_CONTEXT* context);
void SetBuildState(UI_CONTEXT* context, INT32 state);

// Builders: one item, its type and the type's parameters.
// Two states for a count of 2, three states for 3.
bool AddStatesItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const PARAM_DESCRIPTOR* params,
                   int count);
bool AddUpDownItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const UPDOWN_DESCRIPTOR* d);
bool AddTrackBarItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const SLIDER_DESCRIPTOR* d);
bool AddScrollBarItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const SLIDER_DESCRIPTOR* d);
// The count parameters follow through AddListParam.
bool AddListBoxItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, int count);
bool AddComboBoxItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, int count);
bool AddEditBoxItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const EDITBOX_DESCRIPTOR* d);
bool AddPushButtonItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const PUSHBUTTON_DESCRIPTOR* d);
bool AddColorAdjustmentItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId,
                            const COLORADJ_DESCRIPTOR* d);
bool AddHtSetupItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const HTSETUP_DESCRIPTOR* d);
bool AddCheckBoxItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const PARAM_DESCRIPTOR* param);

// One parameter of the last type, which must be a list box or combo box.
bool AddListParam(UI_CONTEXT* context, const PARAM_DESCRIPTOR* param);
bool AddPlainItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, LONG selection);
// An untyped level-1 item showing the library's header icon; it keeps that selection.
bool AddHeaderItem(UI_CONTEXT* context, BYTE publicId);
// An item for one of the platform's public DEVMODE items. parameters: a PARAM_DESCRIPTOR array for the
// state and list types (for list types it may be NULL, the parameters then follow through
// AddListParam), an UPDOWN_DESCRIPTOR for scaling and copies.
bool AddStandardItem(UI_CONTEXT* context, int standardId, const void* parameters,
                     const EXTENSION_DESCRIPTOR* extension, int count);
// In the context's item table: the item gets selection 0 when it has a type other than an edit box.
bool ClearItemSelection(UI_CONTEXT* context, BYTE publicId);
// With flag 0x2000, marks parameter index of the item's type disabled.
bool DisableItemParam(UI_CONTEXT* context, BYTE publicId, int index, DWORD flags);

// Operations on the item list the property-sheet library hands an item-tree callback.
inline constexpr DWORD kFlagsEnable = 0x1;
inline constexpr DWORD kFlagsDisable = 0x2;
inline constexpr DWORD kFlagsChanged = 0x4;
inline constexpr DWORD kFlagsEnableExtension = 0x10;
inline constexpr DWORD kFlagsDisableExtension = 0x20;
inline constexpr DWORD kFlagsCheckExtension = 0x40;
inline constexpr DWORD kFlagsUncheckExtension = 0x80;
inline constexpr DWORD kFlagsEnableType = 0x100;
inline constexpr DWORD kFlagsDisableType = 0x200;
inline constexpr DWORD kParamEnable = 0x1000;
inline constexpr DWORD kParamDisable = 0x2000;

OPTITEM* FindItemById(OPTITEM* items, int count, BYTE publicId);
bool GetItemSelection(OPTITEM* items, int count, BYTE publicId, LONG* value);
bool SetItemSelection(OPTITEM* items, int count, BYTE publicId, LONG value);
bool SetItemFlags(OPTITEM* items, int count, BYTE publicId, DWORD request);
bool SetParamFlags(OPTITEM* items, int count, BYTE publicId, int index, DWORD request);
// -1 when the item is missing or has no type.
int GetParamCount(OPTITEM* items, int count, BYTE publicId);
// nullptr when the item, its type or the index is missing.
LPWSTR GetParamData(OPTITEM* items, int count, BYTE publicId, int index);
bool GetParamValue(OPTITEM* items, int count, BYTE publicId, int index, LONG* value);
bool FindParamByValue(OPTITEM* items, int count, BYTE publicId, LONG value, int* index);
