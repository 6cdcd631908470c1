/*
 * Turns the bytes of an RT_DIALOG resource into a DialogTemplate. A cursor over the span feeds the
 * header parser and then the item reader, field by field in the order the data holds them. A read
 * past the end does not stop the parse at once: it yields zeros and leaves a failure flag set,
 * which is checked before each item and again before the result is returned.
 */
#include "user/dialog_template.h"

#include <cstring>

namespace winplat::user {
namespace {

// The cursor at_ stays at or below the span's size, so bytes_.size() - at_ cannot wrap; each
// method that moves it must keep that.
class Reader {
 public:
  explicit Reader(std::span<const BYTE> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  WORD word() {
    WORD v = 0;
    take(&v, 2);
    return v;
  }
  DWORD dword() {
    DWORD v = 0;
    take(&v, 4);
    return v;
  }
  short coord() { return static_cast<short>(word()); }
  BYTE byte() {
    BYTE v = 0;
    take(&v, 1);
    return v;
  }
  std::u16string string() {
    std::u16string s;
    for (WORD c = word(); ok_ && c; c = word()) s += static_cast<char16_t>(c);
    return s;
  }
  // A first word of 0 means no name, 0xFFFF means an ordinal follows, and anything else is already
  // the first character. So FFFF 0080 gives ordinal 0x80.
  TemplateName name() {
    TemplateName n;
    WORD first = word();
    if (first == 0xFFFF) {
      n.ordinal = word();
    } else if (first) {
      n.text = static_cast<char16_t>(first);
      n.text += string();
    }
    return n;
  }
  std::vector<BYTE> bytes(size_t n) {
    if (n > bytes_.size() - at_) {
      ok_ = false;
      return {};
    }
    std::vector<BYTE> v(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                        bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return v;
  }
  // Rounds up from the start of the span, so 18 becomes 20.
  void align4() { at_ = std::min(bytes_.size(), (at_ + 3) & ~size_t{3}); }

 private:
  void take(void* out, size_t n) {
    if (!ok_ || n > bytes_.size() - at_) {
      ok_ = false;
      return;
    }
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
  }
  std::span<const BYTE> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

ItemTemplate read_item(Reader& r, bool extended) {
  ItemTemplate it;
  r.align4();
  if (extended) {
    it.help_id = r.dword();
    it.ex_style = r.dword();
    it.style = r.dword();
  } else {
    it.style = r.dword();
    it.ex_style = r.dword();
  }
  it.x = r.coord();
  it.y = r.coord();
  it.cx = r.coord();
  it.cy = r.coord();
  it.id = extended ? r.dword() : r.word();
  it.cls = r.name();
  it.text = r.name();
  it.creation_data = r.bytes(r.word());
  return it;
}

}  // namespace

std::optional<DialogTemplate> parse_dialog_template(std::span<const BYTE> bytes) {
  Reader r(bytes);
  DialogTemplate d;
  WORD first = r.word(), second = r.word();
  d.extended = first == 1 && second == 0xFFFF;
  if (d.extended) {
    d.help_id = r.dword();
    d.ex_style = r.dword();
    d.style = r.dword();
  } else {
    // In the older form the two words are the halves of the style: 0x0040 and 0x80C8 give
    // 0x80C80040.
    d.style = static_cast<DWORD>(first) | static_cast<DWORD>(second) << 16;
    d.ex_style = r.dword();
  }
  WORD count = r.word();
  d.x = r.coord();
  d.y = r.coord();
  d.cx = r.coord();
  d.cy = r.coord();
  d.menu = r.name();
  d.cls = r.name();
  d.caption = r.string();
  // Without this style the font fields are absent, and reading them would consume the first item.
  if (d.style & DS_SETFONT) {
    d.point_size = r.word();
    if (d.extended) {
      d.weight = r.word();
      d.italic = r.byte();
      d.charset = r.byte();
    }
    d.typeface = r.string();
  }
  // Checking ok() keeps a large count over short data from adding blank items.
  for (WORD i = 0; i < count && r.ok(); ++i) d.items.push_back(read_item(r, d.extended));
  if (!r.ok()) return std::nullopt;
  return d;
}

std::span<const BYTE> dialog_resource(HINSTANCE module, LPCWSTR name) {
  HRSRC found = FindResourceW(module, name, RT_DIALOG);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  const auto* p = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
  if (!p || !size) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return {};
  }
  // The span points at the resource itself, so it must not outlive the module.
  return {p, size};
}

}  // namespace winplat::user
