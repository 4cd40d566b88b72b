#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/render/Image.h"

namespace scene {

// Built-in pictures (resource names) decoded ahead of their first use on a thread of their own,
// in the order given, so that a page shown while the game starts up finds them decoded. A name
// already asked for is not decoded twice; names that are not resources are skipped.
void prefetchPictures(const std::vector<std::string>& names);
// The same for one picture, decoded straight to fit within width x height (the size it will
// be drawn at, when that is known ahead), so it is never held at its own size.
void prefetchPictureToFit(const std::string& name, int width, int height);
// The picture prefetched for `name` is of use only at that size: of another (the guess was
// wrong), it is let go when taken, and the picture is decoded as usual.
void expectPrefetchedSize(const std::string& name, int width, int height);
// The picture prefetched for `name`, waiting for it while it is being decoded; null when it was
// never asked for (or could not be read, or was taken already). Each picture is taken once.
std::unique_ptr<Image> takePrefetched(std::string_view name);
// Whether `name` was ever asked for (taken or not).
bool prefetchAsked(std::string_view name);
// Lets go of prefetched pictures nobody took, and waits for the thread (at the end of a run).
void endPrefetch();

}  // namespace scene
