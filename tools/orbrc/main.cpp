// orbrc: the package's resource compiler.
//   orbrc rc SCRIPT.rc -o OUT.cpp [--depfile OUT.d] [--blob OUT.bin] [-IDIR]... [-DNAME[=VALUE]]...
//   orbrc def FILE.def -o OUT.cpp
// The outputs are C++ sources compiled into the module: its resource section and accessor, or its
// export table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blob_writer.h"
#include "def_file.h"
#include "diagnostics.h"
#include "preprocessor.h"
#include "script_parser.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

struct Args {
  std::string mode, input, output, depfile, blob;
  orbrc::PreprocessOptions pp;
};

Args parse_args(int argc, char** argv) {
  Args a;
  if (argc < 2) throw orbrc::CompileError("usage: orbrc rc|def INPUT -o OUTPUT [options]");
  a.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw orbrc::CompileError("missing value after " + s);
      return argv[++i];
    };
    if (s == "-o") {
      a.output = value();
    } else if (s == "--depfile") {
      a.depfile = value();
    } else if (s == "--blob") {
      a.blob = value();
    } else if (s.rfind("-I", 0) == 0) {
      if (s.size() > 2) a.pp.include_dirs.emplace_back(s.substr(2));  // an empty -I comes from an empty list
    } else if (s.rfind("-D", 0) == 0) {
      if (s.size() > 2) a.pp.defines.push_back(s.substr(2));
    } else if (a.input.empty()) {
      a.input = s;
    } else {
      throw orbrc::CompileError("unexpected argument " + s);
    }
  }
  if (a.input.empty() || a.output.empty()) throw orbrc::CompileError("input and -o are required");
  return a;
}

// Writes only when the content changed, so dependants are not rebuilt for nothing.
void write_file(const std::string& path, const std::string& content) {
  {
    std::ifstream in(path, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in && old == content) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw orbrc::CompileError("cannot write " + path);
}

std::string escape_dep(const std::string& p) {
  std::string out;
  for (char c : p) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

void compile_script(const Args& a) {
  orbrc::Preprocessor pp(a.pp);
  auto tokens = pp.run(a.input);
  orbrc::ScriptParser parser(std::move(tokens), pp);
  auto resources = parser.parse();
  auto blob = orbrc::build_blob(resources);
  write_file(a.output, orbrc::blob_source(blob, fs::path(a.input).filename().string()));
  if (!a.blob.empty()) write_file(a.blob, std::string(blob.begin(), blob.end()));
  if (!a.depfile.empty()) {
    std::string dep = escape_dep(fs::absolute(a.output).string()) + ":";
    for (const auto& d : pp.dependencies()) dep += " \\\n  " + escape_dep(fs::absolute(d).string());
    write_file(a.depfile, dep + "\n");
  }
}

void compile_def(const Args& a) {
  auto exports = orbrc::parse_def(orbrc::read_source(a.input), a.input);
  write_file(a.output, orbrc::exports_source(exports, fs::path(a.input).filename().string()));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Args a = parse_args(argc, argv);
    if (a.mode == "rc")
      compile_script(a);
    else if (a.mode == "def")
      compile_def(a);
    else
      throw orbrc::CompileError("unknown mode " + a.mode);
    return 0;
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "orbrc: %s\n", e.what());
    return 1;
  }
}
