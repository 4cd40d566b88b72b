#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "HttpReply.h"

namespace orbserver {

// Where the game looks for the level list under the content folder.
inline constexpr std::string_view kLevelListPath = "GameConfig/Vantacrest/levels.txt";
inline constexpr std::uintmax_t kMaxContentFileBytes = 32u * 1024u * 1024u;

// Answers one request to the content server: GET or HEAD of a file inside `root`, as an open
// descriptor. Anything that could leave the folder (dot segments, encoded separators, control
// characters, absolute forms, symbolic links pointing out) is refused; the file is opened one
// name at a time beneath the folder, so a link changed meanwhile cannot lead out either;
// directories are not listed.
HttpReply serveContent(const std::filesystem::path& root, std::string_view method,
                       std::string_view target);

// Whether files are opened with openat2 (RESOLVE_BENEATH) where the kernel has it; false
// walks the path one name at a time and follows no link at all, as on kernels without it.
void useOpenat2(bool allowed);

// The content type sent for a file name.
std::string contentTypeFor(const std::filesystem::path& file);

// The "Version" member of the content folder's level list; 1 when the list or the member is
// missing or unusable, 0 when the list could not be opened or read (descriptors, rights, I/O);
// `note` then says why.
std::int32_t levelListVersion(const std::filesystem::path& root, std::string& note);

}  // namespace orbserver
