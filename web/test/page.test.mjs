// The page in a real browser: headless Chromium loads the deploy folder from
// the page's own server (under its Content-Security-Policy), keys go in
// through the page's keyboard events, or with touch through taps on the
// on-screen keys and a phone keyboard's text, and the screen is read back
// cell by cell from the terminal emulator's buffer. What the
// screen must show comes from the data the terminal's tests use
// (tests/data, copied into build-web/tests/data).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { get } from 'node:http';
import path from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import {
  launchBrowser, loadLayout, readScreen, rowText, siteDir, startServer, typeKeys, waitForScreen,
} from './browser.mjs';

let layout;
let server;
let chromium;

// Each trick pauses two seconds after every step, in real time.
const trickDeadlineMs = 30_000;

before(async () => {
  layout = await loadLayout();
  server = await startServer();
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  await server?.close();
});

// Records every oscillator the page schedules: its wave, pitch, start and
// stop times on the audio clock.
function recordTones() {
  window.recordedTones = [];
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    createOscillator() {
      const oscillator = super.createOscillator();
      const record = { type: null, frequencyHz: null, start: null, stops: [] };
      window.recordedTones.push(record);
      const start = oscillator.start.bind(oscillator);
      const stop = oscillator.stop.bind(oscillator);
      oscillator.start = (when = 0) => {
        record.type = oscillator.type;
        record.frequencyHz = oscillator.frequency.value;
        record.start = when;
        start(when);
      };
      oscillator.stop = (when = 0) => {
        record.stops.push(when);
        stop(when);
      };
      window.recordedContext = this;
      return oscillator;
    }
  };
}

// A browser without Web Audio.
const withoutAudio = () => { delete window.AudioContext; };

// Runs use(page) on a fresh page of the program, closed afterwards; the
// page must have thrown no error. Options: scripts run in the page before
// its own (after the tone recorder), the viewport, and the browser context.
async function withPage(use, { scripts = [], viewport = null, context = chromium.browser, url = server.url } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    if (viewport !== null) await page.setViewport(viewport);
    await page.evaluateOnNewDocument(recordTones);
    for (const script of scripts) await page.evaluateOnNewDocument(script);
    await page.goto(url);
    await use(page);
    assert.deepEqual(errors, [], 'errors in the page');
  } finally {
    await page.close();
  }
}

// Every cell differing from texts black on red, with every other cell a red
// blank; empty when the screen shows exactly that.
function differences(screen, texts) {
  const black = layout.vgaColours[layout.screen.foreground];
  const red = layout.vgaColours[layout.screen.background];
  const expected = Array.from({ length: 25 }, () => Array(80).fill(null));
  for (const placed of texts) {
    [...placed.text].forEach((character, i) => { expected[placed.row - 1][placed.column - 1 + i] = character; });
  }
  const found = [];
  for (let row = 1; row <= 25; ++row) {
    for (let column = 1; column <= 80; ++column) {
      const want = expected[row - 1][column - 1];
      const cell = screen.rows[row - 1][column - 1];
      const character = want ?? ' ';
      // A blank's foreground does not show.
      const foregroundRight = want === null || cell.foreground === black;
      if (cell.character !== character || cell.background !== red || !foregroundRight) {
        found.push(`row ${row} column ${column}: '${cell.character}' ${cell.foreground} on ${cell.background}, ` +
                   `expected '${character}' ${want === null ? '' : black + ' '}on ${red}`);
      }
    }
  }
  return found;
}

const showsExactly = (texts) => (screen) => differences(screen, texts).length === 0;

function framed(screen) {
  return screen.rows.map((_, i) => `  |${rowText(screen, i + 1)}|`).join('\n');
}

// The cursor stands, shown, on a row that reads the question (trailing
// blanks aside): the program waits for an answer there.
const asks = (question) => (screen) =>
  screen.cursor.visible && rowText(screen, screen.cursor.row) === question.replace(/ +$/, '');

async function waitForMenu(page, what = 'menu') {
  return waitForScreen(page, showsExactly(layout.menu), what);
}

const cssRgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

test('the menu shows cell by cell, black on red inside a red border', async () => {
  await withPage(async (page) => {
    const screen = await waitForMenu(page);
    assert.deepEqual(differences(screen, layout.menu), []);
    assert.equal(screen.border, cssRgb(layout.vgaColours[layout.screen.border]), 'the border colour around the screen');
    assert.equal(screen.cursor.visible, false, 'no cursor while the menu waits for a key');
    assert.equal(await page.$eval('#ended', (line) => line.textContent), '', 'no end line while the run goes on');
  });
});

