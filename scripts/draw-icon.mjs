#!/usr/bin/env node
// Draws the application's mark into assets/icon.png: a near-black rounded square carrying a symmetric row
// of rounded bars in a green-to-cyan gradient. Run it again only when the mark changes; the PNG is committed.
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const SIZE = 1024;
const INSET = 40; // transparent margin around the square
const RADIUS = 220;
const BACKGROUND = [0x12, 0x14, 0x18];
const GREEN = [0x76, 0xff, 0x03];
const CYAN = [0x00, 0xbc, 0xd4];
const BAR_WIDTH = 78;
const BAR_GAP = 38;
// Heights as shares of the tallest bar: a waveform, tallest in the middle.
const BAR_SHARES = [0.3, 0.52, 0.76, 1, 0.76, 0.52, 0.3];
const TALLEST = 600;

/** Signed distance from (px, py) to a rounded rectangle centred at (cx, cy); negative inside. */
function roundedRect(px, py, cx, cy, halfW, halfH, r) {
  const qx = Math.abs(px - cx) - (halfW - r);
  const qy = Math.abs(py - cy) - (halfH - r);
  const outside = Math.hypot(Math.max(qx, 0), Math.max(qy, 0));
  return outside + Math.min(Math.max(qx, qy), 0) - r;
}

const coverage = (distance) => Math.min(1, Math.max(0, 0.5 - distance));
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);

const rowWidth = BAR_SHARES.length * BAR_WIDTH + (BAR_SHARES.length - 1) * BAR_GAP;
const bars = BAR_SHARES.map((share, i) => ({
  cx: (SIZE - rowWidth) / 2 + i * (BAR_WIDTH + BAR_GAP) + BAR_WIDTH / 2,
  halfH: (TALLEST * share) / 2,
}));

const rows = [];
for (let y = 0; y < SIZE; y++) {
  const row = Buffer.alloc(1 + SIZE * 4); // filter byte 0, then RGBA
  for (let x = 0; x < SIZE; x++) {
    const px = x + 0.5;
    const py = y + 0.5;
    const square = coverage(roundedRect(px, py, SIZE / 2, SIZE / 2, SIZE / 2 - INSET, SIZE / 2 - INSET, RADIUS));
    let barCover = 0;
    for (const b of bars) {
      barCover = Math.max(
        barCover,
        coverage(roundedRect(px, py, b.cx, SIZE / 2, BAR_WIDTH / 2, b.halfH, BAR_WIDTH / 2)),
      );
    }
    // Diagonal gradient: green at the lower left, cyan at the upper right.
    const t = Math.min(1, Math.max(0, (px - 200 + (SIZE - py) - 200) / (2 * SIZE - 800)));
    const colour = mix(BACKGROUND, mix(GREEN, CYAN, t), barCover);
    const o = 1 + x * 4;
    row[o] = Math.round(colour[0]);
    row[o + 1] = Math.round(colour[1]);
    row[o + 2] = Math.round(colour[2]);
    row[o + 3] = Math.round(255 * square);
  }
  rows.push(row);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

const header = Buffer.alloc(13);
header.writeUInt32BE(SIZE, 0);
header.writeUInt32BE(SIZE, 4);
header[8] = 8; // bit depth
header[9] = 6; // RGBA
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', header),
  chunk('IDAT', deflateSync(Buffer.concat(rows), { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
const out = fileURLToPath(new URL('../assets/icon.png', import.meta.url));
writeFileSync(out, png);
console.log(`${out}: ${png.length} bytes`);
