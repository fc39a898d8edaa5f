// The page's costs, measured in headless Chromium against the server that
// scripts/web.sh runs (web/serve.mjs on the deploy folder):
//   - bytes a first visit is sent, counted at the server (headers, the
//     service worker's own fetches and the icons included);
//   - time from navigation to the menu drawn with the processor slowed 4x
//     and the network at 1.6 Mbit/s with 150 ms round trips, over fresh
//     browser contexts (nothing cached), and on a second visit from the
//     service worker's copy with the network off;
//   - on a 390 x 844 phone: the rows' height in landscape, the whole screen
//     in view in portrait, and with the system keyboard up (the view made
//     that much lower) the row being typed on and the on-screen keys in
//     view;
//   - processor time of the page while it idles at the menu for 10 s.
// Run after scripts/build-web.sh --browser: node bench/web_page.mjs

import { readdirSync, readFileSync } from 'node:fs';
import { launchBrowser, startServer } from '../web/test/browser.mjs';

const loads = 5;
const idleSeconds = 10;
const slowPhone = {
  cpuSlowdown: 4,
  network: { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 },
};
// The system keyboard takes about 40 % of a phone's height upright and 55 %
// of it on its side.
const phone = { width: 390, height: 844 };
const keyboardShare = { portrait: 0.4, landscape: 0.55 };

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function menuDrawn(page) {
  await page.waitForFunction(() => window.brainteasers?.firstFrameAt != null, { timeout: 30_000 });
  return page.evaluate(() => window.brainteasers.firstFrameAt);
}

async function workerInCharge(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30_000 });
}

async function slowDown(page, network) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', { rate: slowPhone.cpuSlowdown });
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', network);
  return session;
}

async function firstVisitBytes(server, chromium) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  const before = server.sentBytes();
  await page.goto(server.url);
  await menuDrawn(page);
  await workerInCharge(page);
  // The manifest's icon, fetched once the page has loaded.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const sent = server.sentBytes() - before;
  await context.close();
  return sent;
}

async function navigationTimes(server, chromium) {
  const first = [];
  const second = [];
  for (let i = 0; i < loads; ++i) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    const session = await slowDown(page, slowPhone.network);
    await page.goto(server.url);
    first.push(await menuDrawn(page));
    await workerInCharge(page);
    await session.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.reload();
    second.push(await menuDrawn(page));
    await context.close();
  }
  return { first, second };
}

// Where the screen, the row of the cursor and the on-screen keys are, in
// the viewport's pixels.
async function placement(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const rect = element.getBoundingClientRect();
      return { top: rect.top, bottom: rect.bottom, left: rect.left, right: rect.right, height: rect.height };
    };
    const cells = document.querySelector('.xterm-screen');
    const row = document.querySelector('.xterm-rows').children[window.brainteasers.terminal.buffer.active.cursorY];
    return {
      view: { width: window.innerWidth, height: window.innerHeight },
      cells: box(cells),
      shown: box(document.getElementById('screen')),
      cursorRow: box(row),
      keys: box(document.getElementById('keys')),
    };
  });
}

const inside = (inner, outer) => inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5 &&
  inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5;
const viewBox = (view) => ({ top: 0, left: 0, bottom: view.height, right: view.width });

async function phoneLayout(server, chromium) {
  const results = [];
  for (const [orientation, width, height] of [['landscape', phone.height, phone.width], ['portrait', phone.width, phone.height]]) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
    await page.goto(server.url);
    await menuDrawn(page);
    const closed = await placement(page);
    // At a question, with the keyboard up.
    await page.tap('#screen');
    await page.tap('#keys button[aria-label="3"]');
    await page.waitForFunction(() => window.brainteasers.terminal.buffer.active.cursorY === 16, { timeout: 10_000 });
    await page.setViewport({ width, height: Math.round(height * (1 - keyboardShare[orientation])), isMobile: true,
                             hasTouch: true, deviceScaleFactor: 3 });
    await new Promise((resolve) => setTimeout(resolve, 300));
    const open = await placement(page);
    results.push({ orientation, closed, open });
    await context.close();
  }
  return results;
}

// Processor time of every Chromium process, in seconds (Linux).
function chromiumCpuSeconds(browserPid) {
  const ticksPerSecond = 100;
  let total = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (Number(entry) !== browserPid && parent !== browserPid) continue;
      total += (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
    } catch {
      // the process has gone
    }
  }
  return total;
}

async function idleShares(server, chromium) {
  const page = await chromium.browser.newPage();
  await page.goto(server.url);
  await menuDrawn(page);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const taskSeconds = async () =>
    (await session.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'TaskDuration').value;
  const browserPid = chromium.browser.process().pid;
  const taskBefore = await taskSeconds();
  const cpuBefore = chromiumCpuSeconds(browserPid);
  await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
  return {
    task: (await taskSeconds() - taskBefore) / idleSeconds,
    cpu: (chromiumCpuSeconds(browserPid) - cpuBefore) / idleSeconds,
  };
}

const server = await startServer();
const chromium = await launchBrowser();
try {
  const bytes = await firstVisitBytes(server, chromium);
  console.log(`Bytes sent for a first visit: ${kb(bytes)} (goal: at most 250 KB)`);

  const times = await navigationTimes(server, chromium);
  console.log(`Navigation to the menu drawn, CPU slowed ${slowPhone.cpuSlowdown}x, 1.6 Mbit/s, 150 ms round trips: ` +
              `median ${median(times.first).toFixed(0)} ms, slowest ${Math.max(...times.first).toFixed(0)} ms ` +
              `over ${loads} fresh loads (goal: under 2000 ms)`);
  console.log(`  second visit, network off: median ${median(times.second).toFixed(0)} ms, ` +
              `slowest ${Math.max(...times.second).toFixed(0)} ms (goal: under 500 ms)`);

  for (const { orientation, closed, open } of await phoneLayout(server, chromium)) {
    const rowPx = closed.cells.height / 25;
    const whole = inside(closed.cells, viewBox(closed.view)) && closed.shown.height >= closed.cells.height - 0.5;
    const typedRowInView = inside(open.cursorRow, open.shown) && inside(open.cursorRow, viewBox(open.view));
    console.log(`Phone ${orientation} ${closed.view.width}x${closed.view.height}: rows ${rowPx.toFixed(1)} px, ` +
                `whole screen in view: ${whole ? 'yes' : 'no'}; keyboard up (${open.view.width}x${open.view.height}): ` +
                `rows ${(open.cells.height / 25).toFixed(1)} px, row typed on in view: ${typedRowInView ? 'yes' : 'no'}, ` +
                `on-screen keys in view: ${inside(open.keys, viewBox(open.view)) ? 'yes' : 'no'}`);
  }
  console.log('  (goals: landscape rows at least 14 px; portrait the whole screen; keyboard up, both in view)');

  const idle = await idleShares(server, chromium);
  console.log(`Idle at the menu for ${idleSeconds} s: the page's main thread busy ${(idle.task * 100).toFixed(2)} % ` +
              `of one core (goal: under 1 %); all of Chromium's processes ${(idle.cpu * 100).toFixed(2)} %`);
} finally {
  await chromium.close();
  await server.close();
}
