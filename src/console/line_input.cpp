#include "console/line_input.h"

#include <optional>

#include "console/line_editor.h"
#include "console/messages.h"
#include "console/parse_number.h"
#include "console/run_error.h"

namespace console {
namespace {

// Prompts and messages are written as putChar writes, without the fit rule
// of printText: a prompt that does not fit simply wraps at column 80.
void writeChars(Console& console, std::string_view text) {
  for (char c : text) console.putChar(static_cast<std::uint8_t>(c));
}

// One number from the start of the line and nothing after it; an empty or
// blank line is 0. Blanks inside a number are skipped by the scan, so
// "12 13" is one number.
std::optional<Number> numberItem(std::string_view line, SourceLocation where) {
  const ScanResult scanned = scanNumber(line, 0, where);
  const Number value = toNumber(scanned.value, where);
  if (scanned.stop != line.size()) return std::nullopt;
  return value;
}

// A quoted text runs to the next quote (or the end of the line) and keeps
// its blanks and commas; an unquoted one runs to the first comma and loses
// its trailing blanks. Either must end the line.
std::optional<std::string> textItem(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::string();
  if (line[start] == '"') {
    const std::size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) return std::string(line.substr(start + 1));
    if (line.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(start + 1, close - start - 1));
  }
  if (line.find(',', start) != std::string_view::npos) return std::nullopt;
  std::string_view text = line.substr(start);
  text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
  return std::string(text);
}

void redoFromStart(Console& console, std::optional<std::uint16_t> interceptedError) {
  if (interceptedError) {
    console.endLine();
    writeChars(console, errorMessage(*interceptedError));
  }
  console.endLine();
  writeChars(console, *messageText(messages::redoFromStart));
  console.endLine();
}

// Asks until convert accepts a line: prompt, edited line, line end, and the
// conversion under the errorInterceptor.
template <typename Convert>
auto ask(Console& console, Keyboard& keyboard, std::string_view prompt, bool questionMark,
         SourceLocation where, Convert convert) {
  LineEditor editor(console, keyboard);
  for (;;) {
    writeChars(console, prompt);
    if (questionMark) writeChars(console, "? ");
    const std::string line = editor.editLine(where);
    console.endLine();

    decltype(convert(std::string_view(line))) item;
    std::optional<std::uint16_t> interceptedError;
    // The errorInterceptor: installed only while the answer is converted, so
    // a run-time error raised by the conversion comes back here and the
    // question is asked again, instead of ending the run.
    try {
      item = convert(std::string_view(line));
    } catch (const RunError& error) {
      interceptedError = error.id();
    }
    if (item) return *item;
    redoFromStart(console, interceptedError);
  }
}

}  // namespace

Number LineInput::inputNumber(std::string_view prompt, bool questionMark, SourceLocation where) {
  return ask(console_, keyboard_, prompt, questionMark, where,
             [where](std::string_view line) { return numberItem(line, where); });
}

std::string LineInput::inputText(std::string_view prompt, bool questionMark, SourceLocation where) {
  return ask(console_, keyboard_, prompt, questionMark, where, textItem);
}

}  // namespace console