// Plays a worked example from the menu through its closing question, each
// answer given by giveAnswer(page, keys) (the keys as typed, Enter as CR),
// and checks the rows it printed and the cursor after it; "n" and Enter
// (given the same way) go back to the menu.
async function playWorkedExample(page, trick, giveAnswer) {
  await waitForMenu(page);
  await giveAnswer(page, trick.key);
  for (const answer of trick.answers) {
    await waitForScreen(page, asks(answer.question), `'${answer.question}' in trick ${trick.key}`, trickDeadlineMs);
    await giveAnswer(page, answer.keys);
  }
  const screen = await waitForScreen(page, asks(trick.rows.at(-1)), `the closing question of trick ${trick.key}`,
                                     trickDeadlineMs);
  // The trick started at row 17 and scrolled the menu up as it went.
  const count = trick.rows.length;
  const firstRow = Math.min(17, 25 - count);
  const rows = trick.rows.map((_, i) => rowText(screen, firstRow + i));
  assert.deepEqual(rows, trick.rows, `trick ${trick.key}:\n${framed(screen)}`);
  assert.deepEqual(screen.cursor, { row: firstRow + count - 1, column: trick.rows.at(-1).length + 2, visible: true },
                   `trick ${trick.key}: the cursor after the closing question`);
  const black = layout.vgaColours[layout.screen.foreground];
  const red = layout.vgaColours[layout.screen.background];
  assert.deepEqual([screen.rows[firstRow - 1][0].foreground, screen.rows[firstRow - 1][0].background],
                   [black, red], `trick ${trick.key}: black on red`);

  await giveAnswer(page, 'n\r');
  await waitForMenu(page, `fresh menu after trick ${trick.key}`);
}

test('each worked example runs below the menu and goes back to it anew', async () => {
  // The four sessions run side by side, each in its own page.
  await Promise.all(layout.workedExamples.map(async (trick) => {
    await withPage(async (page) => playWorkedExample(page, trick, typeKeys));
  }));
});

test('a bad answer gives "Redo from start" and the question again', async () => {
  await withPage(async (page) => {
    await waitForMenu(page);
    const [question] = layout.workedExamples.find((trick) => trick.key === '3').answers;
    await typeKeys(page, '3');
    await waitForScreen(page, asks(question.question), 'the first question');
    await typeKeys(page, '12abc\r');
    const screen = await waitForScreen(page, (shown) => shown.cursor.row === 20 && asks(question.question)(shown),
                                       'the question asked again');
    assert.deepEqual([17, 18, 19, 20].map((row) => rowText(screen, row)),
                     [question.question + '12abc', '', 'Redo from start', question.question.trimEnd()],
                     framed(screen));
    assert.equal(screen.cursor.column, question.question.length + 1);
  });
});

test('editing keys reach the line editor through the key decoder, a lone Esc too', async () => {
  await withPage(async (page) => {
    await waitForMenu(page);
    const question = 'what is your AGE in years? = ';
    await typeKeys(page, '3');
    await waitForScreen(page, asks(question), 'the first question');
    const answerShows = (text, column) => (screen) =>
      rowText(screen, 17) === (question + text).trimEnd() && screen.cursor.column === column && screen.cursor.visible;
    // Home and Del arrive as escape sequences.
    await typeKeys(page, '12');
    await page.keyboard.press('Home');
    await page.keyboard.press('Delete');
    await waitForScreen(page, answerShows('2', question.length + 1), 'Home and Del applied');
    // Esc alone is known only once no more of a sequence follows.
    await page.keyboard.press('Escape');
    await waitForScreen(page, answerShows('', question.length + 1), 'the line cleared by Esc');
    await typeKeys(page, '35\r');
    await waitForScreen(page, (screen) => rowText(screen, 18) === "let's multiply that by 2: 35 x 2 = 70",
                        'the first step with the edited answer');
  });
});

