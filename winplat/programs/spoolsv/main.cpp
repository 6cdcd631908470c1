// spoolsv: the machine's spooler service program, started by the service control manager as "Spooler".
#include <winplat/spool_control.h>

int main() { return winplat::RunSpoolerServiceProgram(); }
