// The C preprocessor subset resource scripts use: #include of resource.h headers (of which only the
// directives count, as with rc), object- and function-like #define, #undef, #if/#ifdef/#ifndef/#elif/
// #else/#endif with defined(), #error; #pragma is ignored (sources are UTF-8 whatever code_page says).
// The platform's own headers (windows.h, winres.h, afxres.h, commctrl.h, ...) are not read: their
// constants are built into the compiler. File names may use backslashes.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "token.h"

namespace orbrc {

struct PreprocessOptions {
  std::vector<std::filesystem::path> include_dirs;
  std::vector<std::string> defines;  // NAME or NAME=value
};

class Preprocessor {
 public:
  explicit Preprocessor(PreprocessOptions options);
  // The tokens of the script's active lines, macros expanded.
  std::vector<Token> run(const std::filesystem::path& script);
  // Every file read so far (scripts, headers, and files that resources name).
  const std::set<std::filesystem::path>& dependencies() const { return deps_; }
  // A file a resource names: next to the script, then in the include folders.
  std::filesystem::path find_file(const std::string& name, const Location& at);

 private:
  struct Macro {
    bool function_like = false;
    std::vector<std::string> params;
    std::vector<Token> body;
  };
  struct Cond {
    bool active;       // this branch is being read
    bool taken;        // some branch of this #if was taken
    bool outer;        // the enclosing region is active
    Location at;       // of the #if, for an unclosed one
  };

  void process_file(const std::filesystem::path& file, bool header, int depth);
  void directive(const std::string& line, const Location& at, bool header, int depth,
                 const std::filesystem::path& dir);
  void define(const std::vector<Token>& toks, const std::string& line, const Location& at);
  bool eval_condition(std::vector<Token> toks, const Location& at);
  void include(const std::string& name, bool angled, const Location& at, int depth, const std::filesystem::path& dir);
  std::vector<Token> expand(const std::vector<Token>& in, const std::set<std::string>& hide);
  bool active() const { return conds_.empty() || conds_.back().active; }

  PreprocessOptions options_;
  std::map<std::string, Macro> macros_;
  std::vector<Cond> conds_;
  std::vector<size_t> depth_base_;  // conds_.size() where each open file began
  std::vector<Token> out_;
  std::set<std::filesystem::path> deps_, once_;
  std::filesystem::path script_dir_;
};

}  // namespace orbrc
