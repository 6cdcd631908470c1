// The option-item tables' own operations: appending records, the text rule, and the first-failure
// state.
#include "driver/ui/option_items.h"

namespace {

// Null is not an id, so StoreText treats it as an empty text.
bool IsResourceId(LPCWSTR text) {
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(text);
  return v != 0 && v < 0x10000;
}

// Raises the request counter, then tells whether the operation may go on.
bool Request(UI_CONTEXT* context, INT32& requests) {
  ++requests;
  return context->buildState == 0;
}

// Overwrites the state without looking, so it may only be called while the state is 0. Callers
// ensure this by passing Request first.
bool Fail(UI_CONTEXT* context, INT32 state) {
  SetBuildState(context, state);
  return false;
}

// The sign is tested before the cast, which would turn a negative count into a huge one.
bool HasRoom(INT32 count, UINT32 capacity) { return count >= 0 && static_cast<UINT32>(count) < capacity; }

}  // namespace

void SetBuildState(UI_CONTEXT* context, INT32 state) { context->buildState = state; }

LPWSTR StoreText(UI_CONTEXT* context, LPCWSTR text) {
  OPTION_TABLES& t = context->tables;
  if (!Request(context, t.textRequests)) return nullptr;
  // An id is kept in the pointer itself and uses no slot, so it succeeds even when the text table
  // is full.
  if (IsResourceId(text)) return const_cast<LPWSTR>(text);
  // A slot length of 0 is treated as full, because not even the terminator would fit.
  if (!HasRoom(t.textCount, t.capacity.texts) || t.capacity.textLength == 0) {
    Fail(context, kBuildTextsFull);
    return nullptr;
  }
  // Slots have a fixed length: with 64 characters each, the third text starts at character 128.
  // The cast makes the product pointer-sized, so it cannot wrap at 32 bits in a 64-bit build.
  WCHAR* slot = t.texts + static_cast<size_t>(t.textCount) * t.capacity.textLength;
  UINT32 n = 0;
  // A text that is too long is cut without an error: a slot of 8 characters keeps 7 and the
  // terminator. A null text skips the loop and leaves an empty string.
  if (text)
    for (; n + 1 < t.capacity.textLength && text[n]; ++n) slot[n] = text[n];
  slot[n] = 0;
  ++t.textCount;
  return slot;
}

HT_SETUP_RECORD* StoreHtSetup(UI_CONTEXT* context, const HT_SETUP_RECORD* record) {
  OPTION_TABLES& t = context->tables;
  if (!Request(context, t.htSetupRequests)) return nullptr;
  if (!HasRoom(t.htSetupCount, t.capacity.htSetups)) {
    Fail(context, kBuildHtSetupsFull);
    return nullptr;
  }
  HT_SETUP_RECORD* slot = &t.htSetups[t.htSetupCount++];
  // A null record still takes the slot but leaves its bytes as they were.
  if (record) *slot = *record;
  return slot;
}

EXTCHKBOX* StoreCheckBox(UI_CONTEXT* context, const EXTENSION_DESCRIPTOR* extension) {
  OPTION_TABLES& t = context->tables;
  if (!Request(context, t.checkBoxRequests)) return nullptr;
  if (!extension) {
    Fail(context, kBuildBadArgument);
    return nullptr;
  }
  if (!HasRoom(t.checkBoxCount, t.capacity.checkBoxes)) {
    Fail(context, kBuildCheckBoxesFull);
    return nullptr;
  }
  // The record is assembled in a local and takes its slot only after the texts have succeeded, so
  // a failure leaves no partial check box in the table. Text slots already taken are not given
  // back.
  EXTCHKBOX box{};
  box.cbSize = sizeof(EXTCHKBOX);
  box.Flags = extension->flags;
  box.pTitle = StoreText(context, extension->title);
  // A null separator or name still uses a text slot for an empty string, which the text capacity
  // must allow for.
  box.pSeparator = StoreText(context, extension->separator);
  box.pCheckedName = StoreText(context, extension->checkedName);
  box.IconID = extension->iconId;
  // One test covers the three StoreText calls, since none of them resets the state.
  if (context->buildState != 0) return nullptr;
  EXTCHKBOX* slot = &t.checkBoxes[t.checkBoxCount++];
  *slot = box;
  return slot;
}

EXTPUSH* StorePushButton(UI_CONTEXT* context, const EXTENSION_DESCRIPTOR* extension) {
  OPTION_TABLES& t = context->tables;
  if (!Request(context, t.pushButtonRequests)) return nullptr;
  if (!extension) {
    Fail(context, kBuildBadArgument);
    return nullptr;
  }
  if (!HasRoom(t.pushButtonCount, t.capacity.pushButtons)) {
    Fail(context, kBuildPushButtonsFull);
    return nullptr;
  }
  EXTPUSH push{};
  push.cbSize = sizeof(EXTPUSH);
  push.Flags = extension->flags;
  push.pTitle = StoreText(context, extension->title);
  push.IconID = extension->iconId;
  // A failed title ends here, before the push-button slot is taken.
  if (context->buildState != 0) return nullptr;
  EXTPUSH* slot = &t.pushButtons[t.pushButtonCount++];
  *slot = push;
  return slot;
}

