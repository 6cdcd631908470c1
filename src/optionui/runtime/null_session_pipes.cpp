// The server service's "NullSessionPipes" list: pipe names that anonymous network clients may open.
// The list is a multi-string; it is parsed only within the bytes the registry returned.
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/scoped_handles.h"
#include "optionui/runtime/ou_pipe.h"

namespace {

constexpr WCHAR kServerParameters[] = u"SYSTEM\\CurrentControlSet\\Services\\lanmanserver\\parameters";
constexpr WCHAR kNullSessionPipes[] = u"NullSessionPipes";

using Entries = std::vector<std::u16string>;

// The entries up to the list's end (an empty entry) or the end of the data, whichever comes first.
Entries Parse(const std::vector<WCHAR>& chars) {
  Entries entries;
  std::u16string current;
  for (WCHAR ch : chars) {
    if (ch != 0) {
      current.push_back(ch);
      continue;
    }
    if (current.empty()) return entries;
    entries.push_back(std::move(current));
    current.clear();
  }
  if (!current.empty()) entries.push_back(std::move(current));
  return entries;
}

std::optional<Entries> Read(HKEY key) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, kNullSessionPipes, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::vector<WCHAR> chars(size / sizeof(WCHAR) + 1);
  DWORD got = static_cast<DWORD>(chars.size() * sizeof(WCHAR));
  if (RegQueryValueExW(key, kNullSessionPipes, nullptr, &type, reinterpret_cast<LPBYTE>(chars.data()), &got) !=
      ERROR_SUCCESS)
    return std::nullopt;
  chars.resize(std::min<size_t>(chars.size(), got / sizeof(WCHAR)));
  return Parse(chars);
}

bool Write(HKEY key, const Entries& entries) {
  std::u16string data;
  for (const auto& e : entries) {
    data += e;
    data.push_back(0);
  }
  data.push_back(0);
  auto bytes = static_cast<DWORD>(data.size() * sizeof(WCHAR));
  return RegSetValueExW(key, kNullSessionPipes, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        bytes) == ERROR_SUCCESS;
}

// Reads the list, lets `edit` change it (false: nothing to write) and writes it back.
template <typename Edit>
bool EditList(LPCWSTR pipeName, Edit edit) {
  if (!pipeName) {
    CouSetLastError(OU_ERR_PARAM1);
    return false;
  }
  try {
    ScopedKey key;
    OpenKey(HKEY_LOCAL_MACHINE, kServerParameters, KEY_QUERY_VALUE | KEY_SET_VALUE, key);
    std::optional<Entries> entries = key.get() ? Read(key.get()) : std::nullopt;
    if (!entries) {
      CouSetLastError(OU_ERR_IO);
      return false;
    }
    if (!edit(*entries, std::u16string(pipeName))) return true;
    if (Write(key.get(), *entries)) return true;
    CouSetLastError(OU_ERR_IO);
  } catch (const std::bad_alloc&) {
    CouSetLastError(OU_ERR_NO_MEMORY);
  }
  return false;
}

}  // namespace

DLLEXPORT BOOL WINAPI CouSetupNullPipe(LPCWSTR pipeName) {
  return EditList(pipeName, [](Entries& entries, const std::u16string& name) {
    for (const auto& e : entries)
      if (e == name) return false;  // exact, case-sensitive: another case is another entry
    entries.push_back(name);
    return true;
  });
}

DLLEXPORT BOOL WINAPI CouUnsetupNullPipe(LPCWSTR pipeName) {
  return EditList(pipeName, [](Entries& entries, const std::u16string& name) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (*it != name) continue;
      entries.erase(it);
      return true;
    }
    return false;
  });
}
