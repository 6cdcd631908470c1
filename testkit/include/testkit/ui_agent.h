// The scripted user in tests: rules that answer the machine's dialogs, and what ui.log recorded.
#pragma once
#include <winplat/ui_agent_control.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// Boxes whose text matches `text` (a pattern, see <winplat/ui_agent_control.h>) are answered with
// `button`, `times` times (0: always). Returns the rule's id.
int AnswerBox(std::u16string_view text, int button, unsigned times = 0);
// Boxes whose text matches stay unanswered: they end by their time-out.
int IgnoreBox(std::u16string_view text, unsigned times = 0);
// The ui.log entries of one kind ("messagebox", "wtsmessage", "broadcast"), oldest first.
std::vector<winplat::UiLogEntry> UiLogOf(std::string_view kind);
// The one ui.log entry whose text contains `text`; nullopt when there is none or more than one.
std::optional<winplat::UiLogEntry> UiLogEntryFor(std::u16string_view text);

}  // namespace testkit