test('"q" leaves the quit screen, says in words that the program ended, and a key or a tap starts it again', async () => {
  const cases = [
    { what: 'with a keyboard', viewport: null, quit: (page) => typeKeys(page, 'q'),
      startAgain: (page) => typeKeys(page, 'x') },
    { what: 'with touch', viewport: phoneLandscape, quit: (page) => page.tap(onScreenKey('Q')),
      startAgain: (page) => page.tap('#screen') },
  ];
  await Promise.all(cases.map(async (c) => {
    await withPage(async (page) => {
      await waitForMenu(page);
      await c.quit(page);
      await waitForScreen(page, showsExactly(layout.quit), `${c.what}: quit screen`);
      await page.waitForFunction(() => window.brainteasers.exitCode !== null, { timeout: 5000 });
      assert.equal(await page.$eval('#ended', (line) => line.textContent),
                   'The program has ended. Press a key or tap the screen to start again.', c.what);
      assert.deepEqual(differences(await readScreen(page), layout.quit), [], `${c.what}: the quit screen stays`);
      assert.equal((await readScreen(page)).cursor.visible, false, `${c.what}: no cursor once the run has ended`);

      await Promise.all([page.waitForNavigation({ timeout: 5000 }), c.startAgain(page)]);
      await waitForMenu(page, `${c.what}: menu of the new run`);
    }, { viewport: c.viewport });
  }));
});

test('a run-time error or a break keeps its report and the pause on the screen, then says what happened', async () => {
  const cases = [
    {
      what: 'a huge age',
      key: '3',
      question: 'what is your AGE in years? = ',
      type: async (page) => typeKeys(page, '1E37\r'),
      // The report, a blank row, the pause.
      reportOffset: 2,
      report: /^Overflow in module TEASERS  at address [0-9A-F]{4}:[0-9A-F]{4}$/,
      words: /^The program ended on a run-time error: its report is on the screen\. .*start again/,
    },
    {
      what: 'Ctrl+C while typing',
      key: '1',
      question: 'Pick a number from 1 to 9 = ',
      type: async (page) => {
        await typeKeys(page, '5');
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyC');
        await page.keyboard.up('Control');
      },
      // "*Break*" right after the typed answer, the pause on the next row.
      reportOffset: 1,
      report: /^Pick a number from 1 to 9 = 5\*Break\*$/,
      words: /^The run was broken off with Ctrl\+C\. .*start again/,
    },
  ];
  await Promise.all(cases.map(async (c) => {
    await withPage(async (page) => {
      await waitForMenu(page);
      await typeKeys(page, c.key);
      await waitForScreen(page, asks(c.question), `${c.what}: the first question`);
      await c.type(page);
      const pauseRow = (shown) =>
        shown.rows.findIndex((_, i) => rowText(shown, i + 1) === 'Hit any key to return to system') + 1;
      const screen = await waitForScreen(page, (shown) => pauseRow(shown) > 0, `${c.what}: the pause`,
                                         trickDeadlineMs);
      const row = pauseRow(screen);
      assert.match(rowText(screen, row - c.reportOffset), c.report, `${c.what}:\n${framed(screen)}`);
      if (c.reportOffset === 2) assert.equal(rowText(screen, row - 1), '', `${c.what}: the blank row`);
      // Keys typed in the first moments of the pause are dropped (they may be
      // held down from before): the test lets the pause settle first.
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(await page.$eval('#ended', (line) => line.textContent), '', `${c.what}: the pause waits for a key`);

      await typeKeys(page, 'x');
      await page.waitForFunction(() => window.brainteasers.exitCode !== null, { timeout: 5000 });
      assert.match(await page.$eval('#ended', (line) => line.textContent), c.words, c.what);
      const ended = await readScreen(page);
      assert.match(rowText(ended, row - c.reportOffset), c.report, `${c.what}: the report stays`);
      assert.equal(ended.cursor.visible, false, `${c.what}: no cursor once the run has ended`);
    });
  }));
});

test('each menu choice schedules its square wave for 9 clock ticks, after the key resumed the audio', async () => {
  await Promise.all(layout.menuTones.map(async (tone) => {
    await withPage(async (page) => {
      await waitForMenu(page);
      await typeKeys(page, tone.key);
      await page.waitForFunction(() => window.recordedTones.length > 0 && window.recordedTones[0].start !== null,
                                 { timeout: 5000 });
      const recorded = await page.evaluate(() => ({ tones: window.recordedTones, state: window.recordedContext.state }));
      assert.equal(recorded.tones.length, 1, `key ${tone.key}: one tone`);
      const [scheduled] = recorded.tones;
      assert.equal(scheduled.type, 'square', `key ${tone.key}`);
      assert.ok(Math.abs(scheduled.frequencyHz - tone.frequencyHz) <= tone.frequencyHz * 0.0005,
                `key ${tone.key}: ${scheduled.frequencyHz} Hz, expected ${tone.frequencyHz} Hz`);
      assert.equal(scheduled.stops.length, 1, `key ${tone.key}: stopped once, at its end`);
      assert.ok(Math.abs(scheduled.stops[0] - scheduled.start - layout.menuToneSeconds) < 1e-9,
                `key ${tone.key}: ${scheduled.stops[0] - scheduled.start} s, expected ${layout.menuToneSeconds} s`);
      await page.waitForFunction(() => window.recordedContext.state === 'running', { timeout: 5000 });
    });
  }));
});

