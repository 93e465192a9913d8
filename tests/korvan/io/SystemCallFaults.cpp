// The system calls that this folder's tests arm faults of (tests/SystemCallFaults.h), defined once for its
// executable.
#include "tests/SystemCallInterposers.h"
