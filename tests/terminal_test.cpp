// The terminal adapter over a real pseudo-terminal: a child process with
// the pseudo-terminal as its controlling terminal opens it, takes it over,
// draws and waits for a key; the test types, resizes and signals as a user
// and a shell would, and checks the settings and what the terminal shows.

#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "virtual_terminal.h"

namespace {

using namespace std::chrono_literals;
using testing_terminal::VirtualTerminal;

// The screen the child draws: text in a colour of its own.
console::Screen childScreen() {
  console::Screen screen;
  for (int row = 1; row <= console::screenRows; ++row) screen.fillRow(row, {' ', 0x1F});
  const std::string text = "waiting for a key";
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.setCell(3, 5 + static_cast<int>(i), {static_cast<std::uint8_t>(text[i]), 0x1E});
  }
  screen.setBorder(1);
  screen.setOutputPosition(4, 1);
  return screen;
}

volatile bool deeper = true;

// Never returns while `deeper` holds: every call takes a frame more.
int overflowTheStack(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return deeper ? overflowTheStack(depth + 1) + frame[0] : frame[0];
}

// The child: takes the terminal over, draws, and ends with the code of the
// first key, after handing the terminal back; but "!" makes it crash by a
// stack overflow.
[[noreturn]] void runChild() {
  // Whatever terminal the tests themselves run in, or none.
  ::setenv("TERM", "xterm-256color", 1);
  const std::unique_ptr<platform::posix::Terminal> terminal =
      platform::posix::openTerminal(platform::posix::TerminalOptions{});
  terminal->takeDisplay();
  const console::Screen screen = childScreen();
  terminal->present(screen);
  for (;;) {
    if (const std::optional<console::KeyEvent> key = terminal->takeKey()) {
      if (key->code == '!') overflowTheStack(0);
      terminal->handDisplayBack(screen);
      std::_Exit(key->code);
    }
    terminal->awaitKey();
  }
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// A shell as far as job control goes: a session on the pseudo-terminal,
// the child as its foreground job, and every change of the job's state
// (stopped, continued, ended) reported to the test through a pipe, after
// the job's process id.
[[noreturn]] void runShell(const std::string& slave, int report) {
  setsid();
  const int terminal = open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
  int release[2];
  if (terminal < 0 || pipe(release) != 0) std::_Exit(120);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    char go = 0;
    if (read(release[0], &go, 1) != 1) std::_Exit(121);
    close(release[0]);
    close(release[1]);
    // The keys and the output are the terminal's, as a shell starts a job.
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    close(terminal);
    close(report);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    runChild();
  }
  setpgid(job, job);
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(terminal, job);
  if (write(release[1], "g", 1) != 1 || write(report, &job, sizeof job) != sizeof job) {
    std::_Exit(122);
  }
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED | WCONTINUED) != job) continue;
    if (write(report, &status, sizeof status) != sizeof status) std::_Exit(123);
    if (WIFEXITED(status) || WIFSIGNALED(status)) std::_Exit(0);
  }
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    setSize(25, 80);
    // Settings a user might have, not the defaults, so that giving them
    // back exactly shows.
    termios settings{};
    ASSERT_EQ(tcgetattr(master_, &settings), 0);
    settings.c_cc[VINTR] = 7;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHOE);
    settings.c_iflag |= IXANY;
    ASSERT_EQ(tcsetattr(master_, TCSANOW, &settings), 0);
    original_ = settings;

    const std::string slave = ptsname(master_);
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    shell_ = fork();
    ASSERT_GE(shell_, 0);
    if (shell_ == 0) {
      close(report[0]);
      runShell(slave, report[1]);
    }
    close(report[1]);
    report_ = report[0];
    ASSERT_TRUE(pumpUntil([this] { return reportedBytes_.size() >= sizeof child_; }));
    std::memcpy(&child_, reportedBytes_.data(), sizeof child_);
    reportedBytes_.erase(0, sizeof child_);
    ASSERT_TRUE(pumpUntil([this] { return output_.find("waiting") != std::string::npos; }))
        << "the child draws";
  }

  void TearDown() override {
    if (child_ > 0 && !ended_) kill(child_, SIGKILL);
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    if (report_ >= 0) close(report_);
    if (master_ >= 0) close(master_);
  }

  void setSize(int rows, int columns) {
    const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0,
                       0};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Reads what the child writes, and what the shell reports, until the
  // condition holds or a deadline passes; whether it held.
  bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd waits[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
      if (poll(waits, 2, 10) <= 0) continue;
      char bytes[4096];
      if ((waits[0].revents & POLLIN) != 0) {
        const ssize_t count = read(master_, bytes, sizeof bytes);
        if (count > 0) {
          output_.append(bytes, static_cast<std::size_t>(count));
          terminal_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
        }
      }
      if ((waits[1].revents & POLLIN) != 0) {
        const ssize_t count = read(report_, bytes, sizeof bytes);
        if (count > 0) reportedBytes_.append(bytes, static_cast<std::size_t>(count));
      }
    }
    return true;
  }

  // The child's next state that passes the test (ended, or stopped),
  // reading its output meanwhile, and then all it wrote.
  int nextStatus(const std::function<bool(int)>& wanted) {
    int status = -1;
    const bool came = pumpUntil([&] {
      while (reportedBytes_.size() >= sizeof status) {
        std::memcpy(&status, reportedBytes_.data(), sizeof status);
        reportedBytes_.erase(0, sizeof status);
        if (wanted(status)) return true;
      }
      return false;
    });
    EXPECT_TRUE(came) << "the child did not get there in time";
    if (came && !WIFSTOPPED(status)) ended_ = true;
    pumpUntil([] { return false; }, 50ms);
    return status;
  }
  int endStatus() {
    return nextStatus([](int status) { return WIFEXITED(status) || WIFSIGNALED(status); });
  }

  termios settings() const {
    termios now{};
    tcgetattr(master_, &now);
    return now;
  }

  void type(std::string_view keys) const {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  int master_ = -1;
  int report_ = -1;
  pid_t shell_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  termios original_{};
  std::string output_;
  std::string reportedBytes_;
  VirtualTerminal terminal_{25, 80};
};

