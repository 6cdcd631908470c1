// The services as the manager sees them: configuration and runtime state together, and the rule that
// a service marked for deletion is gone once it has stopped and its last handle is closed.
#pragma once
#include <optional>
#include <string>

#include "svc/runtime_state.h"
#include "svc/service_config.h"

namespace winplat::svc {

struct Service {
  Config config;
  std::string key;
  Runtime runtime;
};

// Under the DatabaseLock. The service of that name, unless it is gone; the remains of a gone one are
// removed (when this process's account may write the registry; else the next one that may does).
std::optional<Service> find_service(std::u16string_view name);
// Writes the runtime state back; removes the service when that made it gone.
void save(Service& s);
// Every service that is not gone, sorted by name.
std::vector<Service> all_services();
// The services that depend on `name`, directly or through others.
std::vector<Service> dependents_of(const std::u16string& name);

}  // namespace winplat::svc
