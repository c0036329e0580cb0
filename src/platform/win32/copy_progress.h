#pragma once
// The progress routine that CopyFileExW calls while it copies one file: it
// tells the copy's listener, flushes the new file's data once the last chunk
// of it is written, and stops the copy when asked.

#include <windows.h>

#include "platform/open_folder.h"

namespace harukopier::platform::win32 {

struct CopyWatch {
    CopyListener* listener = nullptr;
    bool flush = false;
    bool flushed = false;
    DWORD flushError = 0;
};

// `data` is the CopyWatch. The file's own data is its first stream (number 1);
// other streams follow it (a download's Zone.Identifier), each with a handle
// of its own, and the sizes and the handle of the last callback may be
// theirs: the file's data is flushed at the end of the first stream, through
// that stream's handle.
DWORD CALLBACK OnCopyProgress(LARGE_INTEGER totalSize, LARGE_INTEGER transferred, LARGE_INTEGER streamSize,
                              LARGE_INTEGER streamTransferred, DWORD stream, DWORD reason, HANDLE source,
                              HANDLE target, LPVOID data);

}  // namespace harukopier::platform::win32
