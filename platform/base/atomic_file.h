// Files written so that a crash leaves either the old or the new content,
// never a half of it: the whole new content goes to a temporary file in the
// same folder, which is flushed to the disk and then renamed over the old.
#pragma once

#include <string>

namespace zervik {

// Appends `text` to the file at `path`, making the file and its folders
// when they do not exist. On failure the file is as it was and `error`
// says why.
bool AppendToFileAtomically(const std::string& path, const std::string& text, std::string& error);

// Replaces the file's content with `text` the same way.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace zervik
