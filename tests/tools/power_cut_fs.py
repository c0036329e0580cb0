#!/usr/bin/python3
"""A file system that loses unsynced data on a simulated power cut.

    power_cut_fs.py BACKING MOUNTPOINT [--fsname NAME]

Mounts a FUSE layer at MOUNTPOINT over the folder BACKING (in the manner of the
LazyFS research tool), for durability tests of programs that must flush what
they write before they rely on it:

- Metadata operations reach BACKING at once: create, mknod, mkdir, rename,
  link, unlink, rmdir, symlink, chmod, chown, utimens, truncate.
- File data written stays in this process's memory until that file is
  fsync()ed or fdatasync()ed. close() and flush do not persist it; reads and
  stat see the cached data and size, as they would in a page cache.
- SIGUSR1 is the power cut: every unsynced byte is dropped, so that BACKING
  then holds exactly what a disk would hold after the cut (a file created and
  written but never synced is empty, or holds only what was synced). The layer
  answers every later request with EIO, as a dead disk would, and prints one
  line "cut FILES" (how many files lost data) on standard output once BACKING
  is final.
- An unmount without a cut writes all cached data first, as a real file
  system does; SIGTERM unmounts.
- "ready" is printed on standard output once the mount serves requests.

syncfs(2) and sync(2) do not reach a FUSE daemon: the kernel has no
FUSE_SYNCFS for /dev/fuse mounts, so they send the daemon nothing. Here only the
per-file fsync persists data, and that is the point of this layer: exFAT sticks
(exfat-fuse) and NTFS ones (ntfs-3g) are FUSE daemons too, and what such a daemon
still holds reaches the stick only when it is told per file (or at unmount). A
program that relies on syncfs() there has flushed nothing the daemon kept.

Not modelled: the order in which metadata reaches the disk (all of it is
durable at once), and the change time (st_ctime is the backing file's, which a
flush moves).

Needs Debian's python3-fusepy (module "fusepy") and root for allow_other.
Exit status 3: fusepy is missing.
"""

import argparse
import errno
import os
import signal
import stat
import sys
import threading
import time

try:
    import fusepy
except ImportError:
    print("power_cut_fs: the Python module fusepy is missing (Debian package python3-fusepy)",
          file=sys.stderr)
    sys.exit(3)

BLOCK = 64 * 1024
UTIME_NOW = (1 << 30) - 1
UTIME_OMIT = (1 << 30) - 2


class UnsyncedFile:
    """Data written to one file (one backing inode) since its last fsync."""

    def __init__(self, fd, size):
        self.fd = fd      # our own handle on the backing file, so that the data can
                          # still be written once every caller has closed it
        self.size = size  # the size that readers see
        self.blocks = {}  # block index -> bytearray(BLOCK), the newest contents


def inode_key(st):
    return (st.st_dev, st.st_ino)


