#include "handle_map.h"

#include <mutex>
#include <unordered_map>

namespace winplat_mfc {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<HWND, CWnd*>& Map() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

}  // namespace

void MapWindow(HWND hwnd, CWnd* object) {
  std::lock_guard<std::mutex> hold(Lock());
  Map()[hwnd] = object;
}

void UnmapWindow(HWND hwnd) {
  std::lock_guard<std::mutex> hold(Lock());
  Map().erase(hwnd);
}

CWnd* LookUpWindow(HWND hwnd) {
  std::lock_guard<std::mutex> hold(Lock());
  auto it = Map().find(hwnd);
  return it == Map().end() ? nullptr : it->second;
}

CWnd*& CreatingWindow() {
  thread_local CWnd* creating = nullptr;
  return creating;
}

}  // namespace winplat_mfc
