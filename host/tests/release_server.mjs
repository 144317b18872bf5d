// A release server for the update tests: HTTPS on 127.0.0.1 with the test's own certificate, serving
// files below a folder. NAME.status next to a file (or alone) sets the status code; every request is
// appended to requests.log as one JSON line. Prints the port it listens on, then runs until killed.
// Usage: node release_server.mjs ROOT CERT KEY
import { appendFileSync, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:https';
import { join, resolve, sep } from 'node:path';

const [root, cert, key] = process.argv.slice(2).map((p) => resolve(p));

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
  // Several writes a moment apart, so a download arrives in more than one piece.
  const piece = Math.max(1, Math.ceil(body.length / 4));
  let at = 0;
  const next = () => {
    if (at >= body.length) return void res.end();
    res.write(body.subarray(at, (at += piece)));
    // Long enough apart that a busy client still reads them as separate pieces.
    setTimeout(next, 250);
  };
  next();
});

server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
process.on('SIGTERM', () => server.close(() => process.exit(0)));
