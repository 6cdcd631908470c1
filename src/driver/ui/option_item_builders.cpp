// The item builders: each adds one item, its type and exactly the type's parameters, so that the
// records of one item are contiguous and complete.
#include "driver/ui/option_items.h"

namespace {

// SetBuildState overwrites whatever is there, so the test for 0 keeps an earlier failure as the
// reported one.
bool Refuse(UI_CONTEXT* context) {
  if (context->buildState == 0) SetBuildState(context, kBuildBadArgument);
  return false;
}

// Every step is taken even after a failure: the tables' request counters then show how many records
// the whole tree asked for.
bool BeginTypedItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* descriptor, BYTE publicId, int mode,
                    LONG_PTR selection, BYTE typeValue, int count, WORD style = 0) {
  // If AddOptionItem fails, this record stays zeroed. That does no harm: the build state is then
  // set, so StoreOptionItem only counts the request.
  OPTITEM item{};
  AddOptionItem(context, &item, descriptor, publicId, mode, selection);
  // The item already points at the next free type slot. StoreOptionType below must be the next
  // call to take a type slot, or the item would show another item's type.
  StoreOptionItem(context, &item);
  OPTTYPE type{};
  type.cbSize = sizeof(OPTTYPE);
  type.Type = typeValue;
  // Count is 16 bits wide: 65536 would become 0, so the list builders limit their counts before
  // they come here.
  type.Count = static_cast<WORD>(count);
  // The type's parameters are not stored yet. They land in a row from this slot, because
  // StoreOptionItem and StoreOptionType refuse to work while parameters are owed.
  type.pOptParam = NextFreeParam(context);
  type.Style = style;
  // This result also covers a failed item: with the build state set, StoreOptionType returns
  // false.
  return StoreOptionType(context, &type);
}

// The data pointer is stored as given. Text has to go through AddTextParam, which copies it into a
// slot first.
bool AddParam(UI_CONTEXT* context, BYTE style, LPWSTR data, INT32 iconId, INT32 value) {
  OPTPARAM param{};
  param.cbSize = sizeof(OPTPARAM);
  param.Style = style;
  param.pData = data;
  param.IconID = static_cast<ULONG_PTR>(iconId);
  param.lParam = value;
  return StoreOptionParam(context, &param);
}

// When StoreText fails it returns null, but it also leaves the build state set, so the null never
// reaches the parameter table. A null text is no failure: it becomes an empty string in a slot of
// its own.
bool AddTextParam(UI_CONTEXT* context, LPCWSTR text, INT32 iconId, INT32 value = 0) {
  LPWSTR data = StoreText(context, text);
  return AddParam(context, 0, data, iconId, value);
}

// One look at the state after several steps is enough, because the steps leave a failure in place
// once it is set.
bool Built(const UI_CONTEXT* context) { return context->buildState == 0; }

// The texts are rotated while the icons keep their order. Texts {A, B, C} with values {0, 100} are
// stored as C with 0, A with 0 and B with 100; the first 0 is only AddTextParam's default, not
// value[0].
bool AddSliderItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const SLIDER_DESCRIPTOR* d,
                   BYTE typeValue) {
  BeginTypedItem(context, item, publicId, kItemTyped, 0, typeValue, 3);
  AddTextParam(context, d->text[2], d->iconId[0]);
  AddTextParam(context, d->text[0], d->iconId[1], d->value[0]);
  AddTextParam(context, d->text[1], d->iconId[2], d->value[1]);
  return Built(context);
}

// The data is a pointer to a procedure or a structure, passed in the field meant for text, and the
// parameter style says which. It must not go through StoreText, which would copy it as characters.
bool AddOneButtonItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, BYTE paramStyle, void* data,
                      INT32 iconId, WORD typeStyle = 0) {
  BeginTypedItem(context, item, publicId, kItemTyped, 0, TVOT_PUSHBUTTON, 1, typeStyle);
  AddParam(context, paramStyle, static_cast<LPWSTR>(data), iconId, 0);
  return Built(context);
}

}  // namespace

bool AddStatesItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const PARAM_DESCRIPTOR* params,
                   int count) {
  // Checked before anything is stored, so a refused count leaves no half-built item and raises no
  // request counter.
  if (count != 2 && count != 3) return Refuse(context);
  BeginTypedItem(context, item, publicId, kItemTyped, 0, count == 2 ? TVOT_2STATES : TVOT_3STATES, count);
  // The array must hold count entries; it is not tested for null here, but AddStandardItem refuses
  // a null one before calling.
  for (int i = 0; i < count; ++i) AddTextParam(context, params[i].data, params[i].iconId, params[i].value);
  return Built(context);
}

