// A small store-only ZIP writer: the files as they are (no compression),
// each with its CRC-32, a central directory and the end record.
// makeZip([{name, bytes: Uint8Array}]) returns a Blob of type application/zip.
'use strict';

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The DOS date and time fields of a Date, as ZIP headers hold them.
function dosStamp(date) {
  const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const day = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  return { time, day };
}

// A header of `size` bytes, filled by the caller through a DataView.
function header(size, fill) {
  const bytes = new Uint8Array(size);
  fill(new DataView(bytes.buffer));
  return bytes;
}

// The fields the local header and the central entry share, from offset `at`.
function common(view, at, entry, stamp) {
  view.setUint16(at, 20, true);           // version needed: 2.0
  view.setUint16(at + 2, 0x0800, true);   // flags: the name is UTF-8
  view.setUint16(at + 4, 0, true);        // method: stored
  view.setUint16(at + 6, stamp.time, true);
  view.setUint16(at + 8, stamp.day, true);
  view.setUint32(at + 10, entry.crc, true);
  view.setUint32(at + 14, entry.bytes.length, true);
  view.setUint32(at + 18, entry.bytes.length, true);
  view.setUint16(at + 22, entry.name.length, true);
}

function makeZip(files, date = new Date()) {
  const stamp = dosStamp(date);
  const encoder = new TextEncoder();
  const parts = [];
  const central = [];
  let offset = 0;
  for (const file of files) {
    if (file.bytes.length >= 0xffffffff || offset >= 0xffffffff) throw new Error('ZIP over 4 GB');
    const entry = { name: encoder.encode(file.name), bytes: file.bytes, crc: crc32(file.bytes) };
    const local = header(30, (v) => { v.setUint32(0, 0x04034b50, true); common(v, 4, entry, stamp); });
    central.push(header(46, (v) => {
      v.setUint32(0, 0x02014b50, true);
      v.setUint16(4, 20, true);           // made by: version 2.0
      common(v, 6, entry, stamp);
      v.setUint32(42, offset, true);      // where its local header starts
    }), entry.name);
    parts.push(local, entry.name, entry.bytes);
    offset += local.length + entry.name.length + entry.bytes.length;
  }
  const size = central.reduce((sum, part) => sum + part.length, 0);
  const end = header(22, (v) => {
    v.setUint32(0, 0x06054b50, true);
    v.setUint16(8, files.length, true);
    v.setUint16(10, files.length, true);
    v.setUint32(12, size, true);
    v.setUint32(16, offset, true);
  });
  return new Blob([...parts, ...central, end], { type: 'application/zip' });
}

if (typeof module !== 'undefined') module.exports = { makeZip, crc32 };