// ---- Touch ----

const phoneLandscape = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const phonePortrait = { ...phoneLandscape, width: phoneLandscape.height, height: phoneLandscape.width };

// Counts the keyboard events the page sees: with touch alone there are none.
function countKeyEvents() {
  window.keyEvents = 0;
  for (const type of ['keydown', 'keypress', 'keyup']) window.addEventListener(type, () => { ++window.keyEvents; }, true);
}

const onScreenKey = (name) => `#keys button[aria-label="${name}"]`;

// A phone's keyboard: text as one insertion, or composed a character at a
// time and then committed, as Android keyboards send it.
async function phoneKeyboard(page, text, composed) {
  const session = await page.createCDPSession();
  try {
    if (composed) {
      for (let n = 1; n <= text.length; ++n) {
        await session.send('Input.imeSetComposition', { text: text.slice(0, n), selectionStart: n, selectionEnd: n });
      }
    }
    await session.send('Input.insertText', { text });
  } finally {
    await session.detach();
  }
}

// Gives keys with fingers: the menu's keys, Enter and editing keys as taps
// on the on-screen keys, text through the phone's keyboard (composed every
// other time).
function byTouch() {
  let composed = false;
  return async (page, keys) => {
    for (const part of keys.match(/\r|[^\r]+/g)) {
      if (part === '\r') await page.tap(onScreenKey('Enter'));
      else if (/^[1-4Q]$/.test(part)) await page.tap(onScreenKey(part));
      else {
        await phoneKeyboard(page, part, composed);
        composed = !composed;
      }
    }
  };
}

test('with touch alone a brain-teaser plays through on the on-screen keys and the phone keyboard', async () => {
  await withPage(async (page) => {
    await waitForMenu(page);
    assert.equal(await page.$eval('#keys', (keys) => getComputedStyle(keys).display !== 'none'), true,
                 'the on-screen keys show');
    // A tap on the screen gives the emulator the focus (and a phone its keyboard).
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')), true,
                 'the emulator\'s input focused by the tap');
    const trick = layout.workedExamples.find((example) => example.key === '3');
    await playWorkedExample(page, trick, byTouch());
    await page.tap(onScreenKey('Q'));
    await waitForScreen(page, showsExactly(layout.quit), 'quit screen');
    assert.equal(await page.evaluate(() => window.keyEvents), 0, 'keyboard events');
  }, { scripts: [countKeyEvents], viewport: phoneLandscape });
});

test('each on-screen editing key reaches the line editor as its terminal sequence', async () => {
  await withPage(async (page) => {
    await waitForMenu(page);
    await page.tap('#screen');
    const question = ageQuestion;
    await page.tap(onScreenKey('3'));
    await waitForScreen(page, asks(question), 'the first question');
    // Each step: what is given, then the line and the cursor's place in it.
    const steps = [
      { give: '12 34', line: '12 34', index: 5 },
      { give: 'Ctrl+Left', line: '12 34', index: 3 },
      { give: 'Ctrl+End', line: '12 ', index: 3 },
      { give: 'Backspace', line: '12', index: 2 },
      { give: 'Left', line: '12', index: 1 },
      { give: 'Ins', line: '12', index: 1 },
      { give: 'x', line: '1x2', index: 2 },
      { give: 'Ctrl+Right', line: '1x2', index: 3 },
      { give: 'Home', line: '1x2', index: 0 },
      { give: 'Del', line: 'x2', index: 0 },
      { give: 'Right', line: 'x2', index: 1 },
      { give: 'End', line: 'x2', index: 2 },
      { give: 'Esc', line: '', index: 0 },
    ];
    for (const step of steps) {
      if (await page.$(onScreenKey(step.give))) await page.tap(onScreenKey(step.give));
      else await phoneKeyboard(page, step.give, false);
      await waitForScreen(page, (screen) => rowText(screen, 17) === (question + step.line).trimEnd() &&
                          screen.cursor.column === question.length + 1 + step.index,
                          `'${step.line}' with the cursor at ${step.index} after ${step.give}`);
    }
    await page.tap(onScreenKey('Ctrl+C'));
    await waitForScreen(page, (screen) => rowText(screen, 17) === question + '*Break*', 'the break after Ctrl+C');
  }, { viewport: phoneLandscape });
});