TEST_F(TerminalTest, TakesRawSettingsAndGivesThemBackExactly) {
  const termios run = settings();
  EXPECT_EQ(run.c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(run.c_iflag & (IXON | IXANY | ICRNL), 0u);
  EXPECT_EQ(run.c_oflag & OPOST, 0u) << "output goes as written";
  EXPECT_EQ(run.c_cc[VINTR], original_.c_cc[VINTR]) << "control characters stay as they were";
  EXPECT_FALSE(terminal_.cursorVisible());

  // Ctrl+C is a key like any other.
  type("\x03");
  const int status = endStatus();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(sameSettings(settings(), original_));
  EXPECT_TRUE(terminal_.cursorVisible());
  EXPECT_EQ(terminal_.cursor().row, 4);
  EXPECT_EQ(terminal_.cursor().column, 1);
  EXPECT_EQ(terminal_.text(3).substr(4, 17), "waiting for a key") << "the screen stays";
}

class EndingSignalTest : public TerminalTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignalTest, GivesTerminalBackThenEndsAsTheSignalWould) {
  const int signal = GetParam();
  kill(child_, signal);
  const int status = endStatus();
  ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal);
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_TRUE(sameSettings(settings(), original_)) << strsignal(signal);
  EXPECT_TRUE(terminal_.cursorVisible()) << strsignal(signal);
  EXPECT_EQ(terminal_.cursor().row, 4) << strsignal(signal);
}

INSTANTIATE_TEST_SUITE_P(FromOutside, EndingSignalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT));

TEST_F(TerminalTest, CrashByStackOverflowGivesTerminalBack) {
  type("!");
  const int status = endStatus();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_TRUE(sameSettings(settings(), original_));
  EXPECT_TRUE(terminal_.cursorVisible());
  EXPECT_EQ(terminal_.cursor().row, 4);
}

TEST_F(TerminalTest, ResizeRedrawsForTheNewSize) {
  setSize(20, 60);
  terminal_.resize(20, 60);
  ASSERT_TRUE(pumpUntil([this] { return output_.find("80 columns") != std::string::npos; }))
      << "a notice on the small terminal";
  setSize(25, 80);
  terminal_.resize(25, 80);
  ASSERT_TRUE(pumpUntil([this] { return terminal_.text(3).find("waiting for a key") == 4; }))
      << terminal_.text(3);
  type("x");
  EXPECT_EQ(WEXITSTATUS(endStatus()), 'x');
}

TEST_F(TerminalTest, StopGivesTerminalBackAndContinueTakesItAndRedraws) {
  kill(child_, SIGTSTP);
  const int stopped = nextStatus([](int status) { return !WIFCONTINUED(status); });
  ASSERT_TRUE(WIFSTOPPED(stopped));
  EXPECT_EQ(WSTOPSIG(stopped), SIGTSTP);
  EXPECT_TRUE(sameSettings(settings(), original_));
  EXPECT_TRUE(terminal_.cursorVisible());

  // The shell wrote meanwhile.
  terminal_.feed("\x1b[2J\x1b[Hshell");
  kill(child_, SIGCONT);
  ASSERT_TRUE(pumpUntil([this] {
    return terminal_.text(3).find("waiting for a key") == 4 && !terminal_.cursorVisible();
  })) << "redrawn";
  EXPECT_EQ(settings().c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
  type("y");
  EXPECT_EQ(WEXITSTATUS(endStatus()), 'y');
  EXPECT_TRUE(sameSettings(settings(), original_));
}

}  // namespace
