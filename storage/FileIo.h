// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-file reading and safe writing over plain POSIX I/O, shared by the
// lesson files and the course list. Internal to the storage library.
#include "storage/FileStamp.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace storage::fileio {

class JournalScan;

// The whole contents of a file, read in large chunks, after any save of it
// that was killed has been dealt with (see OpenRegularFile). When stamp is
// given it receives the version of the file that was read. Raises
// StorageError.
std::string ReadWholeFile(const std::string& path, FileStamp* stamp = nullptr);

// Opens a regular file for reading and returns its descriptor, which the
// caller closes; stamp, when given, receives the version opened. A folder, a
// pipe or a device raises StorageError (a pipe or /dev/zero could block or
// never end), as does any failure to open.
//
// A journal left by an in-place save that was killed (see WriteWholeFile) is
// dealt with first. It is used only when it is ours: owned by the user
// running the program, written by no one else, not a symbolic link; any other
// is left alone. It is applied only to the file it was made for (the same
// device, inode, birth time where the file system keeps one, and path), and
// only when that file is exactly what the killed write left: the new bytes up
// to some point and the old bytes after it. Then the new bytes are completed
// in place and flushed, and the journal goes. A file that is whole old or
// whole new keeps its bytes, and the journal goes. In every other case (an
// edit made after the kill, a file replaced, a file that merely has the same
// number) the file keeps its bytes too, and the old text of the journal is
// kept in a file of its own beside it, ".<name>.lexidril-before-<time>", and
// its new text in ".<name>.lexidril-interrupted-<time>" (mode 0600; in
// JournalFolder() without the leading "."), reported by TakeSetAsideJournals
// (storage/Recovery.h). A journal that a save in progress is writing (it
// holds a lock on the file) is left alone; a failure to complete or set aside
// raises StorageError and leaves the journal for the next attempt.
//
// With a scan, the journals are looked for where the scan saw them only, so
// that many files are read without a look for journals each.
int OpenRegularFile(const std::string& path, FileStamp* stamp = nullptr, JournalScan* scan = nullptr);
// The same for a reader that may write nothing (the reminder, a look from
// outside the program): no journal is applied, set aside or removed. Where
// OpenRegularFile would complete a killed save, the descriptor returned
// reads the bytes that completion would give, from memory; in every other
// case it reads the file as it stands, which is what OpenRegularFile leaves.
int OpenRegularFileUntouched(const std::string& path, FileStamp* stamp = nullptr);
// ReadWholeFile through OpenRegularFileUntouched: writes nothing.
std::string ReadWholeFileUntouched(const std::string& path);
// Reads up to size bytes; 0 at the end of the file. Raises StorageError.
std::size_t ReadSome(int fd, char* buffer, std::size_t size, const std::string& path);

