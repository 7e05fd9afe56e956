// Zip archives for the page's tests, made in memory as tests/support/ZipBuilder.h makes them
// for the program's: entries stored or deflated (Node's zlib), and the faults of hostile
// archives on demand: a size or checksum that lies, bytes stored instead of the data's own.
import { deflateRawSync } from "node:zlib";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// items: {name (a string, or a Buffer of its bytes), data, deflated = true, size, crc, stored}:
// size and crc what the headers say instead of the truth, stored the bytes stored instead
// of the data's own (compressed). All at 2009-04-14 11:16 (MS-DOS time).
export function zipArchive(items) {
  const parts = [];
  const central = [];
  let at = 0;
  for (const item of items) {
    const name = Buffer.isBuffer(item.name) ? item.name : Buffer.from(item.name);
    const data = Buffer.from(item.data);
    const deflated = item.deflated ?? true;
    const stored = item.stored ?? (deflated ? deflateRawSync(data) : data);
    const fields = { method: deflated ? 8 : 0, crc: item.crc ?? crc32(data), compressed: stored.length,
      size: item.size ?? data.length };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    writeCommon(local, 8, fields);
    local.writeUInt16LE(name.length, 26);
    const header = Buffer.alloc(46);
    header.writeUInt32LE(0x02014b50, 0);
    header.writeUInt16LE(0x031E, 4);
    header.writeUInt16LE(20, 6);
    writeCommon(header, 10, fields);
    header.writeUInt16LE(name.length, 28);
    header.writeUInt32LE(at, 42);
    parts.push(local, name, stored);
    central.push(header, name);
    at += local.length + name.length + stored.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(items.length, 8);
  end.writeUInt16LE(items.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(at, 16);
  return Buffer.concat([...parts, directory, end]);
}

// Method, time, date, CRC-32 and sizes, as the local and the central header both hold them.
function writeCommon(header, at, { method, crc, compressed, size }) {
  header.writeUInt16LE(method, at);
  header.writeUInt16LE(0x5A00, at + 2);
  header.writeUInt16LE(0x3A8E, at + 4);
  header.writeUInt32LE(crc, at + 6);
  header.writeUInt32LE(compressed, at + 10);
  header.writeUInt32LE(size, at + 14);
}
