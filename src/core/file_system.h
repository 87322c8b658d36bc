// The thin seam through which every file of the run is reached: tables,
// index files, transcript files, the imported text and rt_out.log. The POSIX
// version is the real one; tests wrap it to make a call fail or a file vanish.
//
// Errors are reported as the platform's errno in IoStatus::err; callers map
// them with dosErrorCode when they raise a RunError.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zephranol {

struct IoStatus {
  int err = 0;           // 0 on success, else the errno
  std::size_t count = 0;  // bytes transferred
  bool ok() const { return err == 0; }
};

enum class OpenMode {
  // An existing file, read and write, held exclusively: a second opener that
  // also asks for exclusivity (this program, another instance) gets EWOULDBLOCK.
  ExclusiveReadWrite,
  // An existing file, read only, held exclusively as above: a table the user
  // may read but not write (a matrix of another owner, a read-only mount).
  ExclusiveReadOnly,
  // An existing file, read only, shared with other openers.
  SharedReadOnly,
  // Create or replace: a file of that name is removed first, unless another
  // opener holds it exclusively (EWOULDBLOCK, nothing removed), and the file
  // is created anew and locked exclusively. Another name of the old file (a
  // hard link) keeps its bytes: only the new file is ever written.
  CreateOrReplace,
  // Create or append to a file (the failure log); no lock. A file that has
  // other names besides this one is not appended to but replaced.
  Append,
  // A work file only this run uses: created new (a file or link already in
  // its place is an error, EEXIST), and its name removed at once, so that
  // only the handle reaches it and nothing is left behind however the run
  // ends. No lock: nobody else can open it.
  CreateTemporary,
};

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to size bytes; a short count means the end of the file.
  virtual IoStatus readAt(std::uint64_t offset, void* data, std::size_t size) = 0;
  // Writes all size bytes or fails.
  virtual IoStatus writeAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
  virtual IoStatus append(const void* data, std::size_t size) = 0;
  virtual IoStatus fileSize(std::uint64_t& size) = 0;
  virtual IoStatus truncate(std::uint64_t size) = 0;
  virtual IoStatus sync() = 0;
  // Whether `name` still leads to this very file (same device and inode):
  // ok when it does, ENOENT when the name is gone or now leads elsewhere (the
  // file removed, or something else put in its place).
  virtual IoStatus checkName(const std::string& name) {
    (void)name;
    return {};
  }
  // Closes the file; later calls fail with EBADF.
  virtual IoStatus close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // nullptr on failure, with err set to the errno.
  virtual std::unique_ptr<FileHandle> open(const std::string& name, OpenMode mode, int& err) = 0;
  // 0 on success, else the errno.
  virtual int remove(const std::string& name) = 0;
  virtual bool exists(const std::string& name) = 0;
  // Gives the file `from` the name `to` in one step, replacing what `to`
  // named: a reader of `to` sees the old file or the new one, never a file
  // half written. Only a regular file or a link at `to` is replaced: a
  // folder, a FIFO, a device or a socket there gives EISDIR, and a file
  // another opener holds exclusively EWOULDBLOCK. 0 on success, else the
  // errno (ENOSYS where the file system cannot rename).
  virtual int rename(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
    return ENOSYS;
  }
  // When the file `name` was last written, in nanoseconds since the epoch;
  // nothing when it is missing or the file system does not keep the time.
  virtual std::optional<std::int64_t> modifiedTime(const std::string& name) {
    (void)name;
    return std::nullopt;
  }
  // The names of the entries of `folder` (empty: the working folder), in no
  // particular order; none when it cannot be read. A file system that does
  // not list its folders finds every file under its exact name only.
  virtual std::vector<std::string> folderNames(const std::string& folder) {
    (void)folder;
    return {};
  }
};

// The real file system of the working directory. Stateless.
FileSystem& posixFileSystem();

}  // namespace zephranol