test('Enter on a phone\'s keyboard while a word is still composed keeps the word before the Enter', async () => {
  await withPage(async (page) => {
    await waitForMenu(page);
    await page.tap('#screen');
    await page.tap(onScreenKey('3'));
    await waitForScreen(page, asks(ageQuestion), 'the first question');
    const session = await page.createCDPSession();
    await session.send('Input.imeSetComposition', { text: '35', selectionStart: 2, selectionEnd: 2 });
    await page.keyboard.press('Enter');
    await session.detach();
    await waitForScreen(page, (screen) => rowText(screen, 17) === ageQuestion + '35' &&
                        rowText(screen, 18) === "let's multiply that by 2: 35 x 2 = 70", 'the answer 35 taken');
  }, { viewport: phoneLandscape });
});

// What each notice below the screen says.
const sentencesBelow = {
  '#turn-notice': 'Turn the device sideways for larger text.',
  '#sound-notice': 'Sound is off: this browser does not let the page play it.',
};

test('upright on a phone the page says that turning it gives larger text', async () => {
  const cases = [
    { what: 'portrait', viewport: phonePortrait,
      notice: sentencesBelow['#turn-notice'] },
    { what: 'landscape', viewport: phoneLandscape, notice: null },
  ];
  for (const c of cases) {
    await withPage(async (page) => {
      await waitForMenu(page);
      const notice = await page.$eval('#turn-notice', (line) => line.textContent || null);
      assert.equal(notice, c.notice, c.what);
    }, { viewport: c.viewport });
  }
});

// The boxes the page shows with touch, in CSS pixels: the screen, each
// on-screen key and the lines below, as far as they are shown; and whether
// the screen shows whole.
const shownBoxes = (page) => page.evaluate(() => {
  const box = (what, element) => {
    const { left, top, right, bottom } = element.getBoundingClientRect();
    return { what, left, top, right, bottom };
  };
  const screen = document.getElementById('screen');
  const cells = document.querySelector('.xterm-screen');
  return [
    { ...box('the screen', screen), whole: screen.getBoundingClientRect().height >= cells.getBoundingClientRect().height - 0.5 },
    ...[...document.querySelectorAll('#keys button')].map((button) => box(`key ${button.getAttribute('aria-label')}`, button)),
    ...[...document.querySelectorAll('.line')].filter((line) => line.textContent !== '')
      .map((line) => ({ ...box(`#${line.id}`, line), text: line.textContent })),
  ];
});

// Upright, the whole screen shows in each of these windows; where it fits
// above them, the keys are at least as tall as a fingertip, and on the
// small phone only the shorter keys leave the screen its room.
test('with touch the screen, the keys and the lines below stay inside the window, apart, to the end', async () => {
  const fingertipPx = 44;
  const viewports = [
    { what: 'portrait', viewport: phonePortrait, lines: ['#turn-notice', '#ended'], keyPx: fingertipPx, upright: true },
    { what: 'portrait without sound', viewport: phonePortrait, lines: ['#turn-notice', '#sound-notice', '#ended'],
      keyPx: fingertipPx, upright: true, scripts: [withoutAudio] },
    { what: 'portrait, the system keyboard up', viewport: { ...phonePortrait, height: 506 },
      lines: ['#turn-notice', '#ended'], keyPx: fingertipPx, upright: true },
    { what: 'a small phone upright, the system keyboard up', viewport: { ...phonePortrait, width: 320, height: 360 },
      lines: ['#turn-notice', '#ended'], keyPx: null, upright: true },
    { what: 'landscape', viewport: phoneLandscape, lines: ['#ended'], keyPx: null },
    { what: 'landscape without sound', viewport: phoneLandscape, lines: ['#sound-notice', '#ended'], keyPx: null,
      scripts: [withoutAudio] },
  ];
  for (const c of viewports) {
    await withPage(async (page) => {
      await waitForMenu(page);
      await page.tap(onScreenKey('Q'));
      await waitForScreen(page, showsExactly(layout.quit), 'quit screen');
      await page.waitForFunction(() => document.getElementById('ended').textContent !== '', { timeout: 5000 });
      const boxes = await shownBoxes(page);
      const lines = boxes.filter((b) => b.what.startsWith('#'));
      assert.deepEqual(lines.map((b) => b.what), c.lines, `${c.what}: the lines shown`);
      // Each line holds its own sentence alone: a screen reader says only
      // the line that changed.
      for (const line of lines.filter((b) => b.what !== '#ended')) {
        assert.equal(line.text, sentencesBelow[line.what], `${c.what}: ${line.what}`);
      }
      const { width, height } = c.viewport;
      // Borders of neighbouring keys may meet; a pixel's rounding is no overlap.
      const slack = 0.5;
      for (const b of boxes) {
        assert.ok(b.left >= -slack && b.top >= -slack && b.right <= width + slack && b.bottom <= height + slack,
                  `${c.what}: ${b.what} at ${JSON.stringify(b)} inside ${width} x ${height}`);
      }
      for (const [i, a] of boxes.entries()) {
        for (const b of boxes.slice(i + 1)) {
          const apart = a.right <= b.left + slack || b.right <= a.left + slack ||
                        a.bottom <= b.top + slack || b.bottom <= a.top + slack;
          assert.ok(apart, `${c.what}: ${a.what} and ${b.what} overlap`);
        }
      }
      if (c.upright) assert.ok(boxes[0].whole, `${c.what}: the whole screen shows`);
      const keyHeights = boxes.filter((b) => b.what.startsWith('key ')).map((b) => b.bottom - b.top);
      if (c.keyPx !== null) {
        assert.ok(Math.min(...keyHeights) >= c.keyPx - slack, `${c.what}: keys ${Math.min(...keyHeights)} px high`);
      }
    }, { viewport: c.viewport, scripts: c.scripts ?? [] });
  }
});

