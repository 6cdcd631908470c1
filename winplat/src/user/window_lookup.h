// Finding classes and windows by what the API calls give; lock held.
#pragma once
#include "user/user_state.h"

namespace winplat::user {

std::shared_ptr<WindowClass> find_class(LPCWSTR name, DispatcherLock& lock);

}  // namespace winplat::user