// The descriptor's texts are stored in swapped order, text[1] first, while the icons are not. The
// value goes with text[0] into the second parameter.
bool AddUpDownItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const UPDOWN_DESCRIPTOR* d) {
  BeginTypedItem(context, item, publicId, kItemTyped, 0, TVOT_UDARROW, 2);
  AddTextParam(context, d->text[1], d->iconId[0]);
  AddTextParam(context, d->text[0], d->iconId[1], d->value);
  return Built(context);
}

bool AddTrackBarItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const SLIDER_DESCRIPTOR* d) {
  return AddSliderItem(context, item, publicId, d, TVOT_TRACKBAR);
}

bool AddScrollBarItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const SLIDER_DESCRIPTOR* d) {
  return AddSliderItem(context, item, publicId, d, TVOT_SCROLLBAR);
}

bool AddListBoxItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, int count) {
  // Zero is allowed: such a list owes no parameters, so the next item may follow at once.
  if (count < 0 || count > 0xFFFF) return Refuse(context);
  // Returns with the parameters still owed. After a count of 3, exactly three AddListParam calls
  // must come before the next item, which otherwise fails with kBuildParamsOwed.
  return BeginTypedItem(context, item, publicId, kItemTyped, 0, TVOT_LISTBOX, count);
}

bool AddComboBoxItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, int count) {
  if (count < 0 || count > 0xFFFF) return Refuse(context);
  return BeginTypedItem(context, item, publicId, kItemTyped, 0, TVOT_COMBOBOX, count);
}

// The selection is the address of the edit buffer, not a copy, so the buffer has to live as long
// as the sheet uses the item. The two texts are swapped as in AddUpDownItem.
bool AddEditBoxItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const EDITBOX_DESCRIPTOR* d) {
  BeginTypedItem(context, item, publicId, kItemSelection, reinterpret_cast<LONG_PTR>(d->editText), TVOT_EDITBOX, 2);
  AddTextParam(context, d->text[1], d->iconId[0]);
  AddTextParam(context, d->text[0], d->iconId[1]);
  return Built(context);
}

bool AddPushButtonItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId,
                       const PUSHBUTTON_DESCRIPTOR* d) {
  return AddOneButtonItem(context, item, publicId, kPushProcedure, d->procedure, d->iconId, d->style);
}

bool AddColorAdjustmentItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId,
                            const COLORADJ_DESCRIPTOR* d) {
  return AddOneButtonItem(context, item, publicId, kPushColorAdjustment, d->colorAdjustment, d->iconId);
}

bool AddHtSetupItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const HTSETUP_DESCRIPTOR* d) {
  BeginTypedItem(context, item, publicId, kItemTyped, 0, TVOT_PUSHBUTTON, 1);
  // Storing the record between the type and its parameter does not break the parameter row, since
  // it goes into a table of its own. On failure the pointer is null, and AddParam then only counts
  // its request.
  HT_SETUP_RECORD* stored = StoreHtSetup(context, &d->record);
  AddParam(context, kPushHtSetup, reinterpret_cast<LPWSTR>(stored), d->iconId, 0);
  return Built(context);
}

bool AddCheckBoxItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, const PARAM_DESCRIPTOR* param) {
  BeginTypedItem(context, item, publicId, kItemTyped, 0, TVOT_CHKBOX, 1);
  AddTextParam(context, param->data, param->iconId);
  return Built(context);
}

bool AddListParam(UI_CONTEXT* context, const PARAM_DESCRIPTOR* param) {
  int last = LastTypeValue(context);  // -1 once the state is set: the parameter still counts
  // Without this test, a parameter could be added to some other type that still owes one. A
  // parameter beyond the list's count passes here but is refused by StoreOptionParam.
  if (context->buildState == 0 && last != TVOT_LISTBOX && last != TVOT_COMBOBOX) return Refuse(context);
  AddTextParam(context, param->data, param->iconId, param->value);
  return Built(context);
}

bool AddPlainItem(UI_CONTEXT* context, const ITEM_DESCRIPTOR* descriptor, BYTE publicId, LONG selection) {
  OPTITEM item{};
  // Set here because AddOptionItem ignores the selection argument for a plain item. If it fails,
  // the zeroed item is only counted by the call below, not stored.
  if (AddOptionItem(context, &item, descriptor, publicId, kItemPlain, 0)) item.Sel = selection;
  return StoreOptionItem(context, &item);
}

bool ClearItemSelection(UI_CONTEXT* context, BYTE publicId) {
  if (context->buildState != 0) return false;
  // With duplicate ids the search yields the first item, so an id should be unique within the
  // table.
  OPTITEM* item = FindItemById(context->tables.items, context->tables.itemCount, publicId);
  if (!item) return Refuse(context);
  // An untyped item (a header showing an icon) and an edit box keep what they hold.
  if (item->pOptType && item->pOptType->Type != TVOT_EDITBOX) item->Sel = 0;
  return true;
}