// ---- Screen readers ----

// The text of each non-blank row, as placed texts give it.
function rowTexts(texts) {
  const rows = Array.from({ length: 25 }, () => Array(80).fill(' '));
  for (const placed of texts) {
    [...placed.text].forEach((character, i) => { rows[placed.row - 1][placed.column - 1 + i] = character; });
  }
  return rows.map((row) => row.join('').trimEnd()).filter((row) => row !== '');
}

const saidLines = (page) => page.$$eval('#said p', (lines) => lines.map((line) => line.textContent));

test('the screen\'s text is in the accessibility tree, and what a trick prints is said once', async () => {
  await withPage(async (page) => {
    await waitForMenu(page);
    const session = await page.createCDPSession();
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const squeeze = (text) => text.replace(/\s+/g, ' ').trim();
    const names = new Set(nodes.map((node) => squeeze(String(node.name?.value ?? ''))));
    for (const line of rowTexts(layout.menu)) assert.ok(names.has(squeeze(line)), `'${line}' in the accessibility tree`);
    assert.ok(nodes.some((node) => node.role?.value === 'log'), 'a live region of role log');
    const blanks = nodes.filter((node) => !node.ignored && node.role?.value === 'StaticText' &&
                                String(node.name?.value ?? '').trim() === '');
    assert.deepEqual(blanks.map((node) => node.name?.value), [], 'no blank text for a screen reader to read out');
    await session.detach();

    // The menu was said as it was drawn; then the trick's rows, each once,
    // without the echo of the answers typed (a screen reader says typed
    // keys itself) and without the menu again while it scrolls away.
    const menuSaid = await saidLines(page);
    assert.deepEqual(menuSaid.map(squeeze), rowTexts(layout.menu).map(squeeze), 'the menu said');
    const trick = layout.workedExamples.find((example) => example.key === '3');
    await playWorkedExample(page, trick, typeKeys);
    const said = (await saidLines(page)).slice(menuSaid.length);
    const asked = (row) => trick.answers.find((answer) => row.startsWith(answer.question));
    const expected = trick.rows.filter((row) => row.trim() !== '')
      .map((row) => (asked(row) ? asked(row).question : row).trim());
    assert.deepEqual(said.slice(0, expected.length), expected, 'the trick said');
    assert.deepEqual(said.slice(expected.length).map(squeeze), rowTexts(layout.menu).map(squeeze), 'the new menu said');
  });
});

// How a screen reader finds the element: its role, whether the tree leaves
// it out, how it is announced, and its height on the page.
async function accessibleNode(page, selector) {
  const session = await page.createCDPSession();
  try {
    const { root } = await session.send('DOM.getDocument');
    const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { nodes: [node] } = await session.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
    const live = node.properties?.find((property) => property.name === 'live')?.value.value ?? null;
    const height = await page.$eval(selector, (element) => element.getBoundingClientRect().height);
    return { role: node.role?.value, ignored: node.ignored, live, height };
  } finally {
    await session.detach();
  }
}

