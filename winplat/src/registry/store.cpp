#include <fcntl.h>
#include <unistd.h>

#include "base/api_edge.h"
#include "registry/store.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

#include "base/clock.h"
#include "base/file_lock.h"
#include "base/utf16.h"

namespace winplat::registry {
namespace {

// Several processes of the machine write at once; a writer waits this long for the lock.
constexpr int kBusyTimeoutMs = 15000;

std::string le_bytes(std::u16string_view s) {
  std::string out(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    out[2 * i] = static_cast<char>(s[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return out;
}

std::string fold_bytes(std::u16string_view s) {
  std::string out(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = fold_upper(s[i]);
    out[2 * i] = static_cast<char>(c >> 8);
    out[2 * i + 1] = static_cast<char>(c & 0xFF);
  }
  return out;
}

LSTATUS status_of(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_REGISTRY_CORRUPT;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

void check(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) fail(status_of(rc));
}

}  // namespace

void fail(LSTATUS status) { throw edge::Failure{static_cast<DWORD>(status)}; }

// A cached statement in use: binds, steps, and resets itself when done.
class Store::Stmt {
 public:
  Stmt(Store& store, const char* sql) : s_(store.prepare(sql)) {}
  ~Stmt() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& bind(int i, int64_t v) {
    check(sqlite3_bind_int64(s_, i, v));
    return *this;
  }
  Stmt& bind_text(int i, std::string_view v) {
    check(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // A zero-length blob must still be a blob, not NULL: bind a non-null pointer.
  Stmt& bind_blob(int i, const void* p, size_t n) {
    check(sqlite3_bind_blob(s_, i, n ? p : "", static_cast<int>(n), SQLITE_TRANSIENT));
    return *this;
  }
  Stmt& bind_blob(int i, const std::string& bytes) { return bind_blob(i, bytes.data(), bytes.size()); }
  bool step() {
    int rc = sqlite3_step(s_);
    check(rc);
    return rc == SQLITE_ROW;
  }
  int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
  std::string text(int col) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, col))) : std::string();
  }
  std::vector<BYTE> blob(int col) const {
    auto p = static_cast<const BYTE*>(sqlite3_column_blob(s_, col));
    int n = sqlite3_column_bytes(s_, col);
    return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
  }
  std::u16string name(int col) const {
    std::vector<BYTE> b = blob(col);
    std::u16string out(b.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    return out;
  }

 private:
  sqlite3_stmt* s_;
};

namespace {

class SetupLock : public FileLock {
 public:
  explicit SetupLock(const std::filesystem::path& db) : FileLock(db.string() + ".lock", O_CREAT | O_RDWR) {}
};

}  // namespace

Store::Store(const std::filesystem::path& file) {
  static std::atomic<uint64_t> stores{0};
  serial_ = ++stores;
  int rc =
      sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    fail(ERROR_REGISTRY_IO_FAILED);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Switching a fresh database to WAL can fail at once with SQLITE_BUSY (no busy handler applies) when
  // two processes open it together: the first open of each process is serialised by a lock file.
  SetupLock setup(file);
  try {
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    begin(true);
    create_schema();
    commit();
  } catch (...) {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    cache_.clear();
    sqlite3_close(db_);
    throw;
  }
}

Store::~Store() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

sqlite3_stmt* Store::prepare(const char* sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
  cache_.emplace(sql, stmt);
  return stmt;
}

void Store::exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

void Store::create_schema() {
  exec(
      "CREATE TABLE IF NOT EXISTS keys("
      " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
      " class BLOB NOT NULL DEFAULT x'', volatile INTEGER NOT NULL DEFAULT 0, written INTEGER NOT NULL,"
      " UNIQUE(parent, fold));"
      "CREATE TABLE IF NOT EXISTS vals("
      " id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name BLOB NOT NULL, fold BLOB NOT NULL,"
      " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
      "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT NOT NULL);");
  for (const char16_t* name : {u"MACHINE", u"USER"})
    if (!find_child(0, name)) add_child(0, name, u"", false);
}

// Every registry call opens and ends a transaction: the statements are prepared once.
void Store::begin(bool write) { Stmt(*this, write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED").step(); }
void Store::commit() {
  Stmt(*this, "COMMIT").step();
  ++commits_;
}

Store::Generation Store::generation() {
  Stmt q(*this, "PRAGMA data_version");
  q.step();
  return {serial_, static_cast<uint64_t>(q.integer(0)), commits_};
}
void Store::rollback() {
  if (sqlite3_get_autocommit(db_)) return;  // no transaction open
  sqlite3_stmt* stmt = prepare("ROLLBACK");
  sqlite3_step(stmt);
  sqlite3_reset(stmt);
}

KeyId Store::root(std::u16string_view name) {
  auto id = find_child(0, name);
  if (!id) fail(ERROR_REGISTRY_CORRUPT);
  return *id;
}

std::optional<KeyId> Store::find_child(KeyId parent, std::u16string_view name) {
  Stmt q(*this, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
  q.bind(1, parent).bind_blob(2, fold_bytes(name));
  if (!q.step()) return std::nullopt;
  return q.integer(0);
}

KeyId Store::add_child(KeyId parent, std::u16string_view name, std::u16string_view cls, bool is_volatile) {
  Stmt q(*this, "INSERT INTO keys(parent, name, fold, class, volatile, written) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  q.bind(1, parent).bind_blob(2, le_bytes(name)).bind_blob(3, fold_bytes(name)).bind_blob(4, le_bytes(cls));
  q.bind(5, is_volatile ? 1 : 0).bind(6, static_cast<int64_t>(clock::system_time_100ns()));
  q.step();
  KeyId id = sqlite3_last_insert_rowid(db_);
  if (parent != 0) touch(parent);
  return id;
}

std::optional<KeyInfo> Store::key(KeyId id) {
  Stmt q(*this, "SELECT id, parent, name, class, volatile, written FROM keys WHERE id=?1");
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return KeyInfo{q.integer(0), q.integer(1),      q.name(2),
                 q.name(3),    q.integer(4) != 0, static_cast<uint64_t>(q.integer(5))};
}

bool Store::exists(KeyId id) {
  Stmt q(*this, "SELECT 1 FROM keys WHERE id=?1");
  q.bind(1, id);
  return q.step();
}

std::optional<KeyInfo> Store::child_at(KeyId parent, DWORD index) {
  Stmt q(*this,
         "SELECT id, parent, name, class, volatile, written FROM keys WHERE parent=?1 ORDER BY fold LIMIT 1 OFFSET ?2");
  q.bind(1, parent).bind(2, index);
  if (!q.step()) return std::nullopt;
  return KeyInfo{q.integer(0), q.integer(1),      q.name(2),
                 q.name(3),    q.integer(4) != 0, static_cast<uint64_t>(q.integer(5))};
}

std::vector<KeyId> Store::children(KeyId parent) {
  Stmt q(*this, "SELECT id FROM keys WHERE parent=?1 ORDER BY fold");
  q.bind(1, parent);
  std::vector<KeyId> out;
  while (q.step()) out.push_back(q.integer(0));
  return out;
}

KeyStats Store::stats(KeyId id) {
  KeyStats s;
  {
    Stmt q(*this,
           "SELECT count(*), coalesce(max(length(name)), 0) / 2, coalesce(max(length(class)), 0) / 2"
           " FROM keys WHERE parent=?1");
    q.bind(1, id);
    q.step();
    s.subkeys = static_cast<DWORD>(q.integer(0));
    s.max_subkey = static_cast<DWORD>(q.integer(1));
    s.max_class = static_cast<DWORD>(q.integer(2));
  }
  Stmt q(*this,
         "SELECT count(*), coalesce(max(length(name)), 0) / 2, coalesce(max(length(data)), 0) FROM vals WHERE key=?1");
  q.bind(1, id);
  q.step();
  s.values = static_cast<DWORD>(q.integer(0));
  s.max_value_name = static_cast<DWORD>(q.integer(1));
  s.max_value_data = static_cast<DWORD>(q.integer(2));
  return s;
}

void Store::touch(KeyId id) {
  Stmt q(*this, "UPDATE keys SET written=?2 WHERE id=?1");
  q.bind(1, id).bind(2, static_cast<int64_t>(clock::system_time_100ns()));
  q.step();
}

void Store::remove_tree(KeyId id, bool keep_root) {
  std::optional<KeyInfo> info = key(id);
  if (!info) return;
  {
    Stmt q(*this,
           "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent=t.id)"
           " DELETE FROM vals WHERE key IN (SELECT id FROM t)");
    q.bind(1, id);
    q.step();
  }
  {
    Stmt q(*this,
           "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent=t.id)"
           " DELETE FROM keys WHERE id IN (SELECT id FROM t) AND (?2 = 0 OR id <> ?1)");
    q.bind(1, id).bind(2, keep_root ? 1 : 0);
    q.step();
  }
  touch(keep_root ? id : info->parent);
}

std::vector<KeyId> Store::volatile_keys() {
  Stmt q(*this, "SELECT id FROM keys WHERE volatile<>0");
  std::vector<KeyId> out;
  while (q.step()) out.push_back(q.integer(0));
  return out;
}

std::optional<Value> Store::value(KeyId key, std::u16string_view name) {
  Stmt q(*this, "SELECT name, type, data FROM vals WHERE key=?1 AND fold=?2");
  q.bind(1, key).bind_blob(2, fold_bytes(name));
  if (!q.step()) return std::nullopt;
  return Value{q.name(0), static_cast<DWORD>(q.integer(1)), q.blob(2)};
}

std::optional<Value> Store::value_at(KeyId key, DWORD index) {
  Stmt q(*this, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2");
  q.bind(1, key).bind(2, index);
  if (!q.step()) return std::nullopt;
  return Value{q.name(0), static_cast<DWORD>(q.integer(1)), q.blob(2)};
}

void Store::set_value(KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
  // An existing value keeps its place in the enumeration order and the name's case it was created with.
  Stmt q(*this,
         "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
         " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
  q.bind(1, key).bind_blob(2, le_bytes(name)).bind_blob(3, fold_bytes(name)).bind(4, type);
  q.bind_blob(5, data.data(), data.size());
  q.step();
  touch(key);
}

bool Store::delete_value(KeyId key, std::u16string_view name) {
  {
    Stmt q(*this, "DELETE FROM vals WHERE key=?1 AND fold=?2");
    q.bind(1, key).bind_blob(2, fold_bytes(name));
    q.step();
  }
  if (sqlite3_changes(db_) == 0) return false;
  touch(key);
  return true;
}

std::optional<std::string> Store::meta(std::string_view name) {
  Stmt q(*this, "SELECT value FROM meta WHERE name=?1");
  q.bind_text(1, name);
  if (!q.step()) return std::nullopt;
  return q.text(0);
}

void Store::set_meta(std::string_view name, std::string_view value) {
  Stmt q(*this, "INSERT INTO meta(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET value=excluded.value");
  q.bind_text(1, name).bind_text(2, value);
  q.step();
}

}  // namespace winplat::registry
