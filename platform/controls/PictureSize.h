// The bound on the size of the pictures the readers decode (bitmap, icon, JPEG and PNG files and
// the compressed bitmap stream).
#pragma once

#include "platform/runtime/Types.h"

namespace orv {

// The largest picture the readers decode: 16,777,216 pixels (4096 x 4096; 64 MB at 32 bits per
// pixel). Pictures come from files a user opens (form descriptions, BLOB fields), whose headers
// may claim any size: a reader refuses a larger one before it allocates or decodes anything.
constexpr Int64 kMaxPicturePixels = Int64(1) << 24;
// Throws EInvalidGraphic, naming the kind of picture, its size and the limit, when a picture of
// width x height pixels passes kMaxPicturePixels.
void CheckPictureSize(const char* kind, Int64 width, Int64 height);

}  // namespace orv