// Only fills the caller's record; StoreOptionItem has to be called to append it. On failure the
// caller's record is left untouched, though texts and extension records may already have been
// stored.
bool AddOptionItem(UI_CONTEXT* context, OPTITEM* out, const ITEM_DESCRIPTOR* descriptor, BYTE publicId, int mode,
                   LONG_PTR selection) {
  if (context->buildState != 0) return false;
  OPTITEM item{};
  item.cbSize = sizeof(OPTITEM);
  item.Level = descriptor->level;
  item.Flags = OPTIF_CALLBACK;
  item.pName = StoreText(context, descriptor->name);
  if (mode == kItemSelection) item.pSel = reinterpret_cast<LPWSTR>(selection);
  // Points at a slot that is still empty. The caller must store the type next; a plain item keeps
  // a null pointer.
  if (mode != kItemPlain) item.pOptType = context->tables.types + context->tables.typeCount;
  item.HelpIndex = static_cast<DWORD>(descriptor->helpIndex);
  item.DMPubID = publicId;
  if (const EXTENSION_DESCRIPTOR* ext = descriptor->extension) {
    // An extension of another kind is ignored without an error.
    if (ext->kind == kExtensionCheckBox) {
      item.pExtChkBox = StoreCheckBox(context, ext);
    } else if (ext->kind == kExtensionPushButton) {
      item.pExtPush = StorePushButton(context, ext);
      // The check-box and push-button pointers share one field of OPTITEM, and this flag tells the
      // library which of them it holds.
      item.Flags |= OPTIF_EXT_IS_EXTPUSH;
    }
  }
  if (context->buildState != 0) return false;
  *out = item;
  return true;
}

bool StoreOptionItem(UI_CONTEXT* context, const OPTITEM* item) {
  OPTION_TABLES& t = context->tables;
  if (!Request(context, t.itemRequests)) return false;
  // The previous type must have received its full number of parameters: after a count of 3 and
  // only two parameters, the next item fails here.
  if (t.paramsOwed != 0) return Fail(context, kBuildParamsOwed);
  if (!HasRoom(t.itemCount, t.capacity.items)) return Fail(context, kBuildItemsFull);
  t.items[t.itemCount++] = *item;
  return true;
}

bool StoreOptionType(UI_CONTEXT* context, const OPTTYPE* type) {
  OPTION_TABLES& t = context->tables;
  if (!Request(context, t.typeRequests)) return false;
  if (t.paramsOwed != 0) return Fail(context, kBuildParamsOwed);
  if (!HasRoom(t.typeCount, t.capacity.types)) return Fail(context, kBuildTypesFull);
  t.types[t.typeCount++] = *type;
  // From here on only parameters are accepted, until this many have been stored. A count of 0 lets
  // the next item follow directly.
  t.paramsOwed = type->Count;
  return true;
}

bool StoreOptionParam(UI_CONTEXT* context, const OPTPARAM* param) {
  OPTION_TABLES& t = context->tables;
  if (!Request(context, t.paramRequests)) return false;
  // Catches a parameter without a type as well as one beyond the type's count. It is tested before
  // the capacity, so a spare parameter is reported as such even when the table is full.
  if (t.paramsOwed <= 0) return Fail(context, kBuildParamsOwed);
  if (!HasRoom(t.paramCount, t.capacity.params)) return Fail(context, kBuildParamsFull);
  t.params[t.paramCount++] = *param;
  --t.paramsOwed;
  return true;
}

// These functions give the address of the next slot without taking it, so a second call before a
// store returns the same one. With a full table the address lies just past the last record and
// must not be written to.
OPTITEM* NextFreeItem(UI_CONTEXT* context) { return context->tables.items + context->tables.itemCount; }
OPTTYPE* NextFreeType(UI_CONTEXT* context) { return context->tables.types + context->tables.typeCount; }
OPTPARAM* NextFreeParam(UI_CONTEXT* context) { return context->tables.params + context->tables.paramCount; }
EXTCHKBOX* NextFreeCheckBox(UI_CONTEXT* context) {
  return context->tables.checkBoxes + context->tables.checkBoxCount;
}
EXTPUSH* NextFreePushButton(UI_CONTEXT* context) {
  return context->tables.pushButtons + context->tables.pushButtonCount;
}

int LastTypeValue(const UI_CONTEXT* context) {
  const OPTION_TABLES& t = context->tables;
  // Testing the count first keeps the index below from becoming -1 before the first type is
  // stored.
  if (context->buildState != 0 || t.typeCount <= 0) return -1;
  return t.types[t.typeCount - 1].Type;
}