bool AddHeaderItem(UI_CONTEXT* context, BYTE publicId) {
  // The descriptor may be a local: its name is a resource id, which is kept as a value and takes
  // no text slot.
  const ITEM_DESCRIPTOR header{1, MAKEINTRESOURCEW(kHeaderItemName), 0, nullptr};
  // The icon survives the second call because the new item has no type. This relies on publicId
  // not being used by an earlier typed item, whose selection would be cleared instead.
  return AddPlainItem(context, &header, publicId, kHeaderItemIcon) && ClearItemSelection(context, publicId);
}

// Call it after the item's parameters are stored. Count is known from the start, so an earlier
// call would pass the range check, but storing the parameter later would overwrite the flag. A
// failure here leaves the build state alone.
bool DisableItemParam(UI_CONTEXT* context, BYTE publicId, int index, DWORD flags) {
  OPTITEM* item = FindItemById(context->tables.items, context->tables.itemCount, publicId);
  if (!item || !item->pOptType || index < 0 || index >= item->pOptType->Count) return false;
  // Without kParamDisable the call changes nothing and still returns true, so it can serve as a
  // test that the parameter exists.
  if (flags & kParamDisable) item->pOptType->pOptParam[index].Flags |= OPTPF_DISABLED;
  return true;
}

namespace {

// kStates takes its number of states from the caller, while kTwoStates is fixed at two.
enum class StandardType { kStates, kTwoStates, kUpDown, kListBox, kComboBox };

struct StandardItem {
  int id;
  WORD name;
  StandardType type;
};

// Ids 14 and 15 have no entry, so AddStandardItem refuses them. The type decides how the caller's
// parameters pointer is read, so changing one here changes what callers must pass.
constexpr StandardItem kStandardItems[] = {
    {1, 64738, StandardType::kStates},   {2, 64739, StandardType::kUpDown},     {3, 64831, StandardType::kUpDown},
    {4, 64741, StandardType::kListBox},  {5, 64742, StandardType::kListBox},    {6, 64744, StandardType::kTwoStates},
    {7, 64745, StandardType::kStates},   {8, 64746, StandardType::kListBox},    {9, 64747, StandardType::kListBox},
    {10, 64749, StandardType::kStates},  {11, 64750, StandardType::kStates},    {12, 64751, StandardType::kListBox},
    {13, 64752, StandardType::kListBox}, {16, 64864, StandardType::kComboBox},  {17, 64855, StandardType::kStates},
};

const StandardItem* FindStandardItem(int id) {
  for (const StandardItem& s : kStandardItems)
    if (s.id == id) return &s;
  return nullptr;
}

// A null params leaves the list open for later AddListParam calls. Otherwise the loop runs even if
// the item failed, which keeps the parameter request counter going.
bool AddListWithParams(UI_CONTEXT* context, const ITEM_DESCRIPTOR* item, BYTE publicId, bool combo,
                       const PARAM_DESCRIPTOR* params, int count) {
  bool added = combo ? AddComboBoxItem(context, item, publicId, count) : AddListBoxItem(context, item, publicId, count);
  if (!params) return added;
  for (int i = 0; i < count; ++i) AddListParam(context, &params[i]);
  return Built(context);
}

}  // namespace

bool AddStandardItem(UI_CONTEXT* context, int standardId, const void* parameters,
                     const EXTENSION_DESCRIPTOR* extension, int count) {
  const StandardItem* s = FindStandardItem(standardId);
  if (!s) return Refuse(context);
  const ITEM_DESCRIPTOR item{1, MAKEINTRESOURCEW(s->name), 0, extension};
  // Nothing is lost in the cast, since the lookup has already limited the id to the table's
  // values, 1 to 17.
  BYTE publicId = static_cast<BYTE>(standardId);
  const auto* params = static_cast<const PARAM_DESCRIPTOR*>(parameters);
  // A null pointer is refused only for the types whose builders read it without a test; for lists
  // it has a meaning of its own.
  if ((s->type == StandardType::kStates || s->type == StandardType::kTwoStates || s->type == StandardType::kUpDown) &&
      !parameters)
    return Refuse(context);
  switch (s->type) {
    case StandardType::kStates:
      return AddStatesItem(context, &item, publicId, params, count);
    case StandardType::kTwoStates:
      // The caller's count is ignored here, and for the up-down type as well.
      return AddStatesItem(context, &item, publicId, params, 2);
    case StandardType::kUpDown:
      return AddUpDownItem(context, &item, publicId, static_cast<const UPDOWN_DESCRIPTOR*>(parameters));
    case StandardType::kListBox:
      return AddListWithParams(context, &item, publicId, false, params, count);
    case StandardType::kComboBox:
      return AddListWithParams(context, &item, publicId, true, params, count);
  }
  return Refuse(context);
}
