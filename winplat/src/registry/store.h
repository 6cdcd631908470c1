// The machine's registry file (<root>/registry.db): keys and typed values in SQLite, shared by every
// process of the machine. Names are stored as given (UTF-16LE) next to their fold_upper form (UTF-16BE,
// so byte order is the code-unit order Windows sorts sub-keys by).
#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace winplat::registry {

using KeyId = int64_t;

// Throws edge::Failure: the exported function returns `status`.
[[noreturn]] void fail(LSTATUS status);

struct KeyInfo {
  KeyId id = 0;
  KeyId parent = 0;
  std::u16string name;
  std::u16string cls;
  bool is_volatile = false;
  uint64_t written = 0;  // FILETIME of the last change
};

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Counts and longest lengths as RegQueryInfoKeyW reports them (characters, without NUL; data in bytes).
struct KeyStats {
  DWORD subkeys = 0, max_subkey = 0, max_class = 0;
  DWORD values = 0, max_value_name = 0, max_value_data = 0;
};

class Store {
 public:
  explicit Store(const std::filesystem::path& file);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // One transaction per call; a writer takes the file's write lock up front so it never has to upgrade.
  void begin(bool write);
  void commit();
  void rollback();

  // Roots (parent 0) "MACHINE" and "USER"; other keys hang below them.
  KeyId root(std::u16string_view name);
  std::optional<KeyId> find_child(KeyId parent, std::u16string_view name);
  KeyId add_child(KeyId parent, std::u16string_view name, std::u16string_view cls, bool is_volatile);
  std::optional<KeyInfo> key(KeyId id);
  bool exists(KeyId id);
  std::optional<KeyInfo> child_at(KeyId parent, DWORD index);  // alphabetical without case
  std::vector<KeyId> children(KeyId parent);
  KeyStats stats(KeyId id);
  void touch(KeyId id);
  // Removes the key and everything below it; with keep_root, only what is below and its values.
  void remove_tree(KeyId id, bool keep_root);
  std::vector<KeyId> volatile_keys();

  std::optional<Value> value(KeyId key, std::u16string_view name);
  std::optional<Value> value_at(KeyId key, DWORD index);  // in the order the values were created
  void set_value(KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
  bool delete_value(KeyId key, std::u16string_view name);

  std::optional<std::string> meta(std::string_view name);
  void set_meta(std::string_view name, std::string_view value);

  // Moves whenever the file changed since the last call: another connection's commit (SQLite's data
  // version, read in the open transaction) or one of this connection's. Unique to this Store object.
  struct Generation {
    uint64_t store = 0, data_version = 0, own_commits = 0;
    bool operator==(const Generation&) const = default;
  };
  Generation generation();

 private:
  class Stmt;
  sqlite3_stmt* prepare(const char* sql);
  void exec(const char* sql);
  void create_schema();

  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> cache_;
  uint64_t serial_ = 0;  // which Store this is, in this process
  uint64_t commits_ = 0;
};

}  // namespace winplat::registry
