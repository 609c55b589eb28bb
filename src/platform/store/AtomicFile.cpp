/*
 * Writes small files through a same-folder temporary and reads whole files with type checks.
 * writeViaTemporary does the shared work: mkstemp, fchmod to the requested mode, a full write,
 * fsync and close. It then either renames over the target (writeFileAtomically) or hard-links into
 * place without replacing (createFileAtomically), and finally fsyncs the folder. Each failure
 * after mkstemp unlinks the temporary. readWholeFile opens without blocking, accepts only a
 * regular file, and returns either all the bytes or none.
 */
#include "platform/store/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::store {
namespace {

// Appends the current errno text, so it must run before any call that could change errno.
bool fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        // A short write is normal: the loop skips past what was written and tries again, and EINTR
        // retries with nothing written.
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    // Best effort: a folder that cannot be opened stays unsynced and the write still counts as
    // done.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

namespace {

enum class Finish { Replace, CreateOnly };

CreateResult writeViaTemporary(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                               std::string* error, Finish finish) {
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // For "dir/key.json" the pattern is "dir/.key.json.XXXXXX": a hidden name in the same folder,
    // so the rename or link stays on one filesystem.
    const std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file 0600, so the contents are never readable by others.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        fail(error, "cannot create temporary file in " + folder.string());
        return CreateResult::Failed;
    }
    // Used only while fd is open; the close failure below unlinks without closing a second time.
    const auto abandon = [&](const std::string& what) {
        fail(error, what);
        ::close(fd);
        ::unlink(name.data());
        return CreateResult::Failed;
    };
    if (::fchmod(fd, mode) != 0) return abandon("cannot set mode");
    if (!writeAll(fd, contents)) return abandon("cannot write");
    if (::fsync(fd) != 0) return abandon("cannot sync");
    if (::close(fd) != 0) {
        fail(error, "cannot close");
        ::unlink(name.data());
        return CreateResult::Failed;
    }
    if (finish == Finish::Replace) {
        if (::rename(name.data(), target.c_str()) != 0) {
            fail(error, "cannot rename over " + target.string());
            ::unlink(name.data());
            return CreateResult::Failed;
        }
    } else {
        // A hard link never replaces an existing file; the temporary name then goes.
        const int linked = ::link(name.data(), target.c_str());
        // errno is saved before unlink can overwrite it, then restored so fail() reports the
        // link's own error.
        const int linkError = errno;
        ::unlink(name.data());
        if (linked != 0) {
            errno = linkError;
            // An existing target sets no error message; the caller just sees Exists.
            if (linkError == EEXIST) return CreateResult::Exists;
            fail(error, "cannot create " + target.string());
            return CreateResult::Failed;
        }
    }
    syncFolder(folder);
    return CreateResult::Created;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                         std::string* error) {
    return writeViaTemporary(target, contents, mode, error, Finish::Replace) == CreateResult::Created;
}

CreateResult createFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                                  std::string* error) {
    return writeViaTemporary(target, contents, mode, error, Finish::CreateOnly);
}

FileContents readWholeFile(const std::filesystem::path& file, Links links) {
    FileContents result;
    // Non-blocking open: opening a FIFO must not wait for a writer.
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow);
    if (fd < 0) {
        // A refused link fails the open with ELOOP.
        if (errno == ENOENT) result.status = ReadStatus::Missing;
        else if (errno == ELOOP && links == Links::Refuse) result.status = ReadStatus::NotRegular;
        else result.status = ReadStatus::Failed;
        return result;
    }
    struct stat info {};
    // fstat on the open descriptor checks the very file opened, so swapping the name after open
    // cannot bring in a FIFO or a folder.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = ReadStatus::NotRegular;
        return result;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            // A failed read hands back no partial bytes.
            result.bytes.clear();
            result.status = ReadStatus::Failed;
            return result;
        }
        if (got == 0) break;
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    return result;
}

}  // namespace platform::store
