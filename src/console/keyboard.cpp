#include "console/keyboard.h"

#include <array>

#include "console/run_error.h"

namespace console {
namespace {

// The extended key codes of the PC keyboard that the program recognises.
constexpr std::array<bool, 256> recognisedExtendedCodes = [] {
  std::array<bool, 256> table{};
  auto mark = [&table](int first, int last) {
    for (int code = first; code <= last; ++code) table[static_cast<std::size_t>(code)] = true;
  };
  mark(3, 3);      // Ctrl+2
  mark(15, 15);    // Shift+Tab
  mark(16, 25);    // Alt+Q to Alt+P
  mark(30, 38);    // Alt+A to Alt+L
  mark(44, 50);    // Alt+Z to Alt+M
  mark(59, 68);    // F1 to F10
  mark(71, 73);    // Home, Up, PgUp
  mark(75, 75);    // Left
  mark(77, 77);    // Right
  mark(79, 83);    // End, Down, PgDn, Ins, Del
  mark(84, 113);   // Shift, Ctrl and Alt with F1 to F10
  mark(114, 140);  // Ctrl+PrtSc to Alt+F12
  return table;
}();

}  // namespace

bool Keyboard::recognised(KeyEvent key) {
  switch (key.kind) {
    case KeyKind::character:
      // 253 is never a character; 224 and 240 mark the grey keys of an
      // enhanced keyboard. Code 0 is no character either.
      return key.code != 0 && key.code != 253 && key.code != 224 && key.code != 240;
    case KeyKind::extended: return recognisedExtendedCodes[key.code];
    case KeyKind::breakKey:
    case KeyKind::endOfInput: return true;
  }
  return false;
}

bool Keyboard::look() {
  if (held_) return true;
  const std::optional<KeyEvent> key = keys_.takeKey();
  if (!key || !recognised(*key)) return false;
  held_ = key;
  return true;
}

std::string Keyboard::pollKey() {
  if (inputRedirected_) {
    const std::optional<std::uint8_t> byte = readStandardInput();
    if (!byte) endProgram();
    return std::string(1, static_cast<char>(*byte));
  }
  while (look()) {
    const KeyEvent key = *held_;
    held_.reset();
    switch (key.kind) {
      case KeyKind::character: return std::string(1, static_cast<char>(key.code));
      case KeyKind::extended: return std::string{'\0', static_cast<char>(key.code)};
      case KeyKind::breakKey: break;  // discarded: look again
      case KeyKind::endOfInput:
        // The keyboard has gone (its terminal hung up): as when redirected
        // input runs out, the run ends.
        endProgram();
    }
  }
  return {};
}

KeyEvent Keyboard::waitKey() {
  if (inputRedirected_) {
    const std::optional<std::uint8_t> byte = readStandardInput();
    return byte ? KeyEvent::character(*byte) : KeyEvent::endOfInput();
  }
  if (held_) {
    const KeyEvent key = *held_;
    held_.reset();
    return key;
  }
  // Only an empty queue is a wait; dropped keys just make the loop look again.
  for (;;) {
    const std::optional<KeyEvent> key = keys_.takeKey();
    if (!key) {
      idle();
    } else if (recognised(*key)) {
      return *key;
    }
  }
}

bool Keyboard::keyWaiting() { return inputRedirected_ || look(); }

std::size_t Keyboard::takeText(std::span<char> into) {
  if (inputRedirected_ || into.empty()) return 0;
  std::size_t count = 0;
  if (held_) {
    // The held key comes first, or nothing does.
    if (!held_->isText()) return 0;
    into[count++] = static_cast<char>(held_->code);
    held_.reset();
  }
  return count + keys_.takeText(into.subspan(count));
}

void Keyboard::idle() {
  console_.afterShowing([this] { keys_.awaitKey(); });
}

std::optional<std::uint8_t> Keyboard::readStandardInput() {
  // The byte may be slow to come (a pipe): a wait like any other.
  return console_.afterShowing([this] { return standardInput_.readByte(); });
}

void Keyboard::discardTypeAhead() {
  held_.reset();
  keys_.discardTypeAhead();
}

void Keyboard::waitAnyKeyPress() {
  discardTypeAhead();
  while (!keys_.takeKey()) idle();
}

}  // namespace console
