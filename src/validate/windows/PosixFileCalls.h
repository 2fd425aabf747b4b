#pragma once
// The POSIX file calls the validator's file reader makes, on the Windows C runtime. Included
// ahead of the layer's sources by the Windows build.
#include <fcntl.h>
#include <io.h>

// Binary: the text mode of the C runtime would turn "\r\n" into "\n" and stop at a Ctrl-Z, so
// the check would not see the file as it is. Not inherited, as O_CLOEXEC means on Linux.
#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#endif

// Read-ahead advice has no counterpart; the system's own read-ahead serves.
#ifndef POSIX_FADV_SEQUENTIAL
#define POSIX_FADV_SEQUENTIAL 2
inline int posix_fadvise(int, long long, long long, int) { return 0; }
#endif

// Paths are UTF-8 here and the C runtime's open() takes the ANSI code page, so the file is
// opened by its UTF-16 name; a folder fails as EISDIR (Windows says only "access denied").
int OpenUtf8(const char* path, int flags);
#define open(path, flags) OpenUtf8(path, flags)
