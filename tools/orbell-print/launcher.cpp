// orbell-print: runs the program of the model asked for (--model A|B, default A) with the same arguments.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  char model = 'a';
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--model") == 0 && (argv[i + 1][0] == 'B' || argv[i + 1][0] == 'b')) model = 'b';
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string program = (self.parent_path() / (std::string("orbell-print-") + model)).string();
  std::vector<char*> args(argv, argv + argc);
  args[0] = program.data();
  args.push_back(nullptr);
  execv(program.c_str(), args.data());
  std::cerr << "orbell-print: cannot run " << program << ": " << std::strerror(errno) << "\n";
  return 1;
}
