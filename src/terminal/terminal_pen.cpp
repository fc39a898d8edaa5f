#include "terminal/terminal_pen.h"

#include "terminal/control_sequences.h"

namespace terminal {
namespace {

void appendParameter(std::string& parameters, const std::string& parameter) {
  if (!parameters.empty()) parameters += ';';
  parameters += parameter;
}

}  // namespace

PenChange changePen(ColourMode mode, const Pen& from, const PenNeed& need) {
  // Nothing to change, as for most cells after the first of a run: answered
  // before any sequence is composed (the same answer as at the end below).
  if (from.blink && (!need.blink || *need.blink == *from.blink) &&
      (!need.foreground || *need.foreground == from.foreground) &&
      need.background == from.background) {
    return {{}, from};
  }
  // From a reset: every needed part is set anew.
  std::string fromReset = resetParameter;
  Pen afterReset{unknownColour, need.background, need.blink.value_or(false)};
  if (need.blink.value_or(false)) appendParameter(fromReset, blinkParameter);
  // The reset itself gives the default colours.
  if (need.foreground && *need.foreground != defaultColour) {
    appendParameter(fromReset, foregroundParameters(mode, *need.foreground));
    afterReset.foreground = *need.foreground;
  }
  if (need.background != defaultColour) {
    appendParameter(fromReset, backgroundParameters(mode, need.background));
  }
  if (!from.blink) return {selectGraphicRendition(fromReset), afterReset};

  // Step by step: only the parts that differ.
  std::string changes;
  Pen after = from;
  if (need.blink && *need.blink != *from.blink) {
    appendParameter(changes, *need.blink ? blinkParameter : steadyParameter);
    after.blink = need.blink;
  }
  if (need.foreground && *need.foreground != from.foreground) {
    appendParameter(changes, foregroundParameters(mode, *need.foreground));
    after.foreground = *need.foreground;
  }
  if (need.background != from.background) {
    appendParameter(changes, backgroundParameters(mode, need.background));
    after.background = need.background;
  }
  if (changes.empty()) return {{}, from};
  if (fromReset.size() < changes.size()) return {selectGraphicRendition(fromReset), afterReset};
  return {selectGraphicRendition(changes), after};
}

}  // namespace terminal
