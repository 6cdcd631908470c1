// Resources compiled by orbrc: string tables, dialog templates decoded from the documented layouts,
// binary and image resources, languages and the lookup errors.
#include <gtest/gtest.h>

#include <cstring>

#include "modules_fixture.h"
#include "testkit/strings.h"

using testkit::u16;
using testkit::u8;

namespace {

// Little-endian reader over a resource, for the documented binary layouts.
class Reader {
 public:
  Reader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint8_t u8() { return need(1), p_[at_++]; }
  uint16_t u16() {
    need(2);
    uint16_t v = static_cast<uint16_t>(p_[at_] | p_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  uint32_t u32() {
    uint32_t lo = u16();
    return lo | uint32_t(u16()) << 16;
  }
  int16_t s16() { return static_cast<int16_t>(u16()); }
  std::u16string wsz() {
    std::u16string s;
    for (char16_t c; (c = u16()) != 0;) s += c;
    return s;
  }
  // sz_Or_Ord: 0xFFFF then an ordinal (returned as "#n"), or a string.
  std::string name_or_ordinal() {
    if (peek16() == 0xFFFF) {
      u16();
      return "#" + std::to_string(u16());
    }
    return testkit::u8(wsz());
  }
  void align4() { at_ = (at_ + 3) & ~size_t(3); }
  size_t at() const { return at_; }

 private:
  uint16_t peek16() const { return static_cast<uint16_t>(p_[at_] | p_[at_ + 1] << 8); }
  void need(size_t n) const {
    if (at_ + n > size_) throw std::out_of_range("read past the resource");
  }
  const uint8_t* p_;
  size_t size_, at_ = 0;
};

struct Item {
  uint32_t help_id, ex_style, style;
  int16_t x, y, cx, cy;
  uint32_t id;
  std::string cls, text;
  uint16_t extra;
};

std::vector<uint8_t> resource_bytes(HMODULE h, LPCWSTR name, LPCWSTR type) {
  HRSRC r = FindResourceW(h, name, type);
  if (!r) return {};
  auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(h, r)));
  return std::vector<uint8_t>(p, p + SizeofResource(h, r));
}

class ResourcesTest : public LoadedTestModule {};

}  // namespace

TEST_F(ResourcesTest, LoadStringCopiesTruncatesAndHandsOutTheTableString) {
  struct Case {
    UINT id;
    int size;
    int result;
    const char* text;
  } cases[] = {
      {1, 32, 5, "こんにちは"},           // the user's UI language (Japanese) comes first
      {17, 32, 7, "12mmテープ"},
      {17, 8, 7, "12mmテープ"},
      {17, 5, 4, "12mm"},                 // truncated, and terminated
      {17, 1, 0, ""},
      {18, 32, 14, "say \"hi\"\n\ttab\\"},  // escapes and doubled quotes
      {19, 32, 11, "flavour two"},        // #if on the target's definitions, joined literals
      {2, 32, 0, ""},                     // an empty slot of a bundle that exists
      {999, 32, 0, ""},                   // no such bundle
  };
  for (const auto& c : cases) {
    WCHAR buf[32];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(LoadStringW(h_, c.id, buf, c.size), c.result) << c.id << "/" << c.size;
    EXPECT_EQ(u8(buf), c.text) << c.id << "/" << c.size;
  }
  const WCHAR* direct = nullptr;
  EXPECT_EQ(LoadStringW(h_, 17, reinterpret_cast<LPWSTR>(&direct), 0), 7);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(std::u16string(direct, 7), u"12mmテープ");
  direct = nullptr;
  EXPECT_EQ(LoadStringW(h_, 999, reinterpret_cast<LPWSTR>(&direct), 0), 0);
  EXPECT_EQ(direct, nullptr);
}

TEST_F(ResourcesTest, LoadStringAUsesTheAnsiCodePageAndKeepsCharactersWhole) {
  char buf[16];
  EXPECT_EQ(LoadStringA(h_, 17, buf, sizeof buf), 10);
  EXPECT_TRUE(testkit::BytesEqual(std::vector<uint8_t>{'1', '2', 'm', 'm', 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76, 0},
                                  std::vector<uint8_t>(buf, buf + 11)));
  EXPECT_EQ(LoadStringA(h_, 17, buf, 8), 6);  // "12mmテ": the next double-byte character does not fit
  EXPECT_EQ(std::string(buf), "12mm\x83\x65");
}