// Closes a descriptor at the end of its scope.
class FileCloser {
public:
    explicit FileCloser(int fd)
        : fd_(fd)
    {
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    ~FileCloser();
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Where a ByteSource puts its bytes. They are gathered and handed on in
// chunks of kChunk bytes at kChunk-aligned places (the last one shorter), a
// piece that fills whole chunks without being copied. Made by WriteWholeFile.
class ByteSink {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    // take receives the chunks in order; size is the number of bytes that
    // are to come, and more raises std::logic_error before take sees them.
    ByteSink(std::size_t size, std::function<void(std::string_view)> take);
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;
    ~ByteSink();

    void Put(std::string_view bytes)
    {
        if (bytes.empty())
            return; // an empty view may have no data to copy from
        if (bytes.size() < static_cast<std::size_t>(end_ - at_)) {
            std::memcpy(at_, bytes.data(), bytes.size());
            at_ += bytes.size();
        } else {
            PutLong(bytes);
        }
    }
    void Put(char c)
    {
        if (end_ - at_ > 1)
            *at_++ = c;
        else
            PutLong({&c, 1});
    }
    // Hands on what is left; raises std::logic_error unless exactly size
    // bytes came.
    void Finish();

private:
    void PutLong(std::string_view bytes);
    void Take(std::string_view chunk);

    std::size_t size_;
    std::size_t taken_ = 0;
    std::function<void(std::string_view)> take_;
    std::unique_ptr<char[]> buffer_;
    char* at_;
    char* end_;
};

// The bytes of a file made while it is written, so that a large file is
// never laid out whole in memory once more.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // How many bytes Produce puts.
    virtual std::size_t Size() const = 0;
    // Puts the bytes into sink in order, in pieces of any size, the same
    // bytes at every call: a save may ask for them twice.
    virtual void Produce(ByteSink& sink) const = 0;
};

// Gives path exactly these bytes and returns the stamp of the file written,
// or raises StorageError; success is never reported for bytes that did not
// reach the disk.
//
// Normally the file is replaced: the bytes go to a new file in the same
// folder (unnamed where the file system allows it, else a hidden
// ".<name>.lexidril-tmp-XXXXXX"), which is flushed to disk and renamed over
// the target, and then the folder is flushed. Whenever the program dies, the
// file is either the old one or the new one. The new file takes over the old
// one's owner, group, permission bits and extended attributes (POSIX ACLs
// included); a new file gets 0666 less the umask (and the folder's default
// ACL).
//
// The file is rewritten in place instead, because a replacement would
// change what it is or cannot be made, when
//  - it has more than one hard link;
//  - the new file could not be given the old one's owner and group, or
//    exactly its extended attributes;
//  - the folder does not let us create a file, but the file lets us write.
// In place, the old bytes and the new ones are first kept in a journal,
// flushed to disk: beside the file as ".<name>.lexidril-journal", or where
// the folder takes no new file, in JournalFolder() as
// "<device>-<inode>.lexidril-journal". It names the file it was made for (see
// OpenRegularFile), may be written by us alone, and read by those who may
// read the file. Then the new bytes go over the old ones, the file is cut to
// their length and flushed, and the journal is removed. When the write fails
// part-way the old bytes are written back as far as they can be, and the
// failure is raised; when the program dies part-way, the next
// OpenRegularFile of the file completes the new bytes. A journal that cannot
// be written fails the save before the file is touched. A file we may write
// but not read is written in place without a journal (there are no old bytes
// to keep).
//
// Either way:
//  - an existing target must be writable: a folder, a device, a read-only
//    file fail with the system's description (e.g. "Permission denied");
//  - a symbolic link is written through to the file it names, which is
//    created when the link points nowhere;
//  - a file-size limit (ulimit -f, with SIGXFSZ ignored) fails the save
//    with EFBIG like a full disk;
//  - the hidden temporary files named as above that earlier saves of the
//    same file left behind when the program was killed are removed, and no
//    other file.
FileStamp WriteWholeFile(const std::string& path, std::string_view bytes);
// The same, for bytes made as they are written.
FileStamp WriteWholeFile(const std::string& path, const ByteSource& bytes);

// Creates path with exactly these bytes only if no directory entry of that
// name exists at the moment it is named (a symbolic link, even one that
// points nowhere, counts), and returns the stamp of the file written; nothing
// when the name was taken, and then nothing is left behind. The bytes go to a
// new file in the folder, flushed to disk, which is then linked or renamed
// there without replacing (never a look followed by a rename), and the
// folder is flushed. It gets 0666 less the umask (and the folder's default
// ACL). Killed at any moment, the name holds nothing or the whole new file.
// Other failures raise StorageError.
std::optional<FileStamp> CreateWholeFile(const std::string& path, const ByteSource& bytes);

// Where journals go that cannot lie beside their file: $XDG_STATE_HOME/lexidril
// when XDG_STATE_HOME is an absolute path, else ~/.local/state/lexidril. It is
// created (mode 0700) only when a journal needs it.
std::string JournalFolder();

// For tests: false makes the replacement use named temporary files, as on a
// file system without unnamed ones.
void UseUnnamedTemporaryFiles(bool use);

// For tests: the moments of a save at which a test may stop the saving
// process (and kill it), in the order they happen. InPlaceWritten comes once
// for every MiB written in place.
enum class SaveStep {
    TemporaryCreated, // the replacement (or the journal) exists, empty
    TemporaryWritten, // the replacement is complete and flushed, not yet named
    Replaced,         // renamed over the target
    JournalWritten,   // the journal is complete, flushed and named
    InPlaceWritten,   // one more MiB of the new bytes is in place
    InPlaceCut,       // the file is cut to the new length, not yet flushed
    InPlaceFlushed,   // the new bytes are on disk; the journal still exists
    JournalRemoved,
};
// Called at each step of every save in this process; nullptr for none.
void SetSaveStepHook(void (*hook)(SaveStep));

} // namespace storage::fileio
