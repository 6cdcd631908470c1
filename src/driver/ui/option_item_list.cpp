// Operations on the item list the property-sheet library hands an item-tree callback: each finds the
// item by its public id first.
#include "driver/ui/option_items.h"

namespace {

// The one bounds check for the parameter functions below: an untyped item, a negative index and an
// index equal to Count all give null.
OPTPARAM* ParamAt(OPTITEM* items, int count, BYTE publicId, int index) {
  OPTITEM* item = FindItemById(items, count, publicId);
  if (!item || !item->pOptType || index < 0 || index >= item->pOptType->Count) return nullptr;
  return &item->pOptType->pOptParam[index];
}

// Clearing comes before setting, so the set bit wins when both are requested: 0x3, enable and
// disable together, leaves the item disabled. With neither bit the field keeps its value. It is a
// template because the flag fields differ in width.
template <class T>
void Apply(T& field, DWORD request, DWORD setBit, DWORD clearBit, T mask) {
  if (request & clearBit) field = static_cast<T>(field & ~mask);
  if (request & setBit) field = static_cast<T>(field | mask);
}

}  // namespace

// Returns the first match, so a later item with the same id cannot be reached through these
// functions.
OPTITEM* FindItemById(OPTITEM* items, int count, BYTE publicId) {
  if (!items) return nullptr;
  for (int i = 0; i < count; ++i)
    if (items[i].DMPubID == publicId) return &items[i];
  return nullptr;
}

bool GetItemSelection(OPTITEM* items, int count, BYTE publicId, LONG* value) {
  OPTITEM* item = FindItemById(items, count, publicId);
  // A missing item writes 0, which looks like a real selection; only the return value tells them
  // apart. For an edit box, Sel shares its storage with the text pointer and is no index.
  if (value) *value = item ? item->Sel : 0;
  return item != nullptr;
}

bool SetItemSelection(OPTITEM* items, int count, BYTE publicId, LONG value) {
  OPTITEM* item = FindItemById(items, count, publicId);
  if (!item) return false;
  // Writing Sel would damage an edit box's text pointer. Such items and untyped ones are left
  // alone, yet the call returns true.
  if (item->pOptType && item->pOptType->Type != TVOT_EDITBOX) item->Sel = value;
  return true;
}

bool SetItemFlags(OPTITEM* items, int count, BYTE publicId, DWORD request) {
  OPTITEM* item = FindItemById(items, count, publicId);
  if (!item) return false;
  Apply<DWORD>(item->Flags, request, kFlagsDisable, kFlagsEnable, OPTIF_DISABLED);
  // This mark can only be set; no request bit clears it.
  if (request & kFlagsChanged) item->Flags |= OPTIF_CHANGED;
  Apply<DWORD>(item->Flags, request, kFlagsDisableExtension, kFlagsEnableExtension, OPTIF_EXT_DISABLED);
  Apply<DWORD>(item->Flags, request, kFlagsCheckExtension, kFlagsUncheckExtension, OPTIF_ECB_CHECKED);
  // For an untyped item the type bits are ignored without an error.
  if (item->pOptType)
    Apply<BYTE>(item->pOptType->Flags, request, kFlagsDisableType, kFlagsEnableType, OPTTF_TYPE_DISABLED);
  return true;
}

bool SetParamFlags(OPTITEM* items, int count, BYTE publicId, int index, DWORD request) {
  OPTPARAM* param = ParamAt(items, count, publicId, index);
  if (!param) return false;
  Apply<BYTE>(param->Flags, request, kParamDisable, kParamEnable, OPTPF_DISABLED);
  return true;
}

int GetParamCount(OPTITEM* items, int count, BYTE publicId) {
  OPTITEM* item = FindItemById(items, count, publicId);
  // 0 means a type without parameters, unlike -1.
  return item && item->pOptType ? item->pOptType->Count : -1;
}

LPWSTR GetParamData(OPTITEM* items, int count, BYTE publicId, int index) {
  OPTPARAM* param = ParamAt(items, count, publicId, index);
  return param ? param->pData : nullptr;
}

bool GetParamValue(OPTITEM* items, int count, BYTE publicId, int index, LONG* value) {
  OPTPARAM* param = ParamAt(items, count, publicId, index);
  // On failure the caller's value is left untouched, whereas GetItemSelection sets it to 0.
  if (!param || !value) return false;
  *value = static_cast<LONG>(param->lParam);
  return true;
}

// Turns a stored value back into a selection index. If several parameters share the value, the
// lowest index is returned; if none does, the index is left untouched.
bool FindParamByValue(OPTITEM* items, int count, BYTE publicId, LONG value, int* index) {
  OPTITEM* item = FindItemById(items, count, publicId);
  if (!item || !item->pOptType) return false;
  for (int i = 0; i < item->pOptType->Count; ++i) {
    if (static_cast<LONG>(item->pOptType->pOptParam[i].lParam) == value) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}