TEST_F(ResourcesTest, LanguagesAreChosenAsFindResourceDoes) {
  // Bundle 1 exists in Japanese and in English (US); FindResourceW prefers the UI language.
  HRSRC ja = FindResourceExW(h_, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  HRSRC en = FindResourceExW(h_, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_NE(ja, nullptr);
  ASSERT_NE(en, nullptr);
  EXPECT_NE(ja, en);
  EXPECT_EQ(FindResourceW(h_, MAKEINTRESOURCEW(1), RT_STRING), ja);
  EXPECT_EQ(FindResourceExW(h_, RT_STRING, MAKEINTRESOURCEW(1), 0), ja);
  // English bundle 1: slot 1 holds "Hello" as a counted string.
  Reader r(LockResource(LoadResource(h_, en)), SizeofResource(h_, en));
  EXPECT_EQ(r.u16(), 0);  // slot 0 empty
  ASSERT_EQ(r.u16(), 5);
  std::u16string hello;
  for (int i = 0; i < 5; ++i) hello += static_cast<char16_t>(r.u16());
  EXPECT_EQ(hello, u"Hello");
  EXPECT_EQ(SizeofResource(h_, en), DWORD{2 * 16 + 2 * 5});

  struct Miss {
    LPCWSTR type, name;
    WORD lang;
    DWORD error;
  } misses[] = {
      {RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(0x07, SUBLANG_DEFAULT), ERROR_RESOURCE_LANG_NOT_FOUND},
      {RT_STRING, MAKEINTRESOURCEW(40), 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {RT_HTML, MAKEINTRESOURCEW(1), 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {u"NOSUCHTYPE", u"X", 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const auto& m : misses) {
    SetLastError(0);
    EXPECT_EQ(FindResourceExW(h_, m.type, m.name, m.lang), nullptr) << m.error;
    EXPECT_EQ(GetLastError(), m.error);
  }
}

TEST_F(ResourcesTest, DialogExTemplateHasTheDocumentedLayout) {
  auto bytes = resource_bytes(h_, MAKEINTRESOURCEW(101), RT_DIALOG);
  ASSERT_FALSE(bytes.empty());
  Reader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.u16(), 1);       // dlgVer
  EXPECT_EQ(r.u16(), 0xFFFF);  // signature
  EXPECT_EQ(r.u32(), 77u);     // helpID
  EXPECT_EQ(r.u32(), 0x00000400u);  // WS_EX_CONTEXTHELP
  // DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
  EXPECT_EQ(r.u32(), 0x40u | 0x80u | 0x80000000u | 0x00C00000u | 0x00080000u);
  uint16_t count = r.u16();
  ASSERT_EQ(count, 7);
  EXPECT_EQ(r.s16(), 10);
  EXPECT_EQ(r.s16(), 20);
  EXPECT_EQ(r.s16(), 200);
  EXPECT_EQ(r.s16(), 120);
  EXPECT_EQ(r.u16(), 0);  // no menu
  EXPECT_EQ(r.u16(), 0);  // the standard dialog class
  EXPECT_EQ(r.wsz(), u"Tape settings");
  EXPECT_EQ(r.u16(), 9);    // point size
  EXPECT_EQ(r.u16(), 400);  // weight
  EXPECT_EQ(r.u8(), 0);     // italic
  EXPECT_EQ(r.u8(), 0x80);  // SHIFTJIS_CHARSET
  EXPECT_EQ(r.wsz(), u"MS UI Gothic");

  constexpr uint32_t kChildVisible = 0x40000000 | 0x10000000, kTab = 0x00010000, kBorder = 0x00800000;
  const Item expected[] = {
      {0, 0, kChildVisible | 0x0, 7, 9, 40, 8, 0xFFFFFFFF, "#130", "&Name:", 0},  // LTEXT, NOT WS_GROUP
      {0, 0, kChildVisible | kBorder | kTab | 0x80, 50, 7, 100, 14, 1001, "#129", "", 0},  // ES_AUTOHSCROLL
      {0, 0x200, kChildVisible | kBorder | kTab | 0x1, 7, 30, 186, 60, 1002, "SysListView32", "", 0},
      {0, 0, kChildVisible | kTab | 0x3, 7, 95, 60, 10, 1003, "#128", "Auto &cut", 0},  // BS_AUTOCHECKBOX
      {0, 0, kChildVisible | kTab | 0x1, 90, 100, 50, 14, 1, "#128", "OK", 0},         // BS_DEFPUSHBUTTON
      {555, 0, kChildVisible | kTab | 0x08000000, 143, 100, 50, 14, 2, "#128", "Cancel", 0},
      {0, 0, kChildVisible | 0x3, 170, 7, 20, 20, 0xFFFFFFFF, "#130", "#301", 0},  // SS_ICON, icon by id
  };
  for (const auto& e : expected) {
    r.align4();
    SCOPED_TRACE(e.text);
    EXPECT_EQ(r.u32(), e.help_id);
    EXPECT_EQ(r.u32(), e.ex_style);
    EXPECT_EQ(r.u32(), e.style);
    EXPECT_EQ(r.s16(), e.x);
    EXPECT_EQ(r.s16(), e.y);
    EXPECT_EQ(r.s16(), e.cx);
    EXPECT_EQ(r.s16(), e.cy);
    EXPECT_EQ(r.u32(), e.id);
    EXPECT_EQ(r.name_or_ordinal(), e.cls);
    EXPECT_EQ(r.name_or_ordinal(), e.text);
    EXPECT_EQ(r.u16(), e.extra);
  }
  EXPECT_EQ(r.at(), bytes.size());
}

TEST_F(ResourcesTest, ClassicDialogTemplateHasTheDocumentedLayout) {
  auto bytes = resource_bytes(h_, MAKEINTRESOURCEW(102), RT_DIALOG);
  ASSERT_FALSE(bytes.empty());
  Reader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.u32(), 0x40000000u | 0x40u);  // WS_CHILD | DS_SETFONT
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_EQ(r.u16(), 2);
  for (int16_t v : {0, 0, 100, 50}) EXPECT_EQ(r.s16(), v);
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.wsz(), u"");
  EXPECT_EQ(r.u16(), 8);
  EXPECT_EQ(r.wsz(), u"MS Shell Dlg");
  r.align4();
  EXPECT_EQ(r.u32(), 0x50000000u | 0x00020000u | 0x1u);  // CTEXT: SS_CENTER | WS_GROUP
  EXPECT_EQ(r.u32(), 0u);
  for (int16_t v : {5, 5, 90, 8}) EXPECT_EQ(r.s16(), v);
  EXPECT_EQ(r.u16(), 0xFFFF);  // a WORD id in the classic layout
  EXPECT_EQ(r.name_or_ordinal(), "#130");
  EXPECT_EQ(r.name_or_ordinal(), "Hi");
  EXPECT_EQ(r.u16(), 0);
  r.align4();
  EXPECT_EQ(r.u32(), 0x50000000u);  // CONTROL "Button", BS_PUSHBUTTON: class name became the atom
  EXPECT_EQ(r.u32(), 0u);
  for (int16_t v : {25, 30, 50, 14}) EXPECT_EQ(r.s16(), v);
  EXPECT_EQ(r.u16(), 1);
  EXPECT_EQ(r.name_or_ordinal(), "#128");
  EXPECT_EQ(r.name_or_ordinal(), "Go");
  EXPECT_EQ(r.u16(), 0);
}

TEST_F(ResourcesTest, DataAndImageResourcesKeepTheirBytes) {
  struct Case {
    LPCWSTR name, type;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {MAKEINTRESOURCEW(201), RT_RCDATA, {1, 0, 2, 0, 0, 0, 'a', 'b', 'c', 0, 0x11, 0}},
      {MAKEINTRESOURCEW(201), u"config", {0xC0, 0xFF, 0xEE, 0x00, 0x01}},
      {u"named", RT_RCDATA, {3, 0}},
      {u"#201", u"CONFIG", {0xC0, 0xFF, 0xEE, 0x00, 0x01}},
      // GRPICONDIR: reserved, type 1, one entry of 1x1, 32 bpp, 48 bytes, RT_ICON id 1.
      {MAKEINTRESOURCEW(301), RT_GROUP_ICON, {0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 1, 0}},
  };
  for (const auto& c : cases) EXPECT_TRUE(testkit::BytesEqual(c.bytes, resource_bytes(h_, c.name, c.type)));
  auto icon = resource_bytes(h_, MAKEINTRESOURCEW(1), RT_ICON);
  ASSERT_EQ(icon.size(), 48u);
  EXPECT_EQ(icon[0], 40);  // the image's BITMAPINFOHEADER
  auto bitmap = resource_bytes(h_, MAKEINTRESOURCEW(302), RT_BITMAP);
  ASSERT_EQ(bitmap.size(), 44u);  // the file without its 14-byte BITMAPFILEHEADER
  EXPECT_EQ(bitmap[0], 40);
  // The menu template: header, then items with MF_POPUP (0x10) and MF_END (0x80) on the last of a level.
  auto menu = resource_bytes(h_, MAKEINTRESOURCEW(401), RT_MENU);
  Reader r(menu.data(), menu.size());
  EXPECT_EQ(r.u32(), 0u);
  EXPECT_EQ(r.u16(), 0x10);
  EXPECT_EQ(r.wsz(), u"&File");
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.u16(), 40001);
  EXPECT_EQ(r.wsz(), u"&Open");
  EXPECT_EQ(r.u16(), 0);  // separator
  EXPECT_EQ(r.u16(), 0);
  EXPECT_EQ(r.wsz(), u"");
  EXPECT_EQ(r.u16(), 0x80 | 0x1);  // MF_END | MF_GRAYED
  EXPECT_EQ(r.u16(), 40002);
  EXPECT_EQ(r.wsz(), u"E&xit");
  EXPECT_EQ(r.u16(), 0x80);
  EXPECT_EQ(r.u16(), 40003);
  EXPECT_EQ(r.wsz(), u"&Help");
  EXPECT_EQ(r.at(), menu.size());
}

TEST_F(ResourcesTest, EnumResourceNamesListsStringNamesThenIds) {
  std::vector<std::string> names;
  auto collect = [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
    auto* out = reinterpret_cast<std::vector<std::string>*>(param);
    out->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(name)))
                                        : testkit::u8(name));
    return TRUE;
  };
  ASSERT_TRUE(EnumResourceNamesW(h_, RT_RCDATA, collect, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(names, (std::vector<std::string>{"NAMED", "#201"}));
  SetLastError(0);
  EXPECT_FALSE(EnumResourceNamesW(h_, RT_HTML, collect, reinterpret_cast<LONG_PTR>(&names)));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_TYPE_NOT_FOUND});
}

