#pragma once

#include <string>
#include <string_view>

// The messages of a save that cannot be read, as every face words them: the commands, the
// window and the page (whose workers read the files themselves).
namespace vexmoor::core {

// Why a file's bytes are not as many as its length said while it was read: it is being
// written.
inline constexpr std::string_view kFileChangedWhileRead = "the file changed while it was read";

// "Cannot read "NAME": REASON": name as it is shown (the commands' displayPath, the page's
// file name), reason in the system's or the browser's words.
std::string cannotReadMessage(std::string_view name, std::string_view reason);

// A zip archive that cannot be read (its row's message): "Cannot read the archive "NAME":
// REASON", and one whose central directory ends early, after the rows of the entries
// before: "Cannot read the archive "NAME" whole: FAULT" (core::ZipDirectory::fault).
std::string cannotReadArchiveMessage(std::string_view name, std::string_view reason);
std::string archiveNotWholeMessage(std::string_view name, std::string_view fault);

}  // namespace vexmoor::core
