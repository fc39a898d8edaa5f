// Puts the deploy folder together: the page's files and the program, the
// service worker that keeps them for offline use, and beside each file its
// gzip and brotli forms for servers that send those as they are.
//
//   node web/build-site.mjs SITE_FOLDER FILE...
//
// The service worker's cache is named after a hash of every file it keeps,
// so that a new build, once deployed, replaces the copy a browser keeps.

import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [siteFolder, ...files] = process.argv.slice(2);
const workerName = 'service-worker.js';
const workerTemplate = files.find((file) => path.basename(file) === workerName);
const pageFiles = files.filter((file) => file !== workerTemplate);

// Only what this run writes stays in the folder.
rmSync(siteFolder, { recursive: true, force: true });
mkdirSync(siteFolder, { recursive: true });

const hash = createHash('sha256');
const contents = new Map();
for (const file of pageFiles) {
  const name = path.basename(file);
  const bytes = readFileSync(file);
  hash.update(name).update(bytes);
  contents.set(name, bytes);
}
const kept = ['./', ...contents.keys()];
contents.set(workerName, Buffer.from(readFileSync(workerTemplate, 'utf8')
  .replace('@CACHE_NAME@', `brainteasers-${hash.digest('hex').slice(0, 16)}`)
  .replace('@KEPT_FILES@', JSON.stringify(kept))));

for (const [name, bytes] of contents) {
  const target = path.join(siteFolder, name);
  writeFileSync(target, bytes);
  writeFileSync(`${target}.gz`, gzipSync(bytes, { level: 9 }));
  writeFileSync(`${target}.br`, brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
}
console.log(`${siteFolder}: ${readdirSync(siteFolder).length} files`);
