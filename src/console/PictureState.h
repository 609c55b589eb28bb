#pragma once
// The state of the picture and location actions: the shown image picker and
// crop editor, the photo album, the download panel and the location service.
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/media/ImagePicker.h"

class QLBWebViewController;

namespace console {

// The image picker presented over what the window shows, if any.
std::shared_ptr<platform::media::ImagePicker> shownImagePicker();

// Adds "picker", "editor", "album", "downloadPanel" and "location" to the state.
void addPictureState(nlohmann::json& state);
// Adds a tab page's own "picker", "editor", "downloadPanel" and "location" to its
// JSON, whether or not they are on screen.
void addPagePictureState(nlohmann::json& out, const QLBWebViewController& page);

}  // namespace console
