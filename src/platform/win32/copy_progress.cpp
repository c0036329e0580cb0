/*
 * Answers each progress callback of a running copy in two steps: first it flushes the finished
 * data, then it tells the listener, and either step can cancel the copy. What must last from one
 * callback to the next is kept in the CopyWatch.
 */
#include "copy_progress.h"

#include <cstdint>

namespace harukopier::platform::win32 {

namespace {

bool FileDataJustWritten(LARGE_INTEGER streamSize, LARGE_INTEGER streamTransferred, DWORD stream) {
    return stream == 1 && streamSize.QuadPart > 0 && streamTransferred.QuadPart == streamSize.QuadPart;
}

}  // namespace

DWORD CALLBACK OnCopyProgress(LARGE_INTEGER /*totalSize*/, LARGE_INTEGER transferred,
                              LARGE_INTEGER streamSize, LARGE_INTEGER streamTransferred, DWORD stream,
                              DWORD /*reason*/, HANDLE /*source*/, HANDLE target, LPVOID data) {
    auto* watch = static_cast<CopyWatch*>(data);
    if (watch->flush && !watch->flushed && watch->flushError == 0 &&
        FileDataJustWritten(streamSize, streamTransferred, stream)) {
        // The target is still open for writing here: its data goes to the disk now.
        if (!::FlushFileBuffers(target)) {
            // Kept in the watch because PROGRESS_CANCEL alone does not tell a failed flush from a
            // stop the listener asked for.
            watch->flushError = ::GetLastError();
            return PROGRESS_CANCEL;
        }
        watch->flushed = true;
    }
    if (watch->listener != nullptr &&
        !watch->listener->Copied(static_cast<std::uint64_t>(transferred.QuadPart))) {
        return PROGRESS_CANCEL;
    }
    return PROGRESS_CONTINUE;
}

}  // namespace harukopier::platform::win32
