// A dialog template (DLGTEMPLATE or DLGTEMPLATEEX with its items) read from its bytes, every length
// checked against them.
#pragma once
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace winplat::user {

// A name in a template: a string, or an ordinal (0: none).
struct TemplateName {
  WORD ordinal = 0;
  std::u16string text;
  bool present() const { return ordinal || !text.empty(); }
};

struct ItemTemplate {
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName cls;
  TemplateName text;
  std::vector<BYTE> creation_data;
};

struct DialogTemplate {
  bool extended = false;
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName cls;
  std::u16string caption;
  WORD point_size = 0;  // with DS_SETFONT
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string typeface;
  std::vector<ItemTemplate> items;
};

// nullopt for bytes that end early or do not hold a template.
std::optional<DialogTemplate> parse_dialog_template(std::span<const BYTE> bytes);

// The bytes of the module's RT_DIALOG resource; empty with the last error set when it is missing.
std::span<const BYTE> dialog_resource(HINSTANCE module, LPCWSTR name);

}  // namespace winplat::user
