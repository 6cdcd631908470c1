#include "files/pending_renames.h"

#include "files/pending_renames_store.h"

namespace winplat::files {

DWORD record_pending_rename(std::u16string_view source, std::optional<std::u16string_view> target, bool replace) {
  std::u16string from = u"\\??\\" + std::u16string(source);
  std::u16string to;
  if (target) to = (replace ? u"!\\??\\" : u"\\??\\") + std::u16string(*target);
  DWORD err = ERROR_SUCCESS;
  with_pending_renames_lock([&] {
    RenamePairs pairs = read_pending_renames();
    pairs.emplace_back(std::move(from), std::move(to));
    err = write_pending_renames(pairs);
  });
  return err;
}

}  // namespace winplat::files
