// A file-size limit heard as a failed write: while a FileSizeSignalIgnored lives, writing beyond the limit
// fails with its error (a message the user reads) instead of ending the process.
#pragma once

#include <csignal>

class FileSizeSignalIgnored
{
public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction saved;
};
