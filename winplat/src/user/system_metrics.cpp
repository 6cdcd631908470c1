// The machine's one display and the sizes of its frames and icons.
#include "base/api_edge.h"
#include "user/api_edge.h"

namespace {

struct Metric {
  int index;
  int value;
};

constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, 1920},      {SM_CYSCREEN, 1080},        {SM_CXVSCROLL, 17},      {SM_CYHSCROLL, 17},
    {SM_CYCAPTION, 23},       {SM_CXBORDER, 1},           {SM_CYBORDER, 1},        {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},       {SM_CXICON, 32},            {SM_CYICON, 32},         {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},        {SM_CYMENU, 20},            {SM_CXFULLSCREEN, 1920}, {SM_CYFULLSCREEN, 1017},
    {SM_CXFRAME, 4},          {SM_CYFRAME, 4},            {SM_CXSMICON, 16},       {SM_CYSMICON, 16},
    {SM_CXVIRTUALSCREEN, 1920}, {SM_CYVIRTUALSCREEN, 1080}, {SM_CMONITORS, 1},
};

}  // namespace

WINBASEAPI int WINAPI GetSystemMetrics(int nIndex) {
  return winplat::edge::always("GetSystemMetrics", 0, [&]() -> int {
    for (const auto& m : kMetrics)
      if (m.index == nIndex) return m.value;
    return 0;
  });
}
