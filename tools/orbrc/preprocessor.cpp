#include "preprocessor.h"

#include <algorithm>
#include <cctype>

#include "expr.h"
#include "text.h"

namespace fs = std::filesystem;

namespace orbrc {
namespace {

constexpr int kMaxIncludeDepth = 32;

// Headers of the platform that scripts include for their constants; the compiler knows those itself.
bool platform_header(const std::string& name) {
  static const std::set<std::string> kNames = {
      "WINDOWS.H", "WINRES.H", "WINRESRC.H", "WINUSER.H", "WINNT.H", "WINVER.H", "COMMCTRL.H", "DLGS.H",
      "WINBASE.H", "WINGDI.H", "PRSHT.H", "WINNLS.H", "NTVERP.H", "COMMON.VER", "SDKDDKVER.H", "TARGETVER.H"};
  std::string leaf = upper_ascii(fs::path(name).filename().string());
  return kNames.count(leaf) || leaf.rfind("AFX", 0) == 0;  // the class library's afxres.h, afxres.rc, ...
}

// Scripts written on Windows name files with backslashes.
fs::path host_path(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return fs::path(name);
}

bool header_file(const fs::path& p) {
  std::string ext = upper_ascii(p.extension().string());
  return ext == ".H" || ext == ".HPP" || ext == ".HH" || ext == ".C" || ext == ".CPP";
}

// Replaces comments by spaces (newlines kept, so line numbers hold); string literals are left alone.
std::string strip_comments(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  bool in_string = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (in_string) {
      out += c;
      if (c == '"') in_string = false;
      if (c == '\n') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
      out += c;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      if (i < s.size()) out += '\n';
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') out += '\n';
        ++i;
      }
      ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

struct Line {
  std::string text;
  int number;
};

// Logical lines: a backslash at the end joins the next line.
std::vector<Line> logical_lines(const std::string& text) {
  std::vector<Line> out;
  std::string current;
  int first = 1, number = 1;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = text.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (current.empty()) first = number;
    if (!line.empty() && line.back() == '\\') {
      line.pop_back();
      current += line;
    } else {
      out.push_back({current + line, first});
      current.clear();
    }
    ++number;
    i = j + 1;
  }
  return out;
}

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

}  // namespace

Preprocessor::Preprocessor(PreprocessOptions options) : options_(std::move(options)) {
  for (const char* name : {"RC_INVOKED", "_WIN32", "_WIN64", "WIN32"}) macros_[name].body = lex_line("1", {});
  for (const auto& d : options_.defines) {
    size_t eq = d.find('=');
    std::string name = d.substr(0, eq);
    if (name.empty()) continue;
    macros_[name].body = lex_line(eq == std::string::npos ? "1" : d.substr(eq + 1), {"<command line>", 0});
  }
}

std::vector<Token> Preprocessor::run(const fs::path& script) {
  script_dir_ = script.parent_path();
  process_file(script, false, 0);
  return std::move(out_);
}

fs::path Preprocessor::find_file(const std::string& name, const Location& at) {
  std::vector<fs::path> dirs = {script_dir_};
  dirs.insert(dirs.end(), options_.include_dirs.begin(), options_.include_dirs.end());
  fs::path p = host_path(name);
  if (p.is_absolute() && fs::exists(p)) {
    deps_.insert(p);
    return p;
  }
  for (const auto& d : dirs) {
    std::error_code ec;
    if (fs::is_regular_file(d / p, ec)) {
      deps_.insert(fs::absolute(d / p));
      return d / p;
    }
  }
  throw CompileError(at, "cannot find '" + name + "'");
}

void Preprocessor::process_file(const fs::path& file, bool header, int depth) {
  fs::path abs = fs::absolute(file);
  if (once_.count(abs)) return;
  deps_.insert(abs);
  std::string text = strip_comments(read_source(abs));
  size_t conds_at_start = conds_.size();
  depth_base_.push_back(conds_at_start);
  for (const auto& line : logical_lines(text)) {
    Location at{file.string(), line.number};
    std::string t = trim(line.text);
    if (!t.empty() && t[0] == '#') {
      directive(trim(t.substr(1)), at, header, depth, abs.parent_path());
      continue;
    }
    if (header || !active() || t.empty()) continue;
    for (auto& tok : expand(lex_line(t, at), {})) out_.push_back(std::move(tok));
  }
  if (conds_.size() > conds_at_start) throw CompileError(conds_.back().at, "#if without #endif");
  depth_base_.pop_back();
}

void Preprocessor::directive(const std::string& line, const Location& at, bool header, int depth, const fs::path& dir) {
  size_t n = 0;
  while (n < line.size() && std::isalpha(static_cast<unsigned char>(line[n]))) ++n;
  std::string name = line.substr(0, n);
  std::string rest = trim(line.substr(n));
  if (name == "ifdef" || name == "ifndef" || name == "if") {
    bool outer = active();
    bool value = false;
    if (outer) {
      auto toks = lex_line(rest, at);
      if (name == "if")
        value = eval_condition(toks, at);
      else
        value = !toks.empty() && macros_.count(toks[0].text) == (name == "ifdef" ? 1u : 0u);
    }
    conds_.push_back({outer && value, value, outer, at});
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (conds_.size() <= depth_base_.back()) throw CompileError(at, "#" + name + " without #if");
    Cond& c = conds_.back();
    if (name == "endif") {
      conds_.pop_back();
    } else if (name == "else") {
      c.active = c.outer && !c.taken;
      c.taken = true;
    } else {
      bool value = c.outer && !c.taken && eval_condition(lex_line(rest, at), at);
      c.active = value;
      c.taken = c.taken || value;
    }
    return;
  }
  if (!active()) return;
  if (name == "define") {
    define(lex_line(rest, at), rest, at);
  } else if (name == "undef") {
    macros_.erase(trim(rest));
  } else if (name == "include") {
    if (rest.size() < 2) throw CompileError(at, "bad #include");
    bool angled = rest[0] == '<';
    size_t close = rest.find(angled ? '>' : '"', 1);
    if (close == std::string::npos) throw CompileError(at, "bad #include");
    include(rest.substr(1, close - 1), angled, at, depth, dir);
  } else if (name == "error") {
    throw CompileError(at, "#error " + rest);
  } else if (name == "pragma") {
    if (trim(rest) == "once") once_.insert(fs::absolute(at.file));
  } else if (!header && name != "line") {
    throw CompileError(at, "unknown directive #" + name);
  }
}

void Preprocessor::define(const std::vector<Token>& toks, const std::string& line, const Location& at) {
  if (toks.empty() || toks[0].kind != Tok::kIdent) throw CompileError(at, "bad #define");
  Macro m;
  size_t body = 1;
  // A parameter list only when "(" follows the name directly.
  if (toks.size() > 1 && toks[1].is("(") && line.size() > toks[0].text.size() && line[toks[0].text.size()] == '(') {
    m.function_like = true;
    for (body = 2; body < toks.size() && !toks[body].is(")"); ++body)
      if (toks[body].kind == Tok::kIdent) m.params.push_back(toks[body].text);
    ++body;
  }
  m.body.assign(toks.begin() + static_cast<long>(std::min(body, toks.size())), toks.end());
  macros_[toks[0].text] = std::move(m);
}

bool Preprocessor::eval_condition(std::vector<Token> toks, const Location& at) {
  std::vector<Token> resolved;
  for (size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].kind != Tok::kIdent || toks[i].text != "defined") {
      resolved.push_back(toks[i]);
      continue;
    }
    bool paren = i + 1 < toks.size() && toks[i + 1].is("(");
    size_t name_at = i + (paren ? 2 : 1);
    if (name_at >= toks.size()) throw CompileError(at, "bad defined()");
    Token one = toks[name_at];
    one.kind = Tok::kNumber;
    one.value = macros_.count(toks[name_at].text) ? 1 : 0;
    resolved.push_back(one);
    i = name_at + (paren ? 1 : 0);
  }
  auto expanded = expand(resolved, {});
  if (expanded.empty()) throw CompileError(at, "#if without an expression");
  size_t pos = 0;
  Value v = parse_expr(expanded, pos, [](const Token&) { return std::optional<int64_t>(0); });
  return v.v != 0;
}

