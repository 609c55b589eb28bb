#pragma once
// Whole-file reads and crash-safe replacement of small private files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform::store {

// Replaces `target` with `contents`: a temporary file in the same folder is
// created with `mode`, written, fsynced and renamed over the target, so a
// reader sees either the old or the new file, never a half-written one.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                         std::string* error = nullptr);

enum class CreateResult { Created, Exists, Failed };

// Like writeFileAtomically, but never replaces: when `target` already exists
// nothing is written and the answer is Exists.
CreateResult createFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                                  std::string* error = nullptr);

// NotRegular: a FIFO, device, socket or folder, which is never read (a FIFO
// would block the reader forever); with Links::Refuse, also a symbolic link.
enum class ReadStatus { Ok, Missing, Failed, NotRegular };

// Whether a read follows a symbolic link to its target. Private files refuse
// links: one planted in their place must not lead to a file of someone else's.
enum class Links { Follow, Refuse };

struct FileContents {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
};

FileContents readWholeFile(const std::filesystem::path& file, Links links = Links::Follow);

}  // namespace platform::store
