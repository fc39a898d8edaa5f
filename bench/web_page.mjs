// The page's costs, measured in headless Chromium from a local server:
//   - bytes to download, gzip -9 (the program, xterm.js and the page's own
//     files);
//   - time from navigation to the menu drawn, over fresh browser contexts
//     (nothing cached);
//   - processor time of the page while it idles at the menu for 10 s.
// Run after scripts/build-web.sh --browser: node bench/web_page.mjs

import { readFile } from 'node:fs/promises';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { buildDir, launchBrowser, startServer } from '../web/test/browser.mjs';

const loads = 10;
const idleSeconds = 10;

async function downloadBytes() {
  const files = ['index.html', 'page.js', 'page.css', 'xterm.js', 'xterm.css', 'brainteasers.js', 'brainteasers.wasm'];
  let total = 0;
  for (const file of files) {
    const size = gzipSync(await readFile(path.join(buildDir, file)), { level: 9 }).length;
    console.log(`  ${file.padEnd(18)} ${(size / 1024).toFixed(1).padStart(6)} KB gzip`);
    total += size;
  }
  return total;
}

async function menuDrawn(page) {
  await page.waitForFunction(() => window.brainteasers?.firstFrameAt != null, { timeout: 10_000 });
  return page.evaluate(() => window.brainteasers.firstFrameAt);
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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await startServer();
const chromium = await launchBrowser();
try {
  console.log('Bytes to download:');
  const bytes = await downloadBytes();
  console.log(`  in all             ${(bytes / 1024).toFixed(1).padStart(6)} KB gzip (goal: at most 300 KB)`);

  const times = [];
  for (let i = 0; i < loads; ++i) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    times.push(await menuDrawn(page));
    await context.close();
  }
  console.log(`Navigation to the menu drawn: median ${median(times).toFixed(0)} ms, ` +
              `slowest ${Math.max(...times).toFixed(0)} ms over ${loads} fresh loads (goal: under 300 ms)`);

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
  const taskShare = (await taskSeconds() - taskBefore) / idleSeconds;
  const cpuShare = (chromiumCpuSeconds(browserPid) - cpuBefore) / idleSeconds;
  console.log(`Idle at the menu for ${idleSeconds} s: the page's main thread busy ${(taskShare * 100).toFixed(2)} % ` +
              `of one core (goal: under 1 %); all of Chromium's processes ${(cpuShare * 100).toFixed(2)} %`);
} finally {
  await chromium.close();
  await server.close();
}
