#pragma once
// The photo album: a folder of picture files in the application's data folder.
// Every save writes a new file under a generated name, atomically (a reader or a
// crash never sees half a picture) and never over another file, so saves may
// run at the same time on any thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Picture.h"

namespace platform::media {

class PhotoAlbum {
public:
    explicit PhotoAlbum(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The album of the application's data folder ("PhotoAlbum" in it).
    static PhotoAlbum current();

    const std::filesystem::path& folder() const { return folder_; }
    // Opaque pictures are stored as JPEG, others as PNG. Returns the new file's
    // name, or none with `error` set. The folder is made a private folder of ours
    // first; one that cannot be (a link, another user's) is refused with a log line.
    std::optional<std::string> save(const image::Image& picture, std::string* error = nullptr) const;
    // The pictures' file names, sorted; none unless the folder is ours.
    std::vector<std::string> contents() const;

private:
    std::filesystem::path folder_;
};

// Saves the picture to the album on the calling thread, then reports the
// outcome (none, or the error) on the main thread.
void writeImageToSavedPhotosAlbum(const Picture& picture, std::function<void(std::optional<std::string> error)> completion);

}  // namespace platform::media
