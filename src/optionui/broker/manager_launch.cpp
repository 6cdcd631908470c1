// Starting a status monitor for the language monitor: only the package's own status-monitor programs,
// only from the manager's own folder, in this session, with the new command server's name as the whole
// command line.
#include <cstring>
#include <optional>
#include <string>

#include "common/scoped_handles.h"
#include "manager_request.h"
#include "optionui/runtime/ou_records.h"

namespace broker {
namespace {

constexpr const WCHAR* kStatusMonitors[] = {u"ORBM310S.exe", u"ORBM220S.exe"};
constexpr size_t kFolderChars = 260;

std::optional<std::u16string> FieldText(const WCHAR* field, size_t chars) {
  size_t n = 0;
  while (n < chars && field[n]) ++n;
  if (n == 0 || n == chars) return std::nullopt;
  return std::u16string(field, n);
}

// The folder of this program (not of the runtime library it loaded).
std::u16string OwnFolder() {
  WCHAR path[kFolderChars] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, kFolderChars);
  if (n == 0 || n >= kFolderChars) return {};
  std::u16string text(path, n);
  size_t slash = text.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : text.substr(0, slash + 1);
}

// The program's full path in our folder; a path naming any other folder, or a program that is not one
// of the package's status monitors, gets nothing.
std::optional<std::u16string> ProgramPath(const std::u16string& requested, const std::u16string& folder) {
  size_t slash = requested.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? requested : requested.substr(slash + 1);
  if (slash != std::u16string::npos &&
      lstrcmpiW(requested.substr(0, slash + 1).c_str(), folder.c_str()) != 0)
    return std::nullopt;
  for (const WCHAR* known : kStatusMonitors)
    if (lstrcmpiW(name.c_str(), known) == 0) return folder + known;
  return std::nullopt;
}

// A server name the status monitor can register: a plain name of at most 64 characters.
bool UsableServerName(const std::u16string& name) {
  return name.size() < OU_SERVER_NAME_CHARS && name.find_first_of(u"\\/\"") == std::u16string::npos;
}

bool Launch(const std::u16string& program, std::u16string commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info))
    return false;
  ScopedHandle process(info.hProcess), thread(info.hThread);  // the thread closes first
  return true;
}

void PreviewFolder(ManageReply& reply) {
  WCHAR temp[kManageFolderChars] = {};
  DWORD n = GetTempPathW(kManageFolderChars, temp);
  if (n > 0 && n < kManageFolderChars) std::memcpy(reply.folder, temp, (n + 1) * sizeof(WCHAR));
}

}  // namespace

void AnswerManageRequest(std::span<const BYTE> request, ManageReply& reply) {
  std::memset(&reply, 0, sizeof(reply));
  if (request.size() < sizeof(ManageRequest)) return;
  ManageRequest r;
  std::memcpy(&r, request.data(), sizeof(r));
  if (r.code != kManageCmdLaunchUi) return;
  auto server = FieldText(r.serverName, kManageTextChars);
  auto requested = FieldText(r.programName, kManageTextChars);
  if (!server || !requested || !UsableServerName(*server)) return;
  std::u16string folder = OwnFolder();
  auto program = folder.empty() ? std::nullopt : ProgramPath(*requested, folder);
  if (!program || !Launch(*program, *server)) return;
  reply.started = 1;
  PreviewFolder(reply);
}

}  // namespace broker
