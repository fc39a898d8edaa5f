// The static server for the deploy folder: each file as the browser
// accepts it (brotli, gzip, or as it is, from the compressed files beside
// the originals), revalidated on every visit (the service worker gives the
// offline copy), with the Content-Security-Policy the page works under.
// scripts/web.sh runs it; the page's tests and benchmarks use it as well,
// so they see what a user is sent.
//
//   node web/serve.mjs FOLDER [PORT]

import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import sirv from 'sirv';

// The policy the README documents: everything from the page's own origin;
// WebAssembly may be compiled, but no JavaScript is ever made from text.
export const contentSecurityPolicy =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
  "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

export function createPageServer(folder) {
  const files = sirv(folder, {
    // Looked up on each request: a build while the server runs is served as
    // it is now.
    dev: true,
    brotli: true,
    gzip: true,
    etag: true,
    setHeaders: (response) => response.setHeader('Content-Security-Policy', contentSecurityPolicy),
  });
  return createServer((request, response) => files(request, response));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port = '8080'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node web/serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  createPageServer(folder).listen(Number(port), '127.0.0.1');
}