test('the end line and the notices are live regions from the start, without room or text until said', async () => {
  await withPage(async (page) => {
    await waitForMenu(page);
    for (const line of ['#turn-notice', '#sound-notice', '#ended']) {
      const node = await accessibleNode(page, line);
      assert.deepEqual({ ...node, text: await page.$eval(line, (element) => element.textContent) },
                       { role: 'status', ignored: false, live: 'polite', height: 0, text: '' }, `${line} before`);
    }
    await typeKeys(page, 'q');
    await page.waitForFunction(() => window.brainteasers.exitCode !== null, { timeout: 5000 });
    for (const line of ['#sound-notice', '#ended']) {
      const node = await accessibleNode(page, line);
      assert.deepEqual([node.role, node.ignored, node.live], ['status', false, 'polite'], `${line} once said`);
      assert.ok(node.height > 0, `${line}: shown once said`);
    }
  }, { scripts: [withoutAudio] });
});

// ---- Paste ----

const ageQuestion = 'what is your AGE in years? = ';

async function reachAgeQuestion(page) {
  await waitForMenu(page);
  await typeKeys(page, '3');
  await waitForScreen(page, asks(ageQuestion), 'the first question');
}

// The line typed at the age question, over as many rows as it takes.
const ageLine = (screen) => [17, 18, 19, 20].map((row) => rowText(screen, row)).join('').slice(ageQuestion.length);

test('a paste goes into the answer as one batch, kept to the line\'s 255 characters', async () => {
  const letters = Array.from({ length: 300 }, (_, i) => String.fromCharCode(97 + i % 26)).join('');
  const cases = [
    { what: 'six digits', text: '123456', line: '123456', bells: (count) => count === 0 },
    { what: '300 characters', text: letters, line: letters.slice(0, 255), bells: (count) => count >= 1 },
  ];
  await Promise.all(cases.map(async (c) => {
    await withPage(async (page) => {
      await reachAgeQuestion(page);
      await page.$eval('.xterm-helper-textarea', (textarea, text) => {
        const data = new DataTransfer();
        data.setData('text/plain', text);
        textarea.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      }, c.text);
      // Home after it: once the cursor is back at the start, the whole paste
      // has been taken.
      await page.keyboard.press('Home');
      const screen = await waitForScreen(page, (shown) => shown.cursor.row === 17 &&
                                         shown.cursor.column === ageQuestion.length + 1 && ageLine(shown) !== '',
                                         `${c.what}: the paste taken`);
      assert.equal(ageLine(screen), c.line, c.what);
      const bells = await page.evaluate(() => window.recordedTones.filter((tone) => tone.frequencyHz === 800).length);
      assert.ok(c.bells(bells), `${c.what}: ${bells} bells`);
    });
  }));
});

test('Ctrl+V pastes as the browser does instead of typing code 22', async () => {
  await withPage(async (page) => {
    await reachAgeQuestion(page);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyV');
    await page.keyboard.up('Control');
    await typeKeys(page, '7');
    const screen = await waitForScreen(page, (shown) => ageLine(shown) !== '', 'the 7 typed after Ctrl+V');
    assert.equal(ageLine(screen), '7');
  });
});

// ---- Sound ----

test('without working audio a whole brain-teaser plays, every key arrives, and the page says sound is off', async () => {
  const cases = [
    { what: 'no AudioContext', script: withoutAudio },
    {
      what: 'an oscillator that throws',
      script: () => {
        const Base = window.AudioContext;
        window.AudioContext = class extends Base {
          createOscillator() { throw new DOMException('no oscillator here', 'NotSupportedError'); }
        };
      },
    },
    {
      what: 'a context that closes',
      script: () => {
        const Base = window.AudioContext;
        window.AudioContext = class extends Base {
          constructor() {
            super();
            this.close();
          }
        };
      },
    },
  ];
  const trick = layout.workedExamples.find((example) => example.key === '1');
  await Promise.all(cases.map(async (c) => {
    await withPage(async (page) => {
      await playWorkedExample(page, trick, typeKeys);
      await typeKeys(page, 'q');
      await waitForScreen(page, showsExactly(layout.quit), `${c.what}: the quit screen`);
      await page.waitForFunction(() => window.brainteasers.exitCode !== null, { timeout: 5000 });
      assert.equal(await page.$eval('#sound-notice', (line) => line.textContent), sentencesBelow['#sound-notice'],
                   c.what);
    }, { scripts: [c.script] });
  }));
});

