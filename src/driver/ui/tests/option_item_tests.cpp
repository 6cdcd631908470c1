// The item-tree builder: its failure states and their messages, the text rule, the records each
// builder lays down, and the operations on an item list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/ui/option_items.h"
#include "testkit/strings.h"
#include "ui_test_support.h"

namespace {

// The id travels as a pointer value with the high bits clear, so two of them compare equal exactly
// when the ids do. Such a pointer must never be read as a string.
LPCWSTR Id(int id) { return MAKEINTRESOURCEW(id); }
// Lets one table column hold both resource ids and real addresses: Bits(Id(11)) is 11,
// Bits(&procedure) is an address.
ULONG_PTR Bits(const void* p) { return reinterpret_cast<ULONG_PTR>(p); }

// Level 2, name id 500, help index 7 and no extension; the builder test expects these numbers back
// in the item record.
const ITEM_DESCRIPTOR kItem{2, MAKEINTRESOURCEW(500), 7, nullptr};
// Text id, icon id and value of each parameter. The tens digit tells the field and the units digit
// the row, so a swapped field or a wrong row shows in the failing number: 23 is the icon of the
// third row.
const PARAM_DESCRIPTOR kParams[4] = {{MAKEINTRESOURCEW(11), 21, 31},
                                     {MAKEINTRESOURCEW(12), 22, 32},
                                     {MAKEINTRESOURCEW(13), 23, 33},
                                     {MAKEINTRESOURCEW(14), 24, 34}};

// Room for 8 items, 8 types, 16 parameters and 4 text slots of 16 characters each, terminator
// included, so the tests that use it fail for their own reason and not for want of space.
constexpr OPTION_TABLE_CAPACITIES kRoomy{8, 8, 16, 4, 16, 2, 2, 2};

class MODEL_SUITE(OptionTableTest) : public uitest::TableTest {};

// One way to make the build fail. The steps ignore what the builders return, because the case is
// judged by the state left in the context and by the message box made from it.
struct FailureCase {
  const char* what;
  OPTION_TABLE_CAPACITIES capacity;
  std::function<void(UI_CONTEXT*)> steps;
  INT32 state;
  const char16_t* message;
};

// States 1 to 7 stand for a full table and their message carries the number of requests, not the
// number stored: six items asked of a table of five give ( 6 ). State 8 is a mismatch between
// announced and given list parameters, state 9 a bad argument; neither shows a number. Another
// state, such as 85, is shown as an internal error with its own value.
TEST_F(MODEL_SUITE(OptionTableTest), FirstFailureSetsTheStateAndTheMessageShowsTheRequests) {
  // The three texts are ids, which take no text slot. A context with room for one item and nothing
  // else therefore fails at the check-box table and not earlier at the texts.
  const EXTENSION_DESCRIPTOR checkBox{kExtensionCheckBox, 0, Id(1), Id(2), Id(3), 0};
  const EXTENSION_DESCRIPTOR push{kExtensionPushButton, 0, Id(1), nullptr, nullptr, 0};
  const ITEM_DESCRIPTOR withCheckBox{1, Id(500), 0, &checkBox};
  const ITEM_DESCRIPTOR withPush{1, Id(500), 0, &push};
  // A real string as the name, so adding this item asks for a text slot.
  const ITEM_DESCRIPTOR named{1, u"Name", 0, nullptr};
  const HTSETUP_DESCRIPTOR ht{};
  // Returns the step instead of running it. The count is captured by value because the step runs
  // later in the loop, when the parameter of this lambda no longer exists.
  auto plain = [](int n) {
    return [n](UI_CONTEXT* c) {
      for (int i = 0; i < n; ++i) AddPlainItem(c, &kItem, static_cast<BYTE>(i), 0);
    };
  };
  // Each small capacity leaves just enough room in the tables that are asked first, so that the
  // table under test is the one that runs out. A table listed as 0 fails on its first request.
  const FailureCase cases[] = {
      {"sixth of five items", {5, 0, 0, 0, 0, 0, 0, 0}, plain(6), 1, u"ItemTable OverFlow!!\n( 6 )"},
      {"second type of one",
       {4, 1, 4, 0, 0, 0, 0, 0},
       [](UI_CONTEXT* c) {
         // Two items with two parameters each use exactly the 4 parameter records and 2 of the 4
         // items, so only the single type record is short.
         AddStatesItem(c, &kItem, 1, kParams, 2);
         AddStatesItem(c, &kItem, 2, kParams, 2);
       },
       2, u"TypeTable OverFlow!!\n( 2 )"},
      {"third parameter of two", {1, 1, 2, 0, 0, 0, 0, 0}, [](UI_CONTEXT* c) { AddStatesItem(c, &kItem, 1, kParams, 3); },
       3, u"ParamTable OverFlow!!\n( 3 )"},
      {"second named item of one slot",
       {2, 0, 0, 1, 8, 0, 0, 0},
       [&](UI_CONTEXT* c) {
         // The first name takes the only slot. The second item still finds an item record, so the
         // text table is what fails, with two requests counted.
         AddPlainItem(c, &named, 1, 0);
         AddPlainItem(c, &named, 2, 0);
       },
       4, u"TextTable OverFlow!!\n( 2 )"},
      {"halftone set-up without a table", {1, 1, 1, 0, 0, 0, 0, 0},
       [&](UI_CONTEXT* c) { AddHtSetupItem(c, &kItem, 1, &ht); }, 5, u"HTSetupTable OverFlow!!\n( 1 )"},
      {"check box without a table", {1, 0, 0, 0, 0, 0, 0, 0},
       [&](UI_CONTEXT* c) { AddPlainItem(c, &withCheckBox, 1, 0); }, 6, u"ExtCheckBoxTable OverFlow!!\n( 1 )"},
      {"push button without a table", {1, 0, 0, 0, 0, 0, 0, 0},
       [&](UI_CONTEXT* c) { AddPlainItem(c, &withPush, 1, 0); }, 7, u"ExtPushButtonTable OverFlow!!\n( 1 )"},
      {"item while a list still owes", kRoomy,
       [](UI_CONTEXT* c) {
         // Two parameters are announced and one is given, so one is still owed when the next item
         // comes. Starting another item would split the list's parameters, hence state 8.
         AddListBoxItem(c, &kItem, 1, 2);
         AddListParam(c, &kParams[0]);
         AddPlainItem(c, &kItem, 2, 0);
       },
       8, u"NotEqual AddParam!!\n"},
      {"type while a list still owes", kRoomy,
       [](UI_CONTEXT* c) {
         // The same debt is checked when a type is stored directly, without an item before it.
         AddListBoxItem(c, &kItem, 1, 1);
         OPTTYPE type{};
         type.Count = 1;
         StoreOptionType(c, &type);
       },
       8, u"NotEqual AddParam!!\n"},
      {"parameter nobody owes", kRoomy,
       [](UI_CONTEXT* c) {
         // The single announced parameter has been delivered, so the second is one too many. The
         // last type is a list, which makes this a wrong count (8) and not a bad argument (9).
         AddListBoxItem(c, &kItem, 1, 1);
         AddListParam(c, &kParams[0]);
         AddListParam(c, &kParams[1]);
       },
       8, u"NotEqual AddParam!!\n"},
      {"three states with four", kRoomy, [](UI_CONTEXT* c) { AddStatesItem(c, &kItem, 1, kParams, 4); }, 9,
       u"Invalid Parameter!!\n"},
      {"list parameter after two states", kRoomy,
       [](UI_CONTEXT* c) {
         // A two-state type takes its parameters in the call itself and never owes any, so a list
         // parameter after it has no list to join and counts as a bad argument.
         AddStatesItem(c, &kItem, 1, kParams, 2);
         AddListParam(c, &kParams[0]);
       },
       9, u"Invalid Parameter!!\n"},
      {"list parameter without any type", kRoomy, [](UI_CONTEXT* c) { AddListParam(c, &kParams[0]); }, 9,
       u"Invalid Parameter!!\n"},
      {"standard id 0", kRoomy, [](UI_CONTEXT* c) { AddStandardItem(c, 0, kParams, nullptr, 2); }, 9,
       u"Invalid Parameter!!\n"},
      {"standard id 14", kRoomy, [](UI_CONTEXT* c) { AddStandardItem(c, 14, kParams, nullptr, 2); }, 9,
       u"Invalid Parameter!!\n"},
      {"standard id 15", kRoomy, [](UI_CONTEXT* c) { AddStandardItem(c, 15, kParams, nullptr, 2); }, 9,
       u"Invalid Parameter!!\n"},
      {"standard id 18", kRoomy, [](UI_CONTEXT* c) { AddStandardItem(c, 18, kParams, nullptr, 2); }, 9,
       u"Invalid Parameter!!\n"},
      {"standard id -1", kRoomy, [](UI_CONTEXT* c) { AddStandardItem(c, -1, kParams, nullptr, 2); }, 9,
       u"Invalid Parameter!!\n"},
      {"clearing an item that is not there", kRoomy, [](UI_CONTEXT* c) { ClearItemSelection(c, 42); }, 9,
       u"Invalid Parameter!!\n"},
      {"check box without a description", kRoomy, [](UI_CONTEXT* c) { StoreCheckBox(c, nullptr); }, 9,
       u"Invalid Parameter!!\n"},
      {"a state of its own", kRoomy, [](UI_CONTEXT* c) { SetBuildState(c, 85); }, 85, u"Internal Error!!\n( 85 )"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The first failure stays in the context, so each case needs a new one.
    UI_CONTEXT* ctx = Make(c.capacity);
    ASSERT_NE(ctx, nullptr);
    c.steps(ctx);
    EXPECT_EQ(ctx->buildState, c.state);
    // The box counter runs on from case to case; only the difference shows that this call opened
    // exactly one box.
    int before = uitest::BuildErrorBoxes().count;
    ShowBuildError(ctx);
    uitest::ShownBox box = uitest::BuildErrorBoxes();
    EXPECT_EQ(box.count, before + 1);
    EXPECT_EQ(testkit::u8(box.text), testkit::u8(c.message));
    EXPECT_EQ(box.style, DWORD{MB_ICONERROR | MB_SETFOREGROUND});
  }
}

// The state works as a latch: once set, builders refuse to add, yet they go on counting requests
// so that the message can tell how much room would have been needed. Later refusals leave the
// first state in place.
TEST_F(MODEL_SUITE(OptionTableTest), AfterAFailureNothingIsAddedButRequestsAreCounted) {
  UI_CONTEXT* c = Make({5, 1, 2, 0, 0, 0, 0, 0});
  ASSERT_NE(c, nullptr);
  // Three states with four parameters fails before anything is laid down.
  EXPECT_FALSE(AddStatesItem(c, &kItem, 1, kParams, 4));
  EXPECT_EQ(c->buildState, kBuildBadArgument);
  EXPECT_EQ(c->tables.itemCount, 0);
  EXPECT_EQ(c->tables.typeCount, 0);
  // The parameter count is checked before the item is requested, so the rejected call leaves no
  // trace in the counters either.
  EXPECT_EQ(c->tables.itemRequests, 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(AddPlainItem(c, &kItem, 1, 0));
  EXPECT_EQ(c->tables.itemCount, 0);
  // The table has room for five, so these three were refused because of the earlier state and not
  // for lack of space.
  EXPECT_EQ(c->tables.itemRequests, 3);
  EXPECT_EQ(c->buildState, kBuildBadArgument);
  // With no type laid down there is no last type to report, and the answer is -1, which is no type
  // value.
  EXPECT_EQ(LastTypeValue(c), -1);
}

// Three slots of five characters. The slots lie one after another in a single block, so slot n
// starts at texts + 5 * n.
TEST_F(MODEL_SUITE(OptionTableTest), TextsAreIdsOrCopiesInTheirSlots) {
  UI_CONTEXT* c = Make({0, 0, 0, 3, 5, 0, 0, 0});
  ASSERT_NE(c, nullptr);
  // Ids come back unchanged and use no slot, up to 0xFFFF, the highest value that still counts as
  // an id.
  EXPECT_EQ(StoreText(c, Id(64734)), Id(64734));
  EXPECT_EQ(StoreText(c, Id(0xFFFF)), Id(0xFFFF));
  EXPECT_EQ(c->tables.textCount, 0);

  // Seven characters go into a slot of five: four are kept, the fifth place holds the terminator,
  // and the build does not fail over the cut.
  std::u16string caller = u"ABCDEFG";
  LPWSTR cut = StoreText(c, caller.c_str());
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut, c->tables.texts);  // the first slot, not the caller's memory
  EXPECT_EQ(std::u16string(cut), u"ABCD");
  // Four characters and the terminator fill the slot exactly; this is the longest text that
  // survives whole.
  LPWSTR exact = StoreText(c, u"WXYZ");
  EXPECT_EQ(exact, c->tables.texts + 5);
  EXPECT_EQ(std::u16string(exact), u"WXYZ");
  // A null text becomes an empty string in a slot of its own. The caller gets a readable pointer,
  // but the slot is spent.
  LPWSTR none = StoreText(c, nullptr);
  EXPECT_EQ(none, c->tables.texts + 10);
  EXPECT_EQ(std::u16string(none), u"");
  EXPECT_EQ(c->tables.textCount, 3);
  EXPECT_EQ(c->buildState, 0);

  // Three slots are gone, the null text's among them, so the fourth string gets null and sets the
  // state.
  EXPECT_EQ(StoreText(c, u"more"), nullptr);
  EXPECT_EQ(c->buildState, kBuildTextsFull);
}

// The expected fields of one OPTPARAM. The data is kept as a number because a push button stores
// an address where the other types store a text id.
struct ParamExpect {
  BYTE style;
  ULONG_PTR data;
  ULONG_PTR icon;
  LPARAM value;
};

// One builder call with the records it must leave. The type's style comes last with a default
// because only the push-button row sets it.
struct BuilderCase {
  const char* what;
  std::function<bool(UI_CONTEXT*)> add;
  BYTE type;
  std::vector<ParamExpect> params;
  WORD typeStyle = 0;
};

// The descriptors do not lie in record order, so the expected rows show the mapping. An up-down
// item puts its second text first with value 0, then its first text with the descriptor's value:
// {12, 21, 0}, {11, 22, 31}. A slider starts with its third text: 13, 11, 12, while the icons keep
// their order. A check box drops the value of its parameter, 32 here, and stores 0.
TEST_F(MODEL_SUITE(OptionTableTest), BuildersLayTheItemItsTypeAndItsParameters) {
  static const UPDOWN_DESCRIPTOR upDown{{Id(11), Id(12)}, {21, 22}, 31};
  static const SLIDER_DESCRIPTOR slider{{Id(11), Id(12), Id(13)}, {21, 22, 23}, {31, 32}};
  static const EDITBOX_DESCRIPTOR edit{{Id(11), Id(12)}, {21, 22}, nullptr};
  // Static, so that the lambdas below can use them without a capture and the addresses in the
  // expected rows stay valid. Only the addresses matter.
  static int procedure;
  static int colour;
  static const PUSHBUTTON_DESCRIPTOR pushButton{&procedure, 21, 0x55};
  static const COLORADJ_DESCRIPTOR colourButton{&colour, 22};
  const BuilderCase cases[] = {
      {"two states", [](UI_CONTEXT* c) { return AddStatesItem(c, &kItem, 9, kParams, 2); }, 0,
       {{0, 11, 21, 31}, {0, 12, 22, 32}}},
      {"three states", [](UI_CONTEXT* c) { return AddStatesItem(c, &kItem, 9, kParams, 3); }, 1,
       {{0, 11, 21, 31}, {0, 12, 22, 32}, {0, 13, 23, 33}}},
      {"up-down arrow", [](UI_CONTEXT* c) { return AddUpDownItem(c, &kItem, 9, &upDown); }, 2,
       {{0, 12, 21, 0}, {0, 11, 22, 31}}},
      {"track bar", [](UI_CONTEXT* c) { return AddTrackBarItem(c, &kItem, 9, &slider); }, 3,
       {{0, 13, 21, 0}, {0, 11, 22, 31}, {0, 12, 23, 32}}},
      {"scroll bar", [](UI_CONTEXT* c) { return AddScrollBarItem(c, &kItem, 9, &slider); }, 4,
       {{0, 13, 21, 0}, {0, 11, 22, 31}, {0, 12, 23, 32}}},
      {"list box",
       [](UI_CONTEXT* c) {
         // Parameters are appended in the order of the calls. Giving rows 2, 0, 1 must yield texts
         // 13, 11, 12. The chain stops at the first call that fails.
         return AddListBoxItem(c, &kItem, 9, 3) && AddListParam(c, &kParams[2]) && AddListParam(c, &kParams[0]) &&
                AddListParam(c, &kParams[1]);
       },
       5, {{0, 13, 23, 33}, {0, 11, 21, 31}, {0, 12, 22, 32}}},
      {"combo box", [](UI_CONTEXT* c) { return AddComboBoxItem(c, &kItem, 9, 1) && AddListParam(c, &kParams[3]); }, 6,
       {{0, 14, 24, 34}}},
      {"edit box", [](UI_CONTEXT* c) { return AddEditBoxItem(c, &kItem, 9, &edit); }, 7,
       {{0, 12, 21, 0}, {0, 11, 22, 0}}},
      {"push button", [](UI_CONTEXT* c) { return AddPushButtonItem(c, &kItem, 9, &pushButton); }, 8,
       {{1, Bits(&procedure), 21, 0}}, 0x55},
      {"colour-adjustment button", [](UI_CONTEXT* c) { return AddColorAdjustmentItem(c, &kItem, 9, &colourButton); }, 8,
       {{2, Bits(&colour), 22, 0}}},
      {"check box", [](UI_CONTEXT* c) { return AddCheckBoxItem(c, &kItem, 9, &kParams[1]); }, 9, {{0, 12, 22, 0}}},
  };
  for (const BuilderCase& bc : cases) {
    SCOPED_TRACE(bc.what);
    UI_CONTEXT* c = Make(kRoomy);
    ASSERT_NE(c, nullptr);
    // One item first, so that positions in the tables count.
    ASSERT_TRUE(AddStatesItem(c, &kItem, 8, kParams, 2));
    ASSERT_TRUE(bc.add(c));
    ASSERT_EQ(c->buildState, 0);
    ASSERT_EQ(c->tables.itemCount, 2);
    ASSERT_EQ(c->tables.typeCount, 2);
    const OPTITEM& item = c->tables.items[1];
    // The record sizes are written as literals and hold for 64-bit pointers. They pin the layout
    // that the property-sheet interface reads through cbSize.
    EXPECT_EQ(item.cbSize, 88);
    EXPECT_EQ(item.Level, 2);
    EXPECT_EQ(item.DlgPageIdx, 0);
    EXPECT_EQ(item.Flags, DWORD{OPTIF_CALLBACK});
    EXPECT_EQ(item.UserData, 0u);
    EXPECT_EQ(item.pName, Id(500));
    EXPECT_EQ(item.HelpIndex, 7u);
    EXPECT_EQ(item.DMPubID, 9);
    EXPECT_EQ(item.UserItemID, 0);
    EXPECT_EQ(item.pExtChkBox, nullptr);
    // The records are linked by pointers into the context's own tables; position 1 because the
    // leading item took position 0.
    EXPECT_EQ(item.pOptType, &c->tables.types[1]);
    EXPECT_EQ(item.pSel, nullptr);
    const OPTTYPE& type = c->tables.types[1];
    EXPECT_EQ(type.cbSize, 48);
    EXPECT_EQ(type.Type, bc.type);
    EXPECT_EQ(type.Flags, 0);
    EXPECT_EQ(type.Count, bc.params.size());
    EXPECT_EQ(type.BegCtrlID, 0);
    EXPECT_EQ(type.Style, bc.typeStyle);
    // The leading item used parameters 0 and 1. A type knows just its first parameter and a count,
    // so its parameters must lie side by side in the table.
    EXPECT_EQ(type.pOptParam, &c->tables.params[2]);
    EXPECT_EQ(c->tables.paramCount, static_cast<INT32>(2 + bc.params.size()));
    EXPECT_EQ(LastTypeValue(c), bc.type);
    for (size_t i = 0; i < bc.params.size(); ++i) {
      SCOPED_TRACE(i);
      const OPTPARAM& p = type.pOptParam[i];
      EXPECT_EQ(p.cbSize, 48);
      EXPECT_EQ(p.Flags, 0);
      EXPECT_EQ(p.Style, bc.params[i].style);
      EXPECT_EQ(Bits(p.pData), bc.params[i].data);
      EXPECT_EQ(p.IconID, bc.params[i].icon);
      EXPECT_EQ(p.lParam, bc.params[i].value);
    }
  }
}

TEST_F(MODEL_SUITE(OptionTableTest), EditBoxSelectsItsTextAndHalftoneButtonKeepsACopy) {
  UI_CONTEXT* c = Make(kRoomy);
  ASSERT_NE(c, nullptr);
  WCHAR buffer[16] = u"12.5";
  const EDITBOX_DESCRIPTOR edit{{Id(11), Id(12)}, {21, 22}, buffer};
  ASSERT_TRUE(AddEditBoxItem(c, &kItem, 3, &edit));
  // The item points at the caller's buffer itself, not at a copy, so the buffer has to live as
  // long as the item is used.
  EXPECT_EQ(c->tables.items[0].pSel, buffer);

  HTSETUP_DESCRIPTOR ht{};
  // Bytes 1 to 32, so that the first and the last byte of the stored copy can be told apart and a
  // short copy would be noticed.
  for (int i = 0; i < 32; ++i) ht.record.bytes[i] = static_cast<BYTE>(i + 1);
  ht.iconId = 23;
  ASSERT_TRUE(AddHtSetupItem(c, &kItem, 4, &ht));
  ht.record.bytes[0] = 0xEE;  // the stored copy does not follow the caller's record
  const OPTPARAM& p = c->tables.items[1].pOptType->pOptParam[0];
  EXPECT_EQ(p.Style, 3);
  EXPECT_EQ(p.IconID, 23u);
  // The data field is typed as a string but here carries the address of the stored record; style 3
  // is what tells the reader so.
  ASSERT_EQ(p.pData, reinterpret_cast<LPWSTR>(&c->tables.htSetups[0]));
  EXPECT_EQ(c->tables.htSetups[0].bytes[0], 1);
  EXPECT_EQ(c->tables.htSetups[0].bytes[31], 32);
  EXPECT_EQ(c->tables.items[1].pOptType->Type, TVOT_PUSHBUTTON);
}

// The check box mixes strings and an id, so it shows that the text rule is applied to each field
// separately: the strings are copied into slots, the separator id passes through.
TEST_F(MODEL_SUITE(OptionTableTest), ExtensionsAreStoredAndLinked) {
  UI_CONTEXT* c = Make(kRoomy);
  ASSERT_NE(c, nullptr);
  const EXTENSION_DESCRIPTOR box{kExtensionCheckBox, 0x3, u"Title", Id(41), u"On", 61};
  const EXTENSION_DESCRIPTOR push{kExtensionPushButton, 0x5, Id(42), nullptr, nullptr, 62};
  const ITEM_DESCRIPTOR withBox{1, Id(500), 0, &box};
  const ITEM_DESCRIPTOR withPush{1, Id(500), 0, &push};
  ASSERT_TRUE(AddPlainItem(c, &withBox, 1, 0));
  ASSERT_TRUE(AddPlainItem(c, &withPush, 2, 0));

  const OPTITEM& a = c->tables.items[0];
  EXPECT_EQ(a.Flags, DWORD{OPTIF_CALLBACK});
  ASSERT_EQ(a.pExtChkBox, &c->tables.checkBoxes[0]);
  EXPECT_EQ(a.pExtChkBox->cbSize, 64);
  EXPECT_EQ(a.pExtChkBox->Flags, 0x3);
  EXPECT_EQ(std::u16string(a.pExtChkBox->pTitle), u"Title");
  // Equal text at a different address proves that the title was copied.
  EXPECT_NE(a.pExtChkBox->pTitle, box.title);
  EXPECT_EQ(a.pExtChkBox->pSeparator, Id(41));
  EXPECT_EQ(std::u16string(a.pExtChkBox->pCheckedName), u"On");
  EXPECT_EQ(a.pExtChkBox->IconID, 61u);

  const OPTITEM& b = c->tables.items[1];
  // Both kinds of extension share one pointer field in OPTITEM. This flag alone says that it
  // points at a push button; without it the field would be read as a check box.
  EXPECT_EQ(b.Flags, DWORD{OPTIF_CALLBACK | OPTIF_EXT_IS_EXTPUSH});
  ASSERT_EQ(b.pExtPush, &c->tables.pushButtons[0]);
  EXPECT_EQ(b.pExtPush->cbSize, 64);
  EXPECT_EQ(b.pExtPush->Flags, 0x5);
  EXPECT_EQ(b.pExtPush->pTitle, Id(42));
  EXPECT_EQ(b.pExtPush->IconID, 62u);
  EXPECT_EQ(c->tables.checkBoxCount, 1);
  EXPECT_EQ(c->tables.pushButtonCount, 1);
}

// The id chooses the name and the type and is stored as DMPubID. For some ids the count decides
// between two types: id 1 with two parameters is type 0, with three it is type 1.
TEST_F(MODEL_SUITE(OptionTableTest), StandardItemsTakeTheLibrarysNamesAndTypes) {
  static const UPDOWN_DESCRIPTOR upDown{{Id(11), Id(12)}, {21, 22}, 1};
  struct Case {
    int id;
    int count;
    ULONG_PTR name;
    BYTE type;
  };
  const Case cases[] = {
      {1, 2, 64738, 0}, {1, 3, 64738, 1},  {2, 0, 64739, 2},  {3, 0, 64831, 2},  {4, 3, 64741, 5},
      {5, 2, 64742, 5}, {6, 3, 64744, 0},  {7, 3, 64745, 1},  {8, 2, 64746, 5},  {9, 4, 64747, 5},
      {10, 2, 64749, 0}, {11, 3, 64750, 1}, {12, 1, 64751, 5}, {13, 2, 64752, 5}, {16, 4, 64864, 6},
      {17, 2, 64855, 0},
  };
  for (const Case& sc : cases) {
    SCOPED_TRACE(sc.id);
    UI_CONTEXT* c = Make(kRoomy);
    ASSERT_NE(c, nullptr);
    // The parameters are passed untyped and their meaning depends on the id: 2 and 3 read an
    // up-down descriptor, the others a parameter array. The compiler cannot catch a mix-up.
    const void* params = (sc.id == 2 || sc.id == 3) ? static_cast<const void*>(&upDown) : kParams;
    ASSERT_TRUE(AddStandardItem(c, sc.id, params, nullptr, sc.count));
    ASSERT_EQ(c->buildState, 0);
    const OPTITEM& item = c->tables.items[0];
    EXPECT_EQ(item.Level, 1);
    EXPECT_EQ(item.HelpIndex, 0u);
    EXPECT_EQ(item.DMPubID, sc.id);
    EXPECT_EQ(Bits(item.pName), sc.name);
    ASSERT_NE(item.pOptType, nullptr);
    EXPECT_EQ(item.pOptType->Type, sc.type);
    // For the list types the call delivers the parameters as well, so nothing is owed afterwards,
    // unlike AddListBoxItem, which waits for AddListParam.
    EXPECT_EQ(c->tables.paramsOwed, 0);
  }
}

// Clearing depends on the type. The selection number and the text pointer share one field in
// OPTITEM, so writing 0 for an edit box would lose its buffer and for a header its icon.
TEST_F(MODEL_SUITE(OptionTableTest), HeaderItemKeepsItsIconWhileTypedItemsAreCleared) {
  UI_CONTEXT* c = Make(kRoomy);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(AddHeaderItem(c, 100));
  const OPTITEM& header = c->tables.items[0];
  EXPECT_EQ(header.Level, 1);
  EXPECT_EQ(header.pName, Id(64734));
  EXPECT_EQ(header.pOptType, nullptr);
  EXPECT_EQ(header.Sel, 64000);  // no type, so nothing clears the icon
  EXPECT_EQ(header.DMPubID, 100);

  WCHAR text[8] = u"x";
  const EDITBOX_DESCRIPTOR edit{{Id(11), Id(12)}, {21, 22}, text};
  ASSERT_TRUE(AddEditBoxItem(c, &kItem, 5, &edit));
  ASSERT_TRUE(AddStatesItem(c, &kItem, 6, kParams, 2));
  c->tables.items[2].Sel = 1;
  EXPECT_TRUE(ClearItemSelection(c, 5));
  EXPECT_TRUE(ClearItemSelection(c, 6));
  EXPECT_EQ(c->tables.items[1].pSel, text);
  EXPECT_EQ(c->tables.items[2].Sel, 0);
  // True means that the item was found, not that anything was cleared.
  EXPECT_TRUE(ClearItemSelection(c, 100));
  EXPECT_EQ(c->tables.items[0].Sel, 64000);
}

// A request bit either clears or sets one flag: 0x001 and 0x002 the item's 0x20, 0x010 and 0x020
// its 0x100, 0x080 and 0x040 its 0x40, while 0x004 sets 0x08. 0x100 and 0x200 clear and set bit 0
// of the type. So 0x191 leaves OPTIF_CALLBACK and 0x08 of the full set and brings the type's flags
// to 0.
TEST_F(MODEL_SUITE(OptionTableTest), SetItemFlagsFollowsTheRequestBits) {
  struct Case {
    DWORD request;
    DWORD itemBefore;
    BYTE typeBefore;
    DWORD itemAfter;
    BYTE typeAfter;
  };
  // Starting with every flag set shows that a clearing request takes away its own flag and leaves
  // the others; the setting cases start from OPTIF_CALLBACK alone for the same reason.
  const DWORD kAll = OPTIF_CALLBACK | 0x20 | 0x08 | 0x100 | 0x40;
  const Case cases[] = {
      {0x001, kAll, 1, kAll & ~DWORD{0x20}, 1},
      {0x002, OPTIF_CALLBACK, 0, OPTIF_CALLBACK | 0x20, 0},
      {0x004, OPTIF_CALLBACK, 0, OPTIF_CALLBACK | 0x08, 0},
      {0x010, kAll, 1, kAll & ~DWORD{0x100}, 1},
      {0x020, OPTIF_CALLBACK, 0, OPTIF_CALLBACK | 0x100, 0},
      {0x040, OPTIF_CALLBACK, 0, OPTIF_CALLBACK | 0x40, 0},
      {0x080, kAll, 1, kAll & ~DWORD{0x40}, 1},
      {0x100, kAll, 1, kAll, 0},
      {0x200, OPTIF_CALLBACK, 0, OPTIF_CALLBACK, 1},
      {0x2A6, OPTIF_CALLBACK, 0, OPTIF_CALLBACK | 0x20 | 0x08 | 0x100, 1},
      {0x191, kAll, 1, OPTIF_CALLBACK | 0x08, 0},
      {0x000, kAll, 1, kAll, 1},
  };
  for (const Case& fc : cases) {
    SCOPED_TRACE(fc.request);
    UI_CONTEXT* c = Make(kRoomy);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(AddStatesItem(c, &kItem, 7, kParams, 2));
    OPTITEM* items = c->tables.items;
    items[0].Flags = fc.itemBefore;
    items[0].pOptType->Flags = fc.typeBefore;
    EXPECT_TRUE(SetItemFlags(items, 1, 7, fc.request));
    EXPECT_EQ(items[0].Flags, fc.itemAfter);
    EXPECT_EQ(items[0].pOptType->Flags, fc.typeAfter);
  }
  UI_CONTEXT* c = Make(kRoomy);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(AddPlainItem(c, &kItem, 7, 0));
  EXPECT_FALSE(SetItemFlags(c->tables.items, 1, 8, 0x2));
  EXPECT_TRUE(SetItemFlags(c->tables.items, 1, 7, 0x202));  // no type: the item's own bits still apply
  EXPECT_EQ(c->tables.items[0].Flags, DWORD{OPTIF_CALLBACK | 0x20});
}

// One item without a type whose selection is 5, and one with three parameters, values 31 to 33. An
// index must be checked against the type's own count, not against the whole parameter table.
TEST_F(MODEL_SUITE(OptionTableTest), ParameterLookupsStayInsideTheType) {
  UI_CONTEXT* c = Make(kRoomy);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(AddPlainItem(c, &kItem, 1, 5));
  ASSERT_TRUE(AddStatesItem(c, &kItem, 2, kParams, 3));
  OPTITEM* items = c->tables.items;
  const int n = c->tables.itemCount;

  EXPECT_EQ(FindItemById(items, n, 2), &items[1]);
  EXPECT_EQ(FindItemById(items, n, 3), nullptr);
  EXPECT_EQ(GetParamCount(items, n, 2), 3);
  // -1 stands for an item without a type as well as for an id that is not there, so a caller
  // cannot tell the two apart by it.
  EXPECT_EQ(GetParamCount(items, n, 1), -1);
  EXPECT_EQ(GetParamCount(items, n, 3), -1);

  LONG value = 0;
  EXPECT_TRUE(GetParamValue(items, n, 2, 2, &value));
  EXPECT_EQ(value, 33);
  EXPECT_EQ(GetParamData(items, n, 2, 1), Id(12));
  // The first index past the end, one further, and a negative one. The table has 16 records, so
  // writing to index 3 would hit valid memory and go unnoticed without the check after the loop.
  for (int bad : {3, 4, -1}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(GetParamValue(items, n, 2, bad, &value));
    EXPECT_EQ(GetParamData(items, n, 2, bad), nullptr);
    EXPECT_FALSE(SetParamFlags(items, n, 2, bad, kParamDisable));
    EXPECT_FALSE(DisableItemParam(c, 2, bad, kParamDisable));
  }
  EXPECT_EQ(c->tables.params[3].Flags, 0);  // the record after the type's three is untouched

  EXPECT_TRUE(SetParamFlags(items, n, 2, 1, kParamDisable));
  EXPECT_EQ(items[1].pOptType->pOptParam[1].Flags, OPTPF_DISABLED);
  EXPECT_TRUE(SetParamFlags(items, n, 2, 1, kParamEnable));
  EXPECT_EQ(items[1].pOptType->pOptParam[1].Flags, 0);
  EXPECT_TRUE(DisableItemParam(c, 2, 2, kParamDisable));
  EXPECT_EQ(items[1].pOptType->pOptParam[2].Flags, OPTPF_DISABLED);
  EXPECT_FALSE(DisableItemParam(c, 1, 0, kParamDisable));  // no type

  int index = -1;
  // Searches by value and returns the position: 32 is the second parameter, index 1.
  EXPECT_TRUE(FindParamByValue(items, n, 2, 32, &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(FindParamByValue(items, n, 2, 35, &index));

  EXPECT_TRUE(GetItemSelection(items, n, 1, &value));
  EXPECT_EQ(value, 5);
  // A missing item also sets the output to 0, so the earlier value does not survive a failed call.
  EXPECT_FALSE(GetItemSelection(items, n, 9, &value));
  EXPECT_EQ(value, 0);
  // Both known items answer true, though only the typed one takes the new selection; false is kept
  // for an unknown id.
  EXPECT_TRUE(SetItemSelection(items, n, 2, 2));
  EXPECT_EQ(items[1].Sel, 2);
  EXPECT_TRUE(SetItemSelection(items, n, 1, 9));  // untyped: kept
  EXPECT_EQ(items[0].Sel, 5);
  EXPECT_FALSE(SetItemSelection(items, n, 9, 1));
}

}  // namespace
