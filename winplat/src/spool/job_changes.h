// A machine-wide count of job record changes in <root>/spool/.changes, mapped shared by every process.
// The store bumps it after it replaces or removes a record, so a writer that finds the count where it
// was knows its job's record is as it last read it without reading it again.
#pragma once
#include <cstdint>
#include <optional>

namespace winplat::spool::jobs {

// Called by the store, under its lock, after a record was replaced or removed.
void note_change();

// The machine's count as this process last mapped it (mapped once per machine, mapped anew when the
// counter file was replaced); nullopt when it cannot be mapped.
std::optional<uint64_t> current_count();

// A view of the counter for one open document; empty when the counter could not be mapped.
class ChangeWatch {
 public:
  ChangeWatch() = default;
  // Maps the current machine's counter, creating it when needed.
  static ChangeWatch open();
  ~ChangeWatch();
  ChangeWatch(ChangeWatch&& other) noexcept;
  ChangeWatch& operator=(ChangeWatch&& other) noexcept;

  bool watching() const { return word_ != nullptr; }
  uint64_t count() const;
  void bump();

 private:
  uint64_t* word_ = nullptr;
};

}  // namespace winplat::spool::jobs
