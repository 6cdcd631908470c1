// The message box that reports why a sheet's item tree could not be built.
#include <iterator>

#include "driver/common/string_helpers.h"
#include "driver/ui/ui_context.h"

namespace {

// One row per build state. `requests` is a member pointer, so the row names a counter that is read
// from the context's tables only when the message is made.
struct BuildErrorText {
  INT32 state;
  LPCWSTR format;
  INT32 OPTION_TABLES::*requests;  // the count shown; none: the state
};

// The rows without a counter have no %d either, so the number still passed to the formatting does
// not appear in their text.
constexpr BuildErrorText kBuildErrorTexts[] = {
    {kBuildItemsFull, u"ItemTable OverFlow!!\n( %d )", &OPTION_TABLES::itemRequests},
    {kBuildTypesFull, u"TypeTable OverFlow!!\n( %d )", &OPTION_TABLES::typeRequests},
    {kBuildParamsFull, u"ParamTable OverFlow!!\n( %d )", &OPTION_TABLES::paramRequests},
    {kBuildTextsFull, u"TextTable OverFlow!!\n( %d )", &OPTION_TABLES::textRequests},
    {kBuildHtSetupsFull, u"HTSetupTable OverFlow!!\n( %d )", &OPTION_TABLES::htSetupRequests},
    {kBuildCheckBoxesFull, u"ExtCheckBoxTable OverFlow!!\n( %d )", &OPTION_TABLES::checkBoxRequests},
    {kBuildPushButtonsFull, u"ExtPushButtonTable OverFlow!!\n( %d )", &OPTION_TABLES::pushButtonRequests},
    {kBuildParamsOwed, u"NotEqual AddParam!!\n", nullptr},
    {kBuildBadArgument, u"Invalid Parameter!!\n", nullptr},
};

}  // namespace

// A state not listed in the table keeps the general text and shows its own number. With state
// kBuildItemsFull and itemRequests 70, the box reads "ItemTable OverFlow!!" and "( 70 )". The
// context must not be null.
void ShowBuildError(const UI_CONTEXT* context) {
  LPCWSTR format = u"Internal Error!!\n( %d )";
  INT32 shown = context->buildState;
  for (const BuildErrorText& t : kBuildErrorTexts) {
    if (t.state != context->buildState) continue;
    format = t.format;
    if (t.requests) shown = context->tables.*t.requests;
  }
  // The longest format, the push button one, takes 45 characters with an 11-character number, so
  // 64 leaves room for the terminator.
  WCHAR text[64] = {};
  FormatStringW(text, static_cast<int>(std::size(text)), format, shown);
  MessageBeep(0);
  MessageBoxW(nullptr, text, u"TreeViewMakeError", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
