// The screen of an Xvfb display as pixels: Xvfb keeps its frame buffer in an XWD file (-fbdir), which is
// read here to look at what a window shows, such as the tray icon, and to save crops as PNG.
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

/** A rectangle of the screen, row by row, three bytes a pixel. */
export interface Image {
  width: number;
  height: number;
  rgb: Buffer;
}

/** Reads the rectangle from the frame buffer file `Xvfb_screen0` that `-fbdir` makes. */
export function readScreen(file: string, x: number, y: number, width: number, height: number): Image {
  const data = readFileSync(file);
  const u32 = (offset: number) => data.readUInt32BE(offset);
  const headerSize = u32(0);
  const screenWidth = u32(16);
  const screenHeight = u32(20);
  const byteOrder = u32(28);
  const bitsPerPixel = u32(44);
  const bytesPerLine = u32(48);
  const [redMask, greenMask, blueMask] = [u32(56), u32(60), u32(64)];
  const colours = u32(76);
  if (bitsPerPixel !== 32) throw new Error(`expected a 32-bit screen, found ${bitsPerPixel} bits a pixel`);
  const start = headerSize + colours * 12;
  const shift = (mask: number) => Math.log2(mask & -mask);
  const rgb = Buffer.alloc(width * height * 3);
  for (let row = 0; row < height; row++) {
    for (let col = 0; col < width; col++) {
      const sx = Math.min(screenWidth - 1, Math.max(0, x + col));
      const sy = Math.min(screenHeight - 1, Math.max(0, y + row));
      const at = start + sy * bytesPerLine + sx * 4;
      const v = byteOrder === 0 ? data.readUInt32LE(at) : data.readUInt32BE(at);
      const o = (row * width + col) * 3;
      rgb[o] = (v & redMask) >>> shift(redMask);
      rgb[o + 1] = (v & greenMask) >>> shift(greenMask);
      rgb[o + 2] = (v & blueMask) >>> shift(blueMask);
    }
  }
  return { width, height, rgb };
}

export function pixels(image: Image): Rgb[] {
  const out: Rgb[] = [];
  for (let i = 0; i < image.rgb.length; i += 3)
    out.push({ r: image.rgb[i]!, g: image.rgb[i + 1]!, b: image.rgb[i + 2]! });
  return out;
}

export function distance(a: Rgb, b: Rgb): number {
  return Math.hypot(a.r - b.r, a.g - b.g, a.b - b.b);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 255]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, body: Buffer): Buffer {
  const head = Buffer.alloc(4);
  head.writeUInt32BE(body.length);
  const typed = Buffer.concat([Buffer.from(type, 'ascii'), body]);
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(typed));
  return Buffer.concat([head, typed, tail]);
}

/** Saves the image as a PNG, each pixel repeated `scale` times both ways so a small icon can be seen. */
export function writePng(file: string, image: Image, scale = 1): void {
  const w = image.width * scale;
  const h = image.height * scale;
  const raw = Buffer.alloc((w * 3 + 1) * h);
  for (let y = 0; y < h; y++) {
    const line = y * (w * 3 + 1);
    for (let x = 0; x < w; x++) {
      const from = (Math.floor(y / scale) * image.width + Math.floor(x / scale)) * 3;
      image.rgb.copy(raw, line + 1 + x * 3, from, from + 3);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.writeUInt8(8, 8); // bit depth
  header.writeUInt8(2, 9); // colour type RGB
  writeFileSync(
    file,
    Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
      chunk('IDAT', deflateSync(raw)),
      chunk('IEND', Buffer.alloc(0)),
    ]),
  );
}
