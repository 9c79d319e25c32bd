#include "ktsolver_api.h"

const char* ktsolver_version(void)
{
    return "0.1.0";
}
