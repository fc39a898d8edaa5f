// The page in a real browser: headless Chromium loads it from a local
// server, keys go in through the page's keyboard events, and the screen is
// read back cell by cell from the terminal emulator's buffer. What the
// screen must show comes from the data the terminal's tests use
// (tests/data, copied into build-web/tests/data).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launchBrowser, loadLayout, readScreen, rowText, startServer, typeKeys, waitForScreen,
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

// Runs use(page) on a fresh page of the program, closed afterwards; the
// page must have thrown no error.
async function withPage(use) {
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    await page.evaluateOnNewDocument(recordTones);
    await page.goto(server.url);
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
    assert.equal(await page.$eval('#ended', (line) => line.hidden), true, 'no end line while the run goes on');
  });
});

test('each worked example runs below the menu and goes back to it anew', async () => {
  // The four sessions run side by side, each in its own page.
  await Promise.all(layout.workedExamples.map(async (trick) => {
    await withPage(async (page) => {
      await waitForMenu(page);
      await typeKeys(page, trick.key);
      for (const answer of trick.answers) {
        await waitForScreen(page, asks(answer.question), `'${answer.question}' in trick ${trick.key}`, trickDeadlineMs);
        await typeKeys(page, answer.keys);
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

      await typeKeys(page, 'n\r');
      await waitForMenu(page, `fresh menu after trick ${trick.key}`);
    });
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

test('"q" leaves the quit screen, says in words that the program ended, and a key starts it again', async () => {
  await withPage(async (page) => {
    await waitForMenu(page);
    await typeKeys(page, 'q');
    const screen = await waitForScreen(page, showsExactly(layout.quit), 'quit screen');
    await page.waitForFunction(() => window.brainteasers.exitCode !== null, { timeout: 5000 });
    const ended = await page.$eval('#ended', (line) => ({ hidden: line.hidden, text: line.textContent }));
    assert.equal(ended.hidden, false);
    assert.match(ended.text, /^The program has ended\. .*start again/);
    assert.deepEqual(differences(await readScreen(page), layout.quit), [], 'the quit screen stays');

    await Promise.all([page.waitForNavigation(), typeKeys(page, 'x')]);
    await waitForMenu(page, 'menu of the new run');
  });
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
      assert.equal(await page.$eval('#ended', (line) => line.hidden), true, `${c.what}: the pause waits for a key`);

      await typeKeys(page, 'x');
      await page.waitForFunction(() => window.brainteasers.exitCode !== null, { timeout: 5000 });
      assert.match(await page.$eval('#ended', (line) => line.textContent), c.words, c.what);
      assert.match(rowText(await readScreen(page), row - c.reportOffset), c.report, `${c.what}: the report stays`);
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