TEST_F(ResourcesTest, EnumResourceLanguagesListsEachLanguageOfOneResourceAscending) {
  std::vector<WORD> languages;
  auto collect = [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) -> BOOL {
    reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
    return TRUE;
  };
  // The first string block holds IDS_HELLO in Japanese and in English (US).
  ASSERT_TRUE(EnumResourceLanguagesW(h_, RT_STRING, MAKEINTRESOURCEW(1), collect, reinterpret_cast<LONG_PTR>(&languages)));
  EXPECT_EQ(languages, (std::vector<WORD>{0x409, 0x411}));
  SetLastError(0);
  EXPECT_FALSE(EnumResourceLanguagesW(h_, RT_STRING, MAKEINTRESOURCEW(999), collect, 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
  SetLastError(0);
  EXPECT_FALSE(EnumResourceLanguagesW(h_, RT_HTML, MAKEINTRESOURCEW(1), collect, 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_TYPE_NOT_FOUND});
  auto stop = [](HMODULE, LPCWSTR, LPCWSTR, WORD, LONG_PTR) -> BOOL { return FALSE; };
  SetLastError(0);
  EXPECT_FALSE(EnumResourceLanguagesW(h_, RT_STRING, MAKEINTRESOURCEW(1), stop, 0));
  EXPECT_EQ(GetLastError(), DWORD{15106});  // ERROR_RESOURCE_ENUM_USER_STOP
}

TEST_F(ModulesTest, TheProgramsOwnResourcesAreModuleNull) {
  WCHAR buf[32];
  EXPECT_EQ(LoadStringW(nullptr, 7, buf, 32), 16);
  EXPECT_EQ(u8(buf), "from the program");
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 7, buf, 32), 16);
  // A module without resources.
  install("modtest_needed.dll", u"C:\\Windows\\System32");
  HMODULE plain = LoadLibraryExW(u"modtest_needed.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(plain, nullptr);
  SetLastError(0);
  EXPECT_EQ(FindResourceW(plain, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_DATA_NOT_FOUND});
  EXPECT_TRUE(FreeLibrary(plain));
}
