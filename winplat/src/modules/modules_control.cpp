#include <winplat/control.h>
#include <winplat/modules_control.h>

#include "base/utf16.h"
#include "modules/dll_notify.h"
#include "modules/module_table.h"
#include "modules/modules_state.h"

namespace winplat {
namespace modules {

LoaderState& state() {
  static auto* s = new LoaderState;
  return *s;
}

namespace {
const bool g_reset_on_switch = (OnMachineSwitch(&ResetModuleSwitches), true);
}

}  // namespace modules

void SetVirtualModuleHidden(std::u16string_view module, bool hidden) {
  std::lock_guard guard(modules::loader_lock());
  auto key = fold_upper(module);
  if (hidden)
    modules::state().hidden_modules.insert(key);
  else
    modules::state().hidden_modules.erase(key);
}

void SetVirtualExportHidden(std::u16string_view module, std::string_view export_name, bool hidden) {
  std::lock_guard guard(modules::loader_lock());
  std::pair<std::u16string, std::string> key{fold_upper(module), std::string(export_name)};
  if (hidden)
    modules::state().hidden_exports.insert(key);
  else
    modules::state().hidden_exports.erase(key);
}

void ResetModuleSwitches() {
  (void)modules::g_reset_on_switch;
  std::lock_guard guard(modules::loader_lock());
  auto& s = modules::state();
  s.hidden_modules.clear();
  s.hidden_exports.clear();
  s.program_path.reset();
}

void SetProgramPath(std::u16string_view windows_path) {
  std::lock_guard guard(modules::loader_lock());
  if (windows_path.empty())
    modules::state().program_path.reset();
  else
    modules::state().program_path = std::u16string(windows_path);
}

void AttachStartupModules() {
  std::lock_guard guard(modules::loader_lock());
  modules::attach_startup_images();
}

int ModuleReferenceCount(HMODULE module) {
  std::lock_guard guard(modules::loader_lock());
  modules::Module* m = module ? modules::find_module(module) : nullptr;
  return m ? static_cast<int>(m->refs) : -1;
}

}  // namespace winplat