// ---- Offline ----

test('after one visit the page loads and plays with the network gone', async () => {
  const context = await chromium.browser.createBrowserContext();
  const ownServer = await startServer();
  try {
    await withPage(async (page) => {
      await waitForMenu(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10_000 });
      await ownServer.close();
      await page.setOfflineMode(true);
      await page.reload();
      const trick = layout.workedExamples.find((example) => example.key === '1');
      await playWorkedExample(page, trick, typeKeys);
    }, { context, url: ownServer.url });
  } finally {
    await context.close();
    await ownServer.close();
  }
});

// ---- The deploy folder ----

const deployedFiles = ['index.html', 'page.js', 'page.css', 'xterm.js', 'xterm.css', 'brainteasers.js',
                       'brainteasers.wasm', 'service-worker.js', 'manifest.webmanifest', 'icon.svg', 'icon.png'];

function fetchRaw(url, acceptEncoding) {
  return new Promise((resolve, reject) => {
    get(url, { headers: acceptEncoding ? { 'Accept-Encoding': acceptEncoding } : {} }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

test('the deploy folder holds the page\'s files and their compressed forms, and the server sends those', async () => {
  const expected = deployedFiles.flatMap((name) => [name, `${name}.gz`, `${name}.br`]).sort();
  assert.deepEqual((await readdir(siteDir)).sort(), expected);
  for (const name of deployedFiles) {
    const original = await readFile(path.join(siteDir, name));
    assert.ok(gunzipSync(await readFile(path.join(siteDir, `${name}.gz`))).equals(original), `${name}.gz`);
    assert.ok(brotliDecompressSync(await readFile(path.join(siteDir, `${name}.br`))).equals(original), `${name}.br`);
  }
  const cases = [
    { accepts: 'gzip, deflate, br', encoding: 'br', decode: brotliDecompressSync },
    { accepts: 'gzip', encoding: 'gzip', decode: gunzipSync },
    { accepts: null, encoding: undefined, decode: (body) => body },
  ];
  for (const name of ['brainteasers.wasm', 'brainteasers.js', 'xterm.js']) {
    const original = await readFile(path.join(siteDir, name));
    for (const c of cases) {
      const { headers, body } = await fetchRaw(server.url + name, c.accepts);
      assert.equal(headers['content-encoding'], c.encoding, `${name} for '${c.accepts}'`);
      assert.ok(c.decode(body).equals(original), `${name} for '${c.accepts}': the file's bytes`);
    }
  }
});

test('the page works under the Content-Security-Policy the README documents', async () => {
  const readme = await readFile(new URL('../../README.md', import.meta.url), 'utf8');
  const documented = readme.match(/^Content-Security-Policy: (.+)$/m)?.[1];
  assert.ok(documented, 'the README documents a Content-Security-Policy header');
  assert.doesNotMatch(documented, /'unsafe-eval'|'unsafe-inline'/);
  const page = await chromium.browser.newPage();
  try {
    const response = await page.goto(server.url);
    assert.equal(response.headers()['content-security-policy'], documented, 'the policy the server sends');
    await waitForMenu(page);
    // The emulator's colours and cell sizes apply: each row's cells fill the
    // row's height, red behind black.
    const rendered = await page.evaluate(() => {
      const row = [...document.querySelector('.xterm-rows').children].find((shown) => shown.textContent.trim() !== '');
      const cells = [...row.querySelectorAll('span')];
      const letters = cells.filter((cell) => cell.textContent.trim() !== '');
      return {
        rowHeight: row.getBoundingClientRect().height,
        cellHeights: [...new Set(cells.map((cell) => cell.getBoundingClientRect().height))],
        backgrounds: [...new Set(cells.map((cell) => getComputedStyle(cell).backgroundColor))],
        colours: [...new Set(letters.map((cell) => getComputedStyle(cell).color))],
      };
    });
    assert.deepEqual(rendered.cellHeights, [rendered.rowHeight], 'cells as high as their row');
    assert.deepEqual(rendered.backgrounds, [cssRgb(layout.vgaColours[layout.screen.background])], 'the cells\' background');
    assert.deepEqual(rendered.colours, [cssRgb(layout.vgaColours[layout.screen.foreground])], 'the cells\' text colour');
  } finally {
    await page.close();
  }
});
