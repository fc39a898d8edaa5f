#pragma once
// The installed documents, found from the program's own file: wherever an
// install put the program (games/ or bin/ under any prefix), its documents
// lie at the same place relative to it, so what the program names is where
// they are.

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

// The full path of the document `name` in the documentation folder, given
// relative to the program's folder (or absolute); nothing when it is not
// there, as for a program run from its build tree.
std::optional<std::string> installedDocument(std::string_view documentsFromProgram,
                                             std::string_view name);

}  // namespace platform::posix
