// The program inside a real GNU screen session with screen's default
// settings, the harness's terminal around it. Screen does not erase with
// the background colour (no bce): a cell the program erased instead of
// writing shows the default background there, so every blank cell of the
// menu must come out red.
//
// Skipped where screen is not installed (Debian: screen, which
// scripts/install-dependencies.sh installs).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "screens.h"
#include "temporary_file.h"

namespace e2e {
namespace {

constexpr const char* screenProgram = "/usr/bin/screen";

// A directory of screen's own for its socket, removed afterwards.
class SocketDirectory {
 public:
  SocketDirectory() {
    char name[] = "/tmp/brainteasers_screen_XXXXXX";
    path_ = mkdtemp(name) == nullptr ? "" : name;
    if (!path_.empty()) chmod(path_.c_str(), 0700);
  }
  ~SocketDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  SocketDirectory(const SocketDirectory&) = delete;
  SocketDirectory& operator=(const SocketDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(GnuScreen, MenuBlanksAreRedWithoutBackgroundColourErase) {
  if (access(screenProgram, X_OK) != 0) {
    GTEST_SKIP() << "GNU screen is not installed (Debian package: screen); "
                    "scripts/install-dependencies.sh installs it";
  }
  const SocketDirectory sockets;
  ASSERT_FALSE(sockets.path().empty());
  // Only the start-up message off, which would wait for a key; bce and
  // everything else as screen comes.
  const TemporaryFile settings("startup_message off\n");
  // COLORTERM=truecolor, as from the terminal around screen, stays set.
  Options options;
  options.environment = {"SCREENDIR=" + sockets.path(), "STY"};
  Session session({screenProgram, "-c", settings.path(), BRAINTEASERS_BINARY}, options);

  EXPECT_TRUE(waitForScreen(session, menuTexts())) << describe(differences(session, menuTexts()));
  // The quit screen cannot be seen here: screen gives its own terminal back
  // as it ends.
  session.type("q");
  const std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << "screen still running";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace e2e