class PowerCutFs(fusepy.Operations):
    use_ns = True  # times as integer nanoseconds, as the backing folder has them

    def __init__(self, backing):
        self.backing = os.path.realpath(backing)
        self.mutex = threading.Lock()
        self.unsynced = {}   # inode key -> UnsyncedFile
        self.open_count = {}  # inode key -> open handles
        self.power_is_cut = False

    # Every request runs under the lock; after the cut only closing is served.
    def __call__(self, op, *args):
        with self.mutex:
            if self.power_is_cut and op not in ("release", "releasedir", "destroy"):
                raise fusepy.FuseOSError(errno.EIO)
            return super().__call__(op, *args)

    def cut_power(self):
        with self.mutex:
            files = len(self.unsynced)
            for key in list(self.unsynced):
                self._drop(key)
            self.power_is_cut = True
        print(f"cut {files}", flush=True)

    def destroy(self, path):
        # A clean unmount writes everything, as a real file system does.
        if not self.power_is_cut:
            for key in list(self.unsynced):
                self._persist(key)

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    # ---- data ----------------------------------------------------------------

    def _drop(self, key):
        state = self.unsynced.pop(key, None)
        if state is not None:
            os.close(state.fd)

    def _state_for_write(self, fh):
        st = os.fstat(fh)
        key = inode_key(st)
        state = self.unsynced.get(key)
        if state is None:
            state = self.unsynced[key] = UnsyncedFile(os.dup(fh), st.st_size)
        return state

    def _block(self, state, index):
        block = state.blocks.get(index)
        if block is None:
            block = bytearray(BLOCK)
            on_disk = os.pread(state.fd, BLOCK, index * BLOCK)
            block[:len(on_disk)] = on_disk
            state.blocks[index] = block
        return block

    def write(self, path, data, offset, fh):
        state = self._state_for_write(fh)
        view = memoryview(data)
        done = 0
        while done < len(data):
            index, within = divmod(offset + done, BLOCK)
            count = min(BLOCK - within, len(data) - done)
            self._block(state, index)[within:within + count] = view[done:done + count]
            done += count
        state.size = max(state.size, offset + len(data))
        # A write changes the modification time at once, as on any file system.
        before = os.fstat(fh)
        os.utime(fh, ns=(before.st_atime_ns, time.time_ns()))
        return len(data)

    def read(self, path, size, offset, fh):
        state = self.unsynced.get(inode_key(os.fstat(fh)))
        if state is None:
            return os.pread(fh, size, offset)
        end = min(offset + size, state.size)
        parts = []
        position = offset
        while position < end:
            index, within = divmod(position, BLOCK)
            count = min(BLOCK - within, end - position)
            block = state.blocks.get(index)
            if block is not None:
                parts.append(bytes(block[within:within + count]))
            else:
                on_disk = os.pread(fh, count, position)
                # Past the backing file's end lies a hole that a write extended.
                parts.append(on_disk + bytes(count - len(on_disk)))
            position += count
        return b"".join(parts)

    def _persist(self, key):
        state = self.unsynced.get(key)
        if state is None:
            return
        st = os.fstat(state.fd)
        os.ftruncate(state.fd, state.size)
        for index, block in sorted(state.blocks.items()):
            length = min(BLOCK, state.size - index * BLOCK)
            if length > 0:
                os.pwrite(state.fd, bytes(block[:length]), index * BLOCK)
        # Flushing is not a change: keep the times the file had.
        os.utime(state.fd, ns=(st.st_atime_ns, st.st_mtime_ns))
        self._drop(key)

    def fsync(self, path, datasync, fh):
        self._persist(inode_key(os.fstat(fh)))

    def flush(self, path, fh):
        return 0  # close() does not persist data

    def fsyncdir(self, path, datasync, fh):
        return 0  # metadata is on the disk already

    def truncate(self, path, length, fh=None):
        if fh is None:
            os.truncate(self._real(path), length)
            st = os.lstat(self._real(path))
        else:
            os.ftruncate(fh, length)
            st = os.fstat(fh)
        state = self.unsynced.get(inode_key(st))
        if state is None:
            return
        state.size = length
        for index in [i for i in state.blocks if i * BLOCK >= length]:
            del state.blocks[index]
        index, within = divmod(length, BLOCK)
        if index in state.blocks:
            state.blocks[index][within:] = bytes(BLOCK - within)

    # ---- opening and closing --------------------------------------------------

    def _opened(self, fd):
        key = inode_key(os.fstat(fd))
        self.open_count[key] = self.open_count.get(key, 0) + 1
        return fd

    def open(self, path, flags):
        real = self._real(path)
        try:
            fd = os.open(real, os.O_RDWR | os.O_CLOEXEC)
        except OSError:
            fd = os.open(real, (flags & os.O_ACCMODE) | os.O_CLOEXEC)
        self._opened(fd)
        if flags & os.O_TRUNC:
            self.truncate(path, 0, fd)
        return fd

    def create(self, path, mode, fi=None):
        fd = os.open(self._real(path), os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, mode)
        # A new file may reuse the number of a deleted one: forget what that one left.
        self._drop(inode_key(os.fstat(fd)))
        return self._opened(fd)

    def release(self, path, fh):
        st = os.fstat(fh)
        key = inode_key(st)
        os.close(fh)
        remaining = self.open_count.get(key, 1) - 1
        if remaining > 0:
            self.open_count[key] = remaining
            return
        self.open_count.pop(key, None)
        if st.st_nlink == 0:
            self._drop(key)

    # ---- metadata: straight to the backing folder ---------------------------

    def _forget_if_gone(self, st):
        """Drops the unsynced data of a file whose last name `st` was removed."""
        key = inode_key(st)
        if stat.S_ISREG(st.st_mode) and st.st_nlink <= 1 and key not in self.open_count:
            self._drop(key)

    def getattr(self, path, fh=None):
        st = os.fstat(fh) if fh is not None else os.lstat(self._real(path))
        attrs = {key: getattr(st, key) for key in (
            "st_mode", "st_ino", "st_nlink", "st_uid", "st_gid", "st_size", "st_blocks", "st_rdev")}
        attrs.update(st_atime=st.st_atime_ns, st_mtime=st.st_mtime_ns, st_ctime=st.st_ctime_ns)
        state = self.unsynced.get(inode_key(st))
        if state is not None:
            attrs["st_size"] = state.size
            attrs["st_blocks"] = max(st.st_blocks, (state.size + 511) // 512)
        return attrs

    def access(self, path, amode):
        if not os.access(self._real(path), amode, follow_symlinks=False):
            raise fusepy.FuseOSError(errno.EACCES)

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def readlink(self, path):
        return os.readlink(self._real(path))

    def mknod(self, path, mode, dev):
        os.mknod(self._real(path), mode, dev)

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def unlink(self, path):
        real = self._real(path)
        st = os.lstat(real)
        os.unlink(real)
        self._forget_if_gone(st)

    def rename(self, old, new):
        real_old, real_new = self._real(old), self._real(new)
        replaced = None
        try:
            replaced = os.lstat(real_new)
        except FileNotFoundError:
            pass
        os.rename(real_old, real_new)
        # Renaming onto another name of the same file changes nothing.
        if replaced is not None and inode_key(replaced) != inode_key(os.lstat(real_new)):
            self._forget_if_gone(replaced)

    def link(self, target, source):
        os.link(self._real(source), self._real(target))

    def symlink(self, target, source):
        os.symlink(source, self._real(target))

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._real(path), uid, gid, follow_symlinks=False)

    def utimens(self, path, times=None):
        real = self._real(path)
        if times is None:
            os.utime(real, follow_symlinks=False)
            return
        # libfuse 2 hands UTIME_NOW and UTIME_OMIT on as nanoseconds of second 0.
        now = time.time_ns()
        current = os.lstat(real)
        atime, mtime = times
        atime = {UTIME_NOW: now, UTIME_OMIT: current.st_atime_ns}.get(atime, atime)
        mtime = {UTIME_NOW: now, UTIME_OMIT: current.st_mtime_ns}.get(mtime, mtime)
        os.utime(real, ns=(atime, mtime), follow_symlinks=False)

    def statfs(self, path):
        sv = os.statvfs(self._real(path))
        return {key: getattr(sv, key) for key in (
            "f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail",
            "f_files", "f_ffree", "f_favail", "f_flag", "f_namemax")}

    def init(self, path):
        print("ready", flush=True)


def wait_for_power_cuts(fs):
    # Only this thread takes the signals that matter here: SIGUSR1 is the cut;
    # termination signals stay with libfuse, whose loop unmounts on them.
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT, signal.SIGHUP})
    while True:
        signal.sigwait({signal.SIGUSR1})
        fs.cut_power()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("backing")
    parser.add_argument("mountpoint")
    parser.add_argument("--fsname", default="power_cut_fs")
    args = parser.parse_args()

    fs = PowerCutFs(args.backing)
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
    threading.Thread(target=wait_for_power_cuts, args=(fs,), daemon=True).start()
    fusepy.FUSE(fs, args.mountpoint, foreground=True, nothreads=True, fsname=args.fsname,
                subtype="power_cut_fs", allow_other=True, default_permissions=True, use_ino=True,
                big_writes=True)


if __name__ == "__main__":
    main()
