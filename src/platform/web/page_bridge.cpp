// The calls into the page's script. Each function body below is JavaScript
// run in the page; Module.page is the object web/page.js sets up before the
// program starts. Waits go through ASYNCIFY: the program's stack is put
// aside while the page's event loop runs, so a wait costs no processor time.

#include "platform/web/page_bridge.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, pageWrite, (const char* bytes, int length), {
  Module.page.write(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(int, pageTakeTyped, (char* buffer, int capacity), {
  const typed = Module.page.takeTyped(capacity);
  HEAPU8.set(typed, buffer);
  return typed.length;
});

EM_ASYNC_JS(void, pageAwaitTyping, (int timeoutMilliseconds), {
  await Module.page.awaitTyping(timeoutMilliseconds);
});

EM_JS(void, pageShowBorder, (unsigned rgb), { Module.page.showBorder(rgb); });

EM_JS(void, pageSetPalette, (const unsigned* rgb), {
  Module.page.setPalette(Array.from(HEAPU32.subarray(rgb >> 2, (rgb >> 2) + 16)));
});

EM_JS(void, pageScheduleTone,
      (double frequencyHz, double seconds, double startsAtMilliseconds, int follows), {
  Module.page.scheduleTone(frequencyHz, seconds, startsAtMilliseconds, follows !== 0);
});

EM_JS(void, pageCancelTones, (), { Module.page.cancelTones(); });

EM_JS(void, pageSoundBell, (), { Module.page.soundBell(); });

EM_JS(void, pageLocalTime, (int* fields), {
  const now = new Date();
  HEAP32.set([now.getHours(), now.getMinutes(), now.getSeconds(),
              Math.floor(now.getMilliseconds() / 10)], fields >> 2);
});

EM_JS(double, pageNow, (), { return performance.now(); });

EM_JS(void, pageAnnounceEnd, (int exitCode), { Module.page.announceEnd(exitCode); });
// clang-format on

namespace platform::web {

void writeToPage(std::string_view bytes) {
  if (!bytes.empty()) pageWrite(bytes.data(), static_cast<int>(bytes.size()));
}

std::size_t takeTypedBytes(char* buffer, std::size_t capacity) {
  return static_cast<std::size_t>(pageTakeTyped(buffer, static_cast<int>(capacity)));
}

void awaitTyping(int timeoutMilliseconds) { pageAwaitTyping(timeoutMilliseconds); }

void showBorderColour(unsigned rgb) { pageShowBorder(rgb); }

void setTerminalPalette(const unsigned (&rgb)[16]) { pageSetPalette(rgb); }

void scheduleTone(double frequencyHz, double seconds, std::chrono::nanoseconds startsAt,
                  bool follows) {
  pageScheduleTone(frequencyHz, seconds,
                   std::chrono::duration<double, std::milli>(startsAt).count(), follows ? 1 : 0);
}

void cancelTones() { pageCancelTones(); }

void soundBell() { pageSoundBell(); }

console::TimeOfDay localTimeOfDay() {
  int fields[4] = {};
  pageLocalTime(fields);
  return console::TimeOfDay{fields[0], fields[1], fields[2], fields[3]};
}

std::chrono::nanoseconds monotonicTime() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double, std::milli>(pageNow()));
}

void sleepMilliseconds(unsigned milliseconds) { emscripten_sleep(milliseconds); }

void announceEnd(int exitCode) { pageAnnounceEnd(exitCode); }

}  // namespace platform::web
