// The option-item tables of one sheet: fixed-capacity tables of item-tree records cut from one
// allocation, with the counters that the build-error message reports.
#pragma once
#include <cstddef>

#include <windows.h>
#include <compstui.h>

// A halftone set-up record as the halftone dialog takes it; copied, never looked into.
struct HT_SETUP_RECORD {
  alignas(8) BYTE bytes[32];
};
static_assert(sizeof(HT_SETUP_RECORD) == 32);

struct OPTION_TABLE_CAPACITIES {
  UINT32 items;
  UINT32 types;
  UINT32 params;
  UINT32 texts;
  UINT32 textLength;  // characters per text slot
  UINT32 htSetups;
  UINT32 checkBoxes;
  UINT32 pushButtons;
};
static_assert(sizeof(OPTION_TABLE_CAPACITIES) == 32);

struct OPTION_TABLES {
  OPTION_TABLE_CAPACITIES capacity;
  // In use.
  INT32 itemCount;
  INT32 typeCount;
  INT32 paramCount;
  INT32 textCount;
  INT32 htSetupCount;
  INT32 paramsOwed;  // parameters still owed to the last type added
  INT32 checkBoxCount;
  INT32 pushButtonCount;
  INT32 firstItemOfPage;
  // Every attempt to add a record, whether or not it succeeded.
  INT32 itemRequests;
  INT32 typeRequests;
  INT32 paramRequests;
  INT32 textRequests;
  INT32 htSetupRequests;
  INT32 checkBoxRequests;
  INT32 pushButtonRequests;
  // Cut from one allocation in this order.
  OPTITEM* items;
  OPTTYPE* types;
  OPTPARAM* params;
  WCHAR* texts;
  HT_SETUP_RECORD* htSetups;
  EXTCHKBOX* checkBoxes;
  EXTPUSH* pushButtons;
};
static_assert(offsetof(OPTION_TABLES, itemCount) == 32);
static_assert(offsetof(OPTION_TABLES, firstItemOfPage) == 64);
static_assert(offsetof(OPTION_TABLES, itemRequests) == 68);
static_assert(offsetof(OPTION_TABLES, pushButtonRequests) == 92);
static_assert(offsetof(OPTION_TABLES, items) == 96);
static_assert(sizeof(OPTION_TABLES) == 152);

// Build states: 0 while building, these on the first failure, kBuildDone once built.
inline constexpr INT32 kBuildItemsFull = 1;
inline constexpr INT32 kBuildTypesFull = 2;
inline constexpr INT32 kBuildParamsFull = 3;
inline constexpr INT32 kBuildTextsFull = 4;
inline constexpr INT32 kBuildHtSetupsFull = 5;
inline constexpr INT32 kBuildCheckBoxesFull = 6;
inline constexpr INT32 kBuildPushButtonsFull = 7;
inline constexpr INT32 kBuildParamsOwed = 8;  // an item or type while parameters are owed, or a spare parameter
inline constexpr INT32 kBuildBadArgument = 9;
inline constexpr INT32 kBuildDone = 256;
