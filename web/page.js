'use strict';
// The page around the program: the terminal emulator it draws on, the bytes
// typed into it, the audio context its tones play on, and the line shown
// once the run has ended. The program (brainteasers.js) reaches all of it
// through Module.page; see src/platform/web/page_bridge.cpp.

(function () {
  const columns = 80;
  const rows = 25;
  // Loudness of the square waves: a full-scale square is harsh.
  const toneGain = 0.15;
  // The bell: a short beep of its own, apart from the tone queue.
  const bellHz = 800;
  const bellSeconds = 0.125;

  // A colour 0xRRGGBB as CSS writes it.
  const css = (rgb) => '#' + rgb.toString(16).padStart(6, '0');

  const screen = document.getElementById('screen');
  const endedLine = document.getElementById('ended');
  const terminal = new Terminal({
    cols: columns,
    rows: rows,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    customGlyphs: true,
    drawBoldTextInBrightColors: false,
    minimumContrastRatio: 1,
  });
  terminal.open(screen);
  // Keys go to the emulator wherever the page is clicked.
  terminal.focus();
  document.addEventListener('mouseup', () => terminal.focus());

  // Scaled to the window, keeping the terminal's own aspect ratio, with a
  // margin of border colour all around. Only the cells show: the emulator's
  // scroll bar (there is nothing to scroll back to) is cut off.
  function fit() {
    const element = terminal.element;
    const cells = element.querySelector('.xterm-screen');
    element.style.transform = '';
    const width = cells.offsetWidth;
    const height = cells.offsetHeight;
    const margin = Math.min(window.innerWidth, window.innerHeight) * 0.04;
    const below = endedLine.hidden ? 0 : endedLine.offsetHeight;
    const scale = Math.max(0.1, Math.min((window.innerWidth - 2 * margin) / width,
                                         (window.innerHeight - 2 * margin - below) / height));
    element.style.transform = `scale(${scale})`;
    screen.style.width = `${width * scale}px`;
    screen.style.height = `${height * scale}px`;
  }
  window.addEventListener('resize', fit);
  fit();

  // Typed bytes, UTF-8 as a terminal sends them, until the program takes them.
  const encoder = new TextEncoder();
  let typed = new Uint8Array(0);
  let wakeTyping = null;
  let ended = false;

  let audio = null;
  let output = null;
  let toneEnd = 0;  // on the audio clock: when the last scheduled tone ends
  const oscillators = new Set();

  function audioContext() {
    if (audio === null) {
      audio = new AudioContext();
      output = audio.createGain();
      output.gain.value = toneGain;
      output.connect(audio.destination);
    }
    return audio;
  }

  // Browsers let a page start its sound only after a user gesture: the
  // first key press does it.
  function resumeAudio() {
    const context = audioContext();
    if (context.state === 'suspended') context.resume();
  }

  function square(frequencyHz, start, seconds) {
    const oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = frequencyHz;
    oscillator.connect(output);
    oscillator.onended = () => {
      oscillator.disconnect();
      oscillators.delete(oscillator);
    };
    oscillator.start(start);
    oscillator.stop(start + seconds);
    return oscillator;
  }

  terminal.onData((data) => {
    if (ended) {
      window.location.reload();
      return;
    }
    resumeAudio();
    const bytes = encoder.encode(data);
    const joined = new Uint8Array(typed.length + bytes.length);
    joined.set(typed);
    joined.set(bytes, typed.length);
    typed = joined;
    if (wakeTyping !== null) wakeTyping();
  });

  const endings = {
    0: 'The program has ended.',
    1: 'The program ended on a run-time error: its report is on the screen.',
    130: 'The run was broken off with Ctrl+C.',
  };

  const page = {
    terminal: terminal,
    // When the first frame was drawn, in ms since the navigation started.
    firstFrameAt: null,
    exitCode: null,

    write(bytes) {
      terminal.write(bytes, () => {
        if (page.firstFrameAt !== null) return;
        // Parsed now; on the screen once the emulator has rendered it.
        requestAnimationFrame(() => requestAnimationFrame(() => {
          if (page.firstFrameAt === null) page.firstFrameAt = performance.now();
        }));
      });
    },

    takeTyped(capacity) {
      const taken = typed.subarray(0, capacity);
      typed = typed.slice(taken.length);
      return taken;
    },

    awaitTyping(timeoutMilliseconds) {
      if (typed.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        let timer = null;
        wakeTyping = () => {
          wakeTyping = null;
          if (timer !== null) clearTimeout(timer);
          resolve();
        };
        if (timeoutMilliseconds >= 0) timer = setTimeout(wakeTyping, timeoutMilliseconds);
      });
    },

    // The emulator's own background takes the border colour too, so that no
    // seam between scaled rows shows another colour.
    showBorder(rgb) {
      const colour = css(rgb);
      document.body.style.background = colour;
      terminal.options.theme = { ...terminal.options.theme, background: colour };
    },

    setPalette(colours) {
      const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
      const theme = {};
      names.forEach((name, n) => {
        theme[name] = css(colours[n]);
        theme['bright' + name[0].toUpperCase() + name.slice(1)] = css(colours[8 + n]);
      });
      theme.background = theme.black;
      theme.foreground = theme.white;
      theme.cursor = theme.white;
      terminal.options.theme = theme;
    },

    // A tone starts when the program says, on performance.now()'s clock
    // (read together with the audio clock to put it there), or never before
    // the audio clock's now; one that follows the tone before starts as that
    // one ends on the audio clock, without a gap. A frequency of 0 keeps its
    // place as silence.
    scheduleTone(frequencyHz, seconds, startsAtMilliseconds, follows) {
      const context = audioContext();
      const now = context.currentTime;
      const wanted = follows && toneEnd > 0
        ? toneEnd
        : now + (startsAtMilliseconds - performance.now()) / 1000;
      const start = Math.max(now, wanted);
      toneEnd = start + seconds;
      if (frequencyHz > 0) oscillators.add(square(frequencyHz, start, seconds));
    },

    cancelTones() {
      for (const oscillator of oscillators) {
        oscillator.onended = null;
        oscillator.stop();
        oscillator.disconnect();
      }
      oscillators.clear();
      toneEnd = 0;
    },

    soundBell() {
      const context = audioContext();
      square(bellHz, context.currentTime, bellSeconds);
    },

    announceEnd(exitCode) {
      ended = true;
      page.exitCode = exitCode;
      const what = endings[exitCode] || `The program ended with code ${exitCode}.`;
      endedLine.textContent = `${what} Press any key, or reload the page, to start again.`;
      endedLine.hidden = false;
      fit();
    },
  };

  window.Module = { page: page };
  window.brainteasers = page;
})();
