#include "IplRegion.h"

namespace {
// Per thread, so that a worker's failure never shows up in another thread's
// check (and the reverse).
thread_local int errStatus = IPL_StsOk;
thread_local int errMode = IPL_ErrModeLeaf;
} // namespace

namespace ipl_detail {
void Fail(int status) { errStatus = status; }
} // namespace ipl_detail

int iplGetErrStatus() { return errStatus; }
void iplSetErrStatus(int status) { errStatus = status; }

int iplSetErrMode(int mode)
{
    const int old = errMode;
    errMode = mode;
    return old;
}
