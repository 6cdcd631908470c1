// Template dialogs and the machine's rules file: a rule of kind "dialog" that matches the dialog's
// caption, static texts and template may run steps in it and answer it after its delay.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "user/modal_loop.h"

namespace winplat::user {

// The dialog's static texts, in item order, joined by newlines.
std::u16string static_texts(HWND dlg);

// The matching rule's number, with its answer put in the plan; nullopt when no rule matches.
std::optional<int> answer_by_rules(HWND dlg, const ModalSubject& subject, ModalPlan& plan);

// The dialog's line in ui.log once it has ended.
void record_dialog_end(const ModalSubject& subject, INT_PTR result, const std::string& by);

// Runs a rule's steps ("click <id>", "type <id> <text>", ...) in the dialog as a person would; set by
// the scripted user's engine. Without one a rule's steps are not run.
using DialogStepRunner = void (*)(HWND dlg, const std::vector<std::u16string>& steps);
void set_dialog_step_runner(DialogStepRunner runner);

}  // namespace winplat::user
