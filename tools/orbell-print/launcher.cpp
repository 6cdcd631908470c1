// orbell-print: runs the program of the model asked for (--model A|B, default A) with the same arguments.
// Plain system calls only, so the launcher loads no C++ runtime before the model's program starts.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  char model = 'a';
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--model") == 0 && (argv[i + 1][0] == 'B' || argv[i + 1][0] == 'b')) model = 'b';
  char program[PATH_MAX + 32] = "";
  ssize_t n = readlink("/proc/self/exe", program, PATH_MAX);
  if (n < 0) n = 0;
  program[n] = '\0';
  char* slash = std::strrchr(program, '/');
  size_t folder = slash ? static_cast<size_t>(slash - program + 1) : 0;
  (void)std::snprintf(program + folder, sizeof program - folder, "orbell-print-%c", model);
  argv[0] = program;
  execv(program, argv);
  (void)std::fprintf(stderr, "orbell-print: cannot run %s: %s\n", program, std::strerror(errno));
  return 1;
}
