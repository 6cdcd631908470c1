// The process's Windows environment: built from the machine on first use (and again after a machine
// switch), separate from the host environ. Names compare without case and keep the case they were set
// with; the block is kept in Windows' sorted order.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace winplat::environment {

std::optional<std::u16string> get(std::u16string_view name);
// Sets name to value, or removes it when value is nullopt.
void set(std::u16string_view name, std::optional<std::u16string_view> value);
// "name=value\0...name=value\0\0"
std::u16string block();
// Replaces %name% references by their values; unknown names stay as written.
std::u16string expand(std::u16string_view text);

}  // namespace winplat::environment
