#include "langmon/job_user.h"

ActAsFileUser::ActAsFileUser(LM_PORT_RECORD*) {}
ActAsFileUser::~ActAsFileUser() = default;
