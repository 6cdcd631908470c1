// orbell-machine ui-shot: a picture of every window the machine's programs show.
#pragma once
#include <filesystem>
#include <ostream>

namespace orbell_machine {

// One PNG per visible top-level window of the machine into `folder`, named by its place and caption;
// a line per window on `out`. The number of windows that did not answer.
int write_ui_shots(const std::filesystem::path& folder, std::ostream& out);

}  // namespace orbell_machine
