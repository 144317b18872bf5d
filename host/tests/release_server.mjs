// A release server for the update tests: HTTPS on 127.0.0.1 with the test's own certificate, serving
// files below a folder. NAME.status next to a file (or alone) sets the status code; NAME.mode makes the
// answer hostile or slow ("endless": a body that never ends, "stall": headers and a few bytes, then
// silence, "slow": the file in small pieces with pauses between them); every request is appended to
// requests.log as one JSON line. Prints the port it listens on, then runs until killed.
// Usage: node release_server.mjs ROOT CERT KEY
import { appendFileSync, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:https';
import { join, resolve, sep } from 'node:path';

const [root, cert, key] = process.argv.slice(2).map((p) => resolve(p));

function hostile(mode, res) {
  if (mode === 'stall') {
    res.writeHead(200, { 'Content-Length': 1 << 20 });
    res.write(Buffer.alloc(16, 0x1f));
    return; // the connection stays open and silent until the client gives up
  }
  // endless: as fast as the client takes it
  res.writeHead(200);
  const chunk = Buffer.alloc(64 * 1024, 0x2a);
  const pump = () => {
    while (!res.destroyed && res.write(chunk));
    if (!res.destroyed) res.once('drain', pump);
  };
  res.on('close', () => res.destroy());
  pump();
}

const server = createServer({ cert: readFileSync(cert), key: readFileSync(key) }, (req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'https://127.0.0.1').pathname);
  appendFileSync(
    join(root, 'requests.log'),
    JSON.stringify({ path, accept: req.headers.accept ?? null, userAgent: req.headers['user-agent'] ?? null }) + '\n',
  );
  const file = resolve(root, '.' + path);
  if (file !== root && !file.startsWith(root + sep)) {
    res.writeHead(403).end();
    return;
  }
  const mode = existsSync(file + '.mode') ? readFileSync(file + '.mode', 'utf8').trim() : 'normal';
  if (mode === 'endless' || mode === 'stall') return hostile(mode, res);
  const status = existsSync(file + '.status') ? Number(readFileSync(file + '.status', 'utf8').trim()) : 200;
  const body = existsSync(file) && statSync(file).isFile() ? readFileSync(file) : null;
  if (!body && status === 200) {
    res.writeHead(404).end();
    return;
  }
  if (!body || status === 204) {
    res.writeHead(status).end();
    return;
  }
  res.writeHead(status, { 'Content-Length': body.length });
  // Several writes a moment apart, so a download arrives in more than one piece; "slow" sends many small
  // pieces, each well within the client's inactivity limit but all together well beyond it.
  const slow = mode === 'slow';
  const piece = slow ? Math.max(1, Math.ceil(body.length / 8)) : Math.max(1, Math.ceil(body.length / 4));
  let at = 0;
  const next = () => {
    if (at >= body.length) return void res.end();
    res.write(body.subarray(at, (at += piece)));
    // Long enough apart that a busy client still reads them as separate pieces.
    setTimeout(next, slow ? 700 : 250);
  };
  next();
});

server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
// Stalled answers keep their connections open, so the server does not wait for them to close.
process.on('SIGTERM', () => process.exit(0));
