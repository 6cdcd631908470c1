// The process's modules: the program, the images the dynamic linker or LoadLibrary mapped, the virtual
// system libraries and the files loaded as data. Everything here runs under the loader lock, which is
// recursive (DllMain may load and free libraries) and is held while DllMain runs, as on Windows.
#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "files/share_table.h"

namespace winplat::modules {

using DllEntry = BOOL (*)(HINSTANCE, DWORD, LPVOID);
struct VirtualModule;

enum class Kind {
  kProgram,  // the executable of the process
  kImage,    // a mapped library, by LoadLibrary or by the dynamic linker
  kVirtual,  // a system library winplat implements
  kData,     // LOAD_LIBRARY_AS_DATAFILE / AS_IMAGE_RESOURCE: the resource section only
};

struct Module {
  Kind kind = Kind::kImage;
  uintptr_t handle = 0;        // the HMODULE value
  std::u16string path;         // the Windows path GetModuleFileNameW reports
  std::filesystem::path host;  // the host file of images and data files
  void* dl = nullptr;          // our dlopen handle, held while LoadLibrary counts or a loader needs it
  bool pinned = false;         // never unloaded: the program, libraries mapped at start, virtual ones
  DWORD refs = 0;              // LoadLibrary count not yet freed
  int owners = 0;              // loaded modules whose load brought this one in
  std::vector<uintptr_t> deps; // images that came in with this module's load
  DllEntry entry = nullptr;
  bool attached = false;       // DLL_PROCESS_ATTACH succeeded and no detach yet
  bool thread_calls = true;    // DisableThreadLibraryCalls not called
  uint64_t order = 0;          // load order
  const VirtualModule* virt = nullptr;
  std::unique_ptr<uint8_t[]> data;  // data-file loads: the resource bytes
  size_t data_size = 0;
  std::unique_ptr<files::OpenShare> hold;  // the file stays in use (no writers, no delete) while loaded
  bool resources_known = false;
  std::span<const uint8_t> resources;  // validated resource blob, empty when the module has none

  std::u16string_view base_name() const;
  HMODULE hmodule() const { return reinterpret_cast<HMODULE>(handle); }
};

std::recursive_mutex& loader_lock();

// Lookups create records for images the dynamic linker mapped (pinned) on first sight.
Module* find_module(HMODULE h);
// Only modules already recorded.
Module* find_recorded(HMODULE h);
// Loaded images, the program and visible virtual modules by file name, compared without case.
Module* find_loaded_by_name(std::u16string_view base_name);
Module* find_loaded_by_path(std::u16string_view windows_path);
Module* find_loaded_by_host(const std::filesystem::path& host);
Module* program_module();
// The record of a virtual system library (created on first use; its handle is stable).
Module* virtual_module_record(const VirtualModule& v);
Module* add_module(std::unique_ptr<Module> m);
void remove_module(uintptr_t handle);
// Records, oldest first.
std::vector<Module*> modules_in_order();
// Records for every image now mapped that has none yet (pinned, not attached), oldest first.
std::vector<Module*> discover_images();

// The Windows path of the program: SetProgramPath, else ORBELL_PROGRAM_PATH, else its host file.
std::u16string program_path();
// A host file's Windows path; files outside drive C: (the build tree) appear in C:\Windows\System32.
std::u16string windows_path_of(const std::filesystem::path& host);
// The resource blob of a module (found once, through the image's exported accessor).
std::span<const uint8_t> module_resources(Module& m);
// The dlopen handle of an image or the program for symbol lookups.
void* symbol_scope(Module& m);

}  // namespace winplat::modules
