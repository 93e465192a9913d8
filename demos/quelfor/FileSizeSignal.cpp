// The file-size limit's signal ignored, and put back as it was.
#include "demos/quelfor/FileSizeSignal.h"

FileSizeSignalIgnored::FileSizeSignalIgnored()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored()
{
    sigaction(SIGXFSZ, &saved, nullptr);
}
