/*
 * Maps tape codes to string resources and builds the width line from them.
 */
#include "media_table.h"

#include "res/statusmon_res.h"

const MediaRow kMediaTable[kMediaRows + 1] = {
    {274, 3003},  {259, 3004},  {260, 3005},  {261, 3006},  {262, 3007},  {263, 3008},  {264, 3009},  {309, 3010},
    {275, 3020},  {277, 3022},  {276, 3021},  {299, 3013},  {1359, 3031}, {1459, 3032}, {1559, 3033}, {1560, 3034},
    {1561, 3035}, {1562, 3036}, {1659, 3037}, {1660, 3038}, {1661, 3039}, {1662, 3040}, {0, 0}};

UINT MediaString(DWORD code) {
  // The zero row ends the scan, so code 0 finds nothing and returns 0.
  for (const MediaRow* row = kMediaTable; row->code != 0; ++row) {
    if (row->code == code) return row->string_id;
  }
  return 0;
}

CString WidthText(DWORD code, bool is_number) {
  CString format, text;
  if (is_number) {
    format.LoadString(IDS_WIDTH_NUMBER);
    text.Format(format, static_cast<int>(code));
    return text;
  }
  // Code 259 loads string 3004; a code without a row, such as 300, falls through and is formatted
  // as a number.
  if (UINT id = MediaString(code)) {
    text.LoadString(id);
    return text;
  }
  format.LoadString(IDS_WIDTH_CODE);
  text.Format(format, static_cast<int>(code));
  return text;
}
