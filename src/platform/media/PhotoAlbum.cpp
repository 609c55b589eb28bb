/*
 * Stores pictures as files in one folder and lists them. save picks the format from the alpha
 * channel, makes sure the folder is a private one, then tries random names with create-only writes
 * until one is free. contents lists regular files without a leading dot, and only from a folder
 * owned by us. writeImageToSavedPhotosAlbum runs save on the caller's thread and posts the outcome
 * to the main run loop.
 */
#include "platform/media/PhotoAlbum.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/core/Log.h"
#include "platform/runloop/RunLoop.h"
#include "platform/store/AppDirectories.h"
#include "platform/store/AtomicFile.h"

namespace platform::media {

namespace {

constexpr double kAlbumJpegQuality = 0.9;
constexpr int kNameAttempts = 16;

// Any alpha byte below 255 selects PNG; an empty picture counts as opaque.
bool isOpaque(const image::Image& picture) {
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        if (picture.rgba[i] != 0xFF) return false;
    return true;
}

std::string generatedName(const char* extension) {
    // Each thread seeds its own generator once, so concurrent saves never share generator state.
    thread_local std::mt19937_64 random{std::random_device{}()};
    char name[40];
    // Sixteen hex digits after "IMG_" plus the dot and a three-letter extension fit easily in the
    // 40-byte buffer.
    std::snprintf(name, sizeof name, "IMG_%016llx.%s", static_cast<unsigned long long>(random()), extension);
    return name;
}

}  // namespace

PhotoAlbum PhotoAlbum::current() { return PhotoAlbum(store::AppDirectories::current().photoAlbum()); }

std::optional<std::string> PhotoAlbum::save(const image::Image& picture, std::string* error) const {
    const bool opaque = isOpaque(picture);
    const auto bytes = opaque ? image::encodeJpeg(picture, kAlbumJpegQuality) : image::encodePng(picture);
    if (!bytes) {
        if (error) *error = "cannot encode the picture";
        return std::nullopt;
    }
    // In a shared data folder another user may have put a link or a folder of theirs here.
    if (std::string refused; !store::preparePrivateFolder(folder_, &refused)) {
        log("photo album: " + refused + "; the picture is not saved");
        if (error) *error = std::move(refused);
        return std::nullopt;
    }
    // A name that already exists only costs another random name, up to 16 tries; any other failure
    // ends the save with the error the create call set.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = generatedName(opaque ? "jpg" : "png");
        // Mode 0600 gives only the owner read and write access.
        switch (store::createFileAtomically(folder_ / name, *bytes, 0600, error)) {
            case store::CreateResult::Created: return name;
            case store::CreateResult::Exists: continue;
            case store::CreateResult::Failed: return std::nullopt;
        }
    }
    if (error) *error = "no free file name";
    return std::nullopt;
}

std::vector<std::string> PhotoAlbum::contents() const {
    std::vector<std::string> names;
    // Only a folder of ours is the album: pictures in another user's are not ours to show.
    if (!store::isOwnFolder(folder_)) return names;
    std::error_code failed;
    // Any directory error ends the listing quietly, keeping the names read so far.
    for (std::filesystem::directory_iterator it(folder_, failed), end; !failed && it != end; it.increment(failed)) {
        const std::string name = it->path().filename().string();
        // Files being written carry a leading dot until they are complete.
        if (!name.starts_with('.') && it->is_regular_file(failed)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void writeImageToSavedPhotosAlbum(const Picture& picture, std::function<void(std::optional<std::string> error)> completion) {
    std::optional<std::string> outcome;
    std::string error;
    if (!picture || !picture->isWellFormed()) outcome = "no picture";
    else if (!PhotoAlbum::current().save(*picture, &error)) outcome = error;
    // The completion is always posted, even from the main thread, so it runs later on the main
    // loop; the outcome is copied into the task.
    if (completion) RunLoop::main().post([completion = std::move(completion), outcome] { completion(outcome); });
}

}  // namespace platform::media
