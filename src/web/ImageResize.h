#pragma once
// The shared picture resize of the picture upload.
#include "platform/image/Image.h"

// The picture drawn, stretched, into a new bitmap of width x height pixels
// (scale 1). Sizes are rounded down; a size below 1 or beyond the bitmap cap gives an empty picture.
platform::image::Image resizeImageToSize(const platform::image::Image& picture, double width, double height);
