'use strict';
// The page around the program: the terminal emulator it draws on, the bytes
// typed into it (from the keyboard, a paste, a phone's keyboard or the row of
// on-screen keys), the audio context its tones play on, the screen's text for
// screen readers, and the lines shown below the screen. The program
// (brainteasers.js) reaches all of it through Module.page; see
// src/platform/web/page_bridge.cpp.

(function () {
  const columns = 80;
  const rows = 25;
  // Loudness of the square waves: a full-scale square is harsh.
  const toneGain = 0.15;
  // The bell: a short beep of its own, apart from the tone queue.
  const bellHz = 800;
  const bellSeconds = 0.125;
  // Rows shorter than this are hard to read on a phone: below it the screen
  // is shown at this size, cut to the window, around the cursor's row.
  const readableRowPx = 14;
  // What the screen reader's log keeps of what was said.
  const saidLinesKept = 50;

  // The keys a phone's keyboard lacks and the program uses, as the bytes a
  // terminal sends for them: they go through the program's key decoder like
  // every typed key.
  const onScreenKeys = [
    { label: 'Esc', name: 'Esc', bytes: '\x1b' },
    { label: 'Home', name: 'Home', bytes: '\x1b[H' },
    { label: '←', name: 'Left', bytes: '\x1b[D' },
    { label: '→', name: 'Right', bytes: '\x1b[C' },
    { label: 'End', name: 'End', bytes: '\x1b[F' },
    { label: 'Ctrl ←', name: 'Ctrl+Left', bytes: '\x1b[1;5D' },
    { label: 'Ctrl →', name: 'Ctrl+Right', bytes: '\x1b[1;5C' },
    { label: 'Ctrl End', name: 'Ctrl+End', bytes: '\x1b[1;5F' },
    { label: 'Del', name: 'Del', bytes: '\x1b[3~' },
    { label: 'Ins', name: 'Ins', bytes: '\x1b[2~' },
    { label: '⌫', name: 'Backspace', bytes: '\x7f' },
    { label: 'Enter', name: 'Enter', bytes: '\r' },
    { label: 'Ctrl C', name: 'Ctrl+C', bytes: '\x03' },
    { label: '1', name: '1', bytes: '1' },
    { label: '2', name: '2', bytes: '2' },
    { label: '3', name: '3', bytes: '3' },
    { label: '4', name: '4', bytes: '4' },
    { label: 'Q', name: 'Q', bytes: 'Q' },
  ];

  // A colour 0xRRGGBB as CSS writes it.
  const css = (rgb) => '#' + rgb.toString(16).padStart(6, '0');

  const screen = document.getElementById('screen');
  const keysRow = document.getElementById('keys');
  const turnLine = document.getElementById('turn-notice');
  const soundLine = document.getElementById('sound-notice');
  const endedLine = document.getElementById('ended');
  const screenText = document.getElementById('screen-text');
  const saidLog = document.getElementById('said');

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
  adoptStyleElements(terminal.element);
  // Keys go to the emulator wherever the page is clicked or tapped (a tap
  // on the screen brings up a phone's keyboard).
  terminal.focus();
  document.addEventListener('mouseup', () => terminal.focus());
  screen.addEventListener('click', () => terminal.focus());

  // xterm.js keeps its colours and cell sizes in <style> elements, which a
  // Content-Security-Policy without 'unsafe-inline' styles refuses to apply.
  // Each is taken out of the document and its text kept in a constructed
  // style sheet, which no policy refuses: xterm.js goes on writing into the
  // element, and once it is out of the document nothing is refused again.
  function adoptStyleElements(root) {
    const sheets = new Map();  // <style> element: its sheet
    const adopt = (element) => {
      if (sheets.has(element)) return;
      const sheet = new CSSStyleSheet();
      const copy = () => sheet.replaceSync(element.textContent);
      copy();
      new MutationObserver(copy).observe(element, { childList: true, characterData: true, subtree: true });
      element.remove();
      sheets.set(element, sheet);
      document.adoptedStyleSheets = [...sheets.values()];
    };
    root.querySelectorAll('style').forEach(adopt);
    new MutationObserver(() => root.querySelectorAll('style').forEach(adopt))
      .observe(root, { childList: true, subtree: true });
  }

  // ---- Typed bytes ----

  // Typed bytes, UTF-8 as a terminal sends them, until the program takes them.
  const encoder = new TextEncoder();
  let typed = new Uint8Array(0);
  let wakeTyping = null;
  let ended = false;

  // Every key, whatever it came from, arrives here as a terminal's bytes.
  function type(data) {
    if (ended) {
      window.location.reload();
      return;
    }
    const bytes = encoder.encode(data);
    const joined = new Uint8Array(typed.length + bytes.length);
    joined.set(typed);
    joined.set(bytes, typed.length);
    typed = joined;
    typedSinceRead = true;
    if (wakeTyping !== null) wakeTyping();
    resumeAudio();
  }
  // The emulator's keys, its paste (one batch, as a terminal's) and the text
  // of a phone's keyboard, composed or not.
  terminal.onData(type);
  // After the end a tap on the screen starts the program again as a key
  // does: on a phone the screen is where a finger goes.
  screen.addEventListener('click', () => {
    if (ended) window.location.reload();
  });

  // The browser's own paste keys paste, as they do everywhere else on the
  // page, instead of typing Ctrl+V (code 22) or Shift+Ins.
  const isPasteKey = (event) =>
    ((event.key === 'v' || event.key === 'V') && (event.ctrlKey || event.metaKey) && !event.altKey) ||
    (event.key === 'Insert' && event.shiftKey && !event.ctrlKey);
  terminal.attachCustomKeyEventHandler((event) => !isPasteKey(event));

  for (const key of onScreenKeys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.tabIndex = -1;
    button.textContent = key.label;
    button.setAttribute('aria-label', key.name);
    // Pressing a key must not take the focus from the emulator: the phone's
    // keyboard would close.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => type(key.bytes));
    keysRow.appendChild(button);
  }

  // ---- Lines below the screen ----

  // Each line is a live region of its own, so that a screen reader says a
  // sentence once, when it is set, and not again when another one comes.
  // Says whether the line changed.
  function tell(line, sentence) {
    if (line.textContent === sentence) return false;
    line.textContent = sentence;
    return true;
  }
  const linesBelow = [turnLine, soundLine, endedLine];

  // ---- Layout ----

  const touchQuery = window.matchMedia('(pointer: coarse)');
  let touched = false;
  window.addEventListener('touchstart', () => {
    if (touched) return;
    touched = true;
    fit();
  }, { passive: true, capture: true });
  touchQuery.addEventListener('change', () => fit());

  let followedRow = -1;
  let screenScale = 1;
  let shownHeight = 0;   // px of the scaled screen that the window shows

  // The screen scaled to the window, keeping the terminal's own aspect
  // ratio, with a margin of border colour around it on a desktop. With touch,
  // the on-screen keys go below the screen, or beside it in landscape, where
  // the width to spare is. When even the readable size does not fit (a
  // phone's keyboard is up), the screen is cut to the window around the
  // cursor's row. Upright, the keys below get a finger's height where the
  // whole screen still fits above them. Only the cells show: the emulator's
  // scroll bar (there is nothing to scroll back to) is cut off.
  function fit() {
    const view = window.visualViewport ?? { width: window.innerWidth, height: window.innerHeight };
    const withKeys = touched || touchQuery.matches;
    const landscape = view.width > view.height;
    const keysBelow = withKeys && !landscape;
    document.body.classList.toggle('with-keys', withKeys);
    document.body.classList.toggle('keys-beside', withKeys && landscape);
    document.body.classList.toggle('tall-keys', keysBelow);
    document.body.style.height = `${view.height}px`;
    // The lines below the screen take their height from the whole window;
    // beside the screen, the keys get what is left above them.
    const below = linesBelow.reduce((sum, line) => sum + line.offsetHeight, 0);
    keysRow.style.height = withKeys && landscape ? `${view.height - below}px` : '';

    const element = terminal.element;
    const cells = element.querySelector('.xterm-screen');
    element.style.transform = '';
    const width = cells.offsetWidth;
    const height = cells.offsetHeight;
    const margin = withKeys ? 0 : Math.min(view.width, view.height) * 0.04;
    const keysWidth = withKeys && landscape ? keysRow.offsetWidth : 0;
    const availableWidth = view.width - 2 * margin - keysWidth;
    const widthScale = availableWidth / width;
    const heightLeft = () => view.height - 2 * margin - (keysBelow ? keysRow.offsetHeight : 0) - below;
    let availableHeight = heightLeft();
    if (keysBelow && availableHeight < height * widthScale) {
      document.body.classList.remove('tall-keys');
      availableHeight = heightLeft();
    }
    const readableScale = (readableRowPx * rows) / height;
    const scale = Math.max(0.1, Math.min(widthScale, Math.max(availableHeight / height, readableScale)));
    screenScale = scale;
    shownHeight = Math.min(height * scale, Math.max(availableHeight, 0));
    screen.style.width = `${width * scale}px`;
    screen.style.height = `${shownHeight}px`;
    followedRow = -1;
    follow();

    const portraitHint = keysBelow && (height * scale) / rows < readableRowPx;
    if (tell(turnLine, portraitHint ? 'Turn the device sideways for larger text.' : '')) fit();
  }

  // Keeps the cursor's row in the part of the screen the window shows.
  function follow() {
    const row = terminal.buffer.active.cursorY;
    if (row === followedRow) return;
    followedRow = row;
    const element = terminal.element;
    const fullHeight = element.querySelector('.xterm-screen').offsetHeight * screenScale;
    let offset = 0;
    if (fullHeight > shownHeight + 0.5) {
      const rowHeight = fullHeight / rows;
      offset = Math.min(Math.max((row + 0.5) * rowHeight - shownHeight / 2, 0), fullHeight - shownHeight);
    }
    element.style.transform = `translateY(${-offset}px) scale(${screenScale})`;
  }
  // Focus moves the emulator's input under the cursor; the window is placed
  // by follow() alone.
  screen.addEventListener('scroll', () => { screen.scrollTop = 0; });

  window.addEventListener('resize', fit);
  window.visualViewport?.addEventListener('resize', fit);
  fit();

  // ---- The screen's text for screen readers ----

  // The 25 rows as text, one element each, and a log that gets what the
  // program prints once: a row that is new, or what was added to one; not
  // rows that only moved up with a scroll, and not the echo of what was
  // typed on the line being edited (a screen reader says typed keys itself).
  const textRows = Array.from({ length: rows }, () => screenText.appendChild(document.createElement('div')));
  let readRows = Array(rows).fill('');
  let readCursorRow = -1;
  let typedSinceRead = false;

  function shownRows() {
    const buffer = terminal.buffer.active;
    return Array.from({ length: rows }, (_, y) => buffer.getLine(buffer.viewportY + y).translateToString(true));
  }

  // How many rows the text moved up since it was last read: the shift that
  // explains the most non-blank rows of the window (rows 1 to 24).
  function scrolledBy(before, now) {
    let best = 0;
    let bestMatches = -1;
    for (let shift = 0; shift < rows - 1; ++shift) {
      let matches = 0;
      for (let y = 0; y + shift < rows - 1; ++y) {
        if (now[y] !== '' && now[y] === before[y + shift]) ++matches;
      }
      if (matches > bestMatches) {
        best = shift;
        bestMatches = matches;
      }
    }
    return best;
  }

  function readScreenOut() {
    const now = shownRows();
    const shift = scrolledBy(readRows, now);
    const cursorRow = terminal.buffer.active.cursorY;
    const said = [];
    for (let y = 0; y < rows; ++y) {
      if (now[y] !== readRows[y]) textRows[y].textContent = now[y];
      const before = y + shift < rows ? readRows[y + shift] : '';
      if (now[y] === before) continue;
      const editedLine = typedSinceRead && y === cursorRow && readCursorRow - shift === y;
      if (editedLine) continue;
      const added = now[y].startsWith(before) ? now[y].slice(before.length) : now[y];
      if (added.trim() !== '') said.push(added.trim());
    }
    readRows = now;
    readCursorRow = cursorRow;
    typedSinceRead = false;
    for (const line of said) {
      const entry = document.createElement('p');
      entry.textContent = line;
      saidLog.appendChild(entry);
    }
    while (saidLog.childElementCount > saidLinesKept) saidLog.firstElementChild.remove();
  }

  // ---- Sound ----

  // The tones' own timeline, in seconds of the page's clock: a tone keeps
  // its place whether it can be heard or not.
  const pageSeconds = () => performance.now() / 1000;
  let toneEnd = 0;
  let audio = null;
  let output = null;
  let resuming = false;
  let soundIsOff = false;
  const oscillators = new Set();

  // Sound stays off for the rest of the run once the browser has refused it
  // (no AudioContext, or one that throws or closes); the user is told once.
  function turnSoundOff() {
    if (soundIsOff) return;
    soundIsOff = true;
    stopOscillators();
    tell(soundLine, 'Sound is off: this browser does not let the page play it.');
    fit();
  }

  function audioContext() {
    if (soundIsOff) return null;
    if (audio === null) {
      try {
        audio = new AudioContext();
        output = audio.createGain();
        output.gain.value = toneGain;
        output.connect(audio.destination);
        audio.addEventListener('statechange', () => {
          if (audio.state === 'closed') turnSoundOff();
        });
      } catch {
        turnSoundOff();
        return null;
      }
    }
    if (audio.state === 'closed') {
      turnSoundOff();
      return null;
    }
    return audio;
  }

  // Browsers let a page start its sound only after a user gesture: the
  // first key press does it.
  function resumeAudio() {
    const context = audioContext();
    if (context === null || context.state !== 'suspended' || resuming) return;
    resuming = true;
    let resumed;
    try {
      resumed = context.resume();
    } catch {
      turnSoundOff();
      return;
    }
    Promise.resolve(resumed).then(() => { resuming = false; }, () => turnSoundOff());
  }

  // A square wave from start (page seconds) for that long, if the audio
  // context can play it now or once it resumes; silence otherwise.
  function square(frequencyHz, start, seconds) {
    const context = audioContext();
    if (context === null || (context.state !== 'running' && !resuming)) return;
    try {
      const begin = context.currentTime + Math.max(start - pageSeconds(), 0);
      const oscillator = context.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = frequencyHz;
      oscillator.connect(output);
      oscillator.onended = () => {
        oscillator.disconnect();
        oscillators.delete(oscillator);
      };
      oscillators.add(oscillator);
      oscillator.start(begin);
      oscillator.stop(begin + seconds);
    } catch {
      turnSoundOff();
    }
  }

  function stopOscillators() {
    for (const oscillator of oscillators) {
      try {
        oscillator.onended = null;
        oscillator.stop();
        oscillator.disconnect();
      } catch {
        // a broken oscillator is silent already
      }
    }
    oscillators.clear();
  }

  // ---- Offline ----

  // The service worker keeps the page's files for the next visit. A page
  // opened from a file, or a browser without workers, does without.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('service-worker.js').catch(() => {});
    });
  }

  const endings = {
    0: 'The program has ended.',
    1: 'The program ended on a run-time error: its report is on the screen.',
    130: 'The run was broken off with Ctrl+C.',
  };

  let palette = [];

  const page = {
    terminal: terminal,
    // When the first frame was drawn, in ms since the navigation started.
    firstFrameAt: null,
    // Set once the end of the run is on the screen.
    exitCode: null,
    // The 16 terminal colours as '#rrggbb', in the terminal's order.
    get palette() { return palette; },

    write(bytes) {
      terminal.write(bytes, () => {
        readScreenOut();
        follow();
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
      palette = colours.map(css);
      const theme = {};
      names.forEach((name, n) => {
        theme[name] = palette[n];
        theme['bright' + name[0].toUpperCase() + name.slice(1)] = palette[8 + n];
      });
      theme.background = theme.black;
      theme.foreground = theme.white;
      theme.cursor = theme.white;
      terminal.options.theme = theme;
    },

    // A tone starts when the program says, on performance.now()'s clock,
    // but never before now; one that follows the tone before starts as that
    // one ends, without a gap. The audio clock is read only where the tone
    // is played, so that a page without sound keeps the same times. A
    // frequency of 0 keeps its place as silence.
    scheduleTone(frequencyHz, seconds, startsAtMilliseconds, follows) {
      const wanted = follows && toneEnd > 0 ? toneEnd : startsAtMilliseconds / 1000;
      const start = Math.max(pageSeconds(), wanted);
      toneEnd = start + seconds;
      if (frequencyHz > 0) square(frequencyHz, start, seconds);
    },

    cancelTones() {
      stopOscillators();
      toneEnd = 0;
    },

    soundBell() {
      square(bellHz, pageSeconds(), bellSeconds);
    },

    // The run is over: no cursor blinks on, and a line says what happened.
    announceEnd(exitCode) {
      ended = true;
      terminal.write('\x1b[?25l', () => { page.exitCode = exitCode; });
      const what = endings[exitCode] || `The program ended with code ${exitCode}.`;
      tell(endedLine, `${what} Press a key or tap the screen to start again.`);
      fit();
    },
  };

  window.Module = { page: page };
  window.brainteasers = page;
})();