void Preprocessor::include(const std::string& name, bool angled, const Location& at, int depth, const fs::path& dir) {
  if (platform_header(name)) return;
  if (depth >= kMaxIncludeDepth) throw CompileError(at, "#include nested too deeply");
  std::vector<fs::path> dirs;
  if (!angled) dirs.push_back(dir);
  dirs.insert(dirs.end(), options_.include_dirs.begin(), options_.include_dirs.end());
  fs::path p = host_path(name);
  for (const auto& d : dirs) {
    std::error_code ec;
    if (fs::is_regular_file(d / p, ec)) return process_file(d / p, header_file(d / p), depth + 1);
  }
  throw CompileError(at, "cannot find include file '" + name + "'");
}

std::vector<Token> Preprocessor::expand(const std::vector<Token>& in, const std::set<std::string>& hide) {
  std::vector<Token> out;
  for (size_t i = 0; i < in.size(); ++i) {
    const Token& t = in[i];
    auto it = t.kind == Tok::kIdent && !hide.count(t.text) ? macros_.find(t.text) : macros_.end();
    if (it == macros_.end() || (it->second.function_like && !(i + 1 < in.size() && in[i + 1].is("(")))) {
      out.push_back(t);
      continue;
    }
    const Macro m = it->second;
    std::set<std::string> inner = hide;
    inner.insert(t.text);
    std::vector<Token> body = m.body;
    if (m.function_like) {
      std::vector<std::vector<Token>> args(1);
      int depth = 0;
      size_t j = i + 2;
      for (; j < in.size(); ++j) {
        if (in[j].is("(")) ++depth;
        if (in[j].is(")") && depth-- == 0) break;
        if (in[j].is(",") && depth == 0)
          args.emplace_back();
        else
          args.back().push_back(in[j]);
      }
      if (j >= in.size()) throw CompileError(t.at, "unterminated call of macro " + t.text);
      i = j;
      body.clear();
      for (const auto& b : m.body) {
        auto p = std::find(m.params.begin(), m.params.end(), b.text);
        if (b.kind == Tok::kIdent && p != m.params.end() && size_t(p - m.params.begin()) < args.size()) {
          auto arg = expand(args[size_t(p - m.params.begin())], hide);
          body.insert(body.end(), arg.begin(), arg.end());
        } else {
          body.push_back(b);
        }
      }
    }
    for (auto& b : body) b.at = t.at;
    auto expanded = expand(body, inner);
    out.insert(out.end(), expanded.begin(), expanded.end());
  }
  return out;
}

}  // namespace orbrc
