// What the page's tests and benchmarks share: the deploy folder served as
// scripts/web.sh serves it, headless Chromium from the system (never a
// downloaded one), and the page's screen read back from the terminal
// emulator's buffer.

import { readFile, mkdtemp, rm, access } from 'node:fs/promises';
import { constants } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { createPageServer } from '../serve.mjs';

export const buildDir = path.resolve(process.env.BRAINTEASERS_WEB_BUILD ?? new URL('../../build-web', import.meta.url).pathname);

// What the page's tests expect, from the fixtures the terminal's tests read
// too (tests/data, copied into the build with its settings filled in).
export async function loadLayout() {
  const read = async (name) => JSON.parse(await readFile(path.join(buildDir, 'tests', 'data', name), 'utf8'));
  const [screens, workedExamples, vgaColours, tones] = await Promise.all(
    ['screens.json', 'worked_examples.json', 'vga_colours.json', 'menu_tones.json'].map(read));
  return {
    vgaColours,
    screen: screens.colours,
    menu: screens.menu,
    quit: screens.quit,
    workedExamples,
    menuToneSeconds: tones.tonePeriods * tones.tonePeriodTimerCycles / tones.timerInputHz,
    menuTones: tones.tones.map(({ key, divisor }) => ({ key, frequencyHz: tones.timerInputHz / divisor })),
  };
}

export const siteDir = path.join(buildDir, 'site');

// Serves the deploy folder as scripts/web.sh does, on a free port of the
// loopback address. sentBytes() counts every byte the server has written,
// headers included: what went over the wire.
export async function startServer() {
  const server = createPageServer(siteDir);
  const sockets = new Set();
  let closedBytes = 0;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closedBytes += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sentBytes: () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, closedBytes),
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// The system's Chromium, found on PATH. Nothing here downloads a browser.
export async function findChromium() {
  for (const directory of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(directory, name);
      try {
        await access(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('Chromium is not on PATH: install the Debian package chromium (scripts/test-web.sh does)');
}

export async function launchBrowser() {
  const userDataDir = await mkdtemp(path.join(tmpdir(), 'brainteasers-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--mute-audio',
    // Every test page keeps its timers running, in view or not.
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    // A page may start audio without a gesture only where the test says so.
    '--autoplay-policy=user-gesture-required',
    `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: await findChromium(),
    headless: false,  // the flags above say --headless themselves
    args,
    defaultViewport: { width: 1024, height: 768 },
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      await rm(userDataDir, { recursive: true, force: true });
    },
  };
}

// Every cell of the 80 x 25 screen: its character and its colours as
// '#rrggbb' (a colour of the emulator's 16 as the page's palette shows it,
// 'default' where the writer set none), and the cursor: its position (rows and columns from 1) and
// whether it shows. xterm.js has no public word for the latter; the version
// is pinned in package.json.
export async function readScreen(page) {
  return page.evaluate(() => {
    const buffer = window.brainteasers.terminal.buffer.active;
    const hex = (value) => '#' + value.toString(16).padStart(6, '0');
    const palette = window.brainteasers.palette;
    const colour = (cell, isRgb, isDefault, value) => {
      if (isDefault) return 'default';
      if (isRgb) return hex(value);
      return palette[value] ?? `palette ${value}`;
    };
    const rows = [];
    for (let y = 0; y < 25; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      const cells = [];
      for (let x = 0; x < 80; ++x) {
        const cell = line.getCell(x);
        cells.push({
          character: cell.getChars() || ' ',
          foreground: colour(cell, cell.isFgRGB(), cell.isFgDefault(), cell.getFgColor()),
          background: colour(cell, cell.isBgRGB(), cell.isBgDefault(), cell.getBgColor()),
        });
      }
      rows.push(cells);
    }
    return {
      rows,
      cursor: {
        row: buffer.cursorY + 1,
        column: buffer.cursorX + 1,
        visible: !window.brainteasers.terminal._core.coreService.isCursorHidden,
      },
      border: getComputedStyle(document.body).backgroundColor,
    };
  });
}

export function rowText(screen, row) {
  return screen.rows[row - 1].map((cell) => cell.character).join('').replace(/ +$/, '');
}

// Polls the screen until check(screen) holds, or fails with what it shows.
export async function waitForScreen(page, check, what, deadlineMs = 10_000) {
  const end = Date.now() + deadlineMs;
  let screen;
  for (;;) {
    screen = await readScreen(page);
    if (check(screen)) return screen;
    if (Date.now() > end) {
      const shown = screen.rows.map((_, i) => `  |${rowText(screen, i + 1)}|`).join('\n');
      throw new Error(`no ${what} within ${deadlineMs} ms; the screen shows:\n${shown}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Types keys through the page's keyboard events, as a user would: Enter for
// each CR, the characters as they are.
export async function typeKeys(page, keys) {
  for (const key of keys) {
    if (key === '\r') await page.keyboard.press('Enter');
    else await page.keyboard.type(key);
  }
}
