#include "platform/posix/installed_documents.h"

#include <limits.h>
#include <unistd.h>

namespace platform::posix {

std::optional<std::string> installedDocument(std::string_view documentsFromProgram,
                                             std::string_view name) {
  std::string folder;
  if (documentsFromProgram.empty() || documentsFromProgram.front() != '/') {
    // The kernel's link names the program's file with every symbolic link
    // resolved.
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof program)) return std::nullopt;
    folder.assign(program, static_cast<std::size_t>(length));
    folder.resize(folder.rfind('/'));
    // "../" steps up a folder, so the path shown has none.
    while (documentsFromProgram.starts_with("../")) {
      documentsFromProgram.remove_prefix(3);
      const std::size_t parent = folder.rfind('/');
      folder.resize(parent == std::string::npos ? 0 : parent);
    }
    folder += '/';
  }
  std::string path = folder + std::string(documentsFromProgram) + "/" + std::string(name);
  if (access(path.c_str(), R_OK) != 0) return std::nullopt;
  return path;
}

}  // namespace platform::posix
