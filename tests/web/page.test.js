// The page in headless Chromium: drops files on it, reads the status screen
// from the xterm buffer and the counts line, and compares the downloads with
// the Linux build's result on the same files. Run by tests/web/page.sh.
//
// Environment: KLOVET_URL (the served build-web/), KLOVET_LINUX (a Linux
// klovet), KLOVET_SITE (build-web/ itself), KLOVET_SHOT (the screenshot's
// path), KLOVET_TMP (a scratch directory), KLOVET_BENCH (a corpus to time, optional).
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const env = process.env;
const repo = path.resolve(__dirname, '../..');
const tmp = env.KLOVET_TMP;
const origin = new URL(env.KLOVET_URL).origin;

// A line over the line reader's 32767 bytes: "Out of string space".
const longLine = Buffer.from('10 A$ = "' + 'x'.repeat(40000) + '"\r\n');
const second = Buffer.from("10 ' the second file\r\n20 PRINT 1 ' one\r\n30 REM old\r\n40 X=1 'c\r\n");

// name: what it is; files: what is dropped at once; all: --all.
const cases = [
  { name: 'guess.bas', files: [['guess.bas', fs.readFileSync(path.join(repo, 'examples/guess.bas'))]], all: false, shot: true },
  { name: '--all, two files', files: [['guess.bas', fs.readFileSync(path.join(repo, 'examples/guess.bas'))],
                                       ['Second.BI', second]], all: true },
  { name: 'a line too long', files: [['LONG.BAS', longLine]], all: false },
];

// The Linux build on a temporary copy: its status, stderr, stdout and files after.
function linuxRun(name, bytes, all) {
  const dir = fs.mkdtempSync(path.join(tmp, 'linux-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  const args = ['-q', '-v', ...(all ? ['-a'] : []), name];
  const started = process.hrtime.bigint();
  const run = spawnSync(path.resolve(env.KLOVET_LINUX), args, { cwd: dir });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const files = {};
  for (const n of fs.readdirSync(dir)) files[n] = fs.readFileSync(path.join(dir, n));
  fs.rmSync(dir, { recursive: true });
  return { status: run.status, stderr: run.stderr.toString(), stdout: run.stdout.toString(), files, seconds };
}

// Every stored entry of a ZIP, its CRC checked: {name: Buffer}.
function readZip(zip) {
  const entries = {};
  let at = 0;
  while (zip.readUInt32LE(at) === 0x04034b50) {
    const crc = zip.readUInt32LE(at + 14);
    const size = zip.readUInt32LE(at + 18);
    const nameLength = zip.readUInt16LE(at + 26);
    const name = zip.toString('utf8', at + 30, at + 30 + nameLength);
    const start = at + 30 + nameLength + zip.readUInt16LE(at + 28);
    const bytes = zip.subarray(start, start + size);
    assert.equal(zlib.crc32(bytes), crc, `CRC of ${name} in the ZIP`);
    entries[name] = bytes;
    at = start + size;
  }
  assert.equal(zip.readUInt32LE(zip.length - 22), 0x06054b50, 'the ZIP ends with its end record');
  assert.equal(zip.readUInt16LE(zip.length - 12), Object.keys(entries).length, 'the end record counts every entry');
  return entries;
}

// Drops the files through the file input and waits for the run to end.
async function drop(page, files, all) {
  const paths = files.map(([name, bytes]) => {
    const dir = fs.mkdtempSync(path.join(tmp, 'in-'));
    fs.writeFileSync(path.join(dir, name), bytes);
    return path.join(dir, name);
  });
  await page.evaluate((a) => { document.getElementById('all').checked = a; }, all);
  const input = await page.$('#files');
  await input.uploadFile(...paths);
  await page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: 10000 });
  await page.waitForFunction(() => document.body.dataset.state === 'done', { timeout: 600000 });
}

// The page's results with their Blobs read back as base64.
function pageResults(page) {
  return page.evaluate(async () => {
    const b64 = async (blob) => {
      if (!blob) return null;
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(s);
    };
    const out = [];
    for (const r of window.klovetResults()) {
      out.push({ name: r.name, status: r.status, ms: r.ms, line: r.line, dosText: r.dosText, stderr: r.stderr,
                 backupName: r.backupName || null, stripped: await b64(r.stripped), backup: await b64(r.backup) });
    }
    return out;
  });
}

const fromB64 = (s) => (s === null ? null : Buffer.from(s, 'base64'));

// The DOS palette in xterm's ANSI order, as web/page.js sets it.
const PALETTE = ['#000000', '#aa0000', '#00aa00', '#aa5500', '#0000aa', '#aa00aa', '#00aaaa', '#aaaaaa',
                 '#555555', '#ff5555', '#55ff55', '#ffff55', '#5555ff', '#ff55ff', '#55ffff', '#ffffff'];

// The Linux build's screen of examples/guess.bas as docs/screen.svg draws it
// (9x16 pixel cells): rows of {ch, fg, bg}, dates masked.
function svgScreen() {
  const svg = fs.readFileSync(path.join(repo, 'docs/screen.svg'), 'utf8');
  const rows = Array.from({ length: 25 }, () => Array.from({ length: 80 }, () => ({ ch: ' ', fg: null, bg: '#000000' })));
  for (const m of svg.matchAll(/<rect x="(\d+)" y="(\d+)" width="(\d+)" height="16" fill="(#\w+)"/g)) {
    for (let x = m[1] / 9; x < (+m[1] + +m[3]) / 9; x++) rows[m[2] / 16][x].bg = m[4];
  }
  const unescape = (t) => t.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&amp;/g, '&');
  for (const m of svg.matchAll(/<text x="(\d+)" y="(\d+)"[^>]* fill="(#\w+)"[^>]*>([^<]*)<\/text>/g)) {
    [...unescape(m[4])].forEach((ch, i) => Object.assign(rows[(m[2] - 12) / 16][m[1] / 9 + i], { ch, fg: m[3] }));
  }
  return rows;
}

// Cell for cell, the page's screen of guess.bas against the Linux build's.
function sameAsLinux(screen) {
  const linux = svgScreen();
  const date = /\d\d-\d\d-\d{4}/;
  for (let y = 0; y < 25; y++) {
    const masked = screen.lines[y].replace(date, 'DATE');
    const want = linux[y].map((c) => c.ch).join('').replace(date, 'DATE');
    assert.equal(masked.trimEnd(), want.trimEnd(), `screen row ${y}`);
    for (let x = 0; x < 80; x++) {
      const cell = screen.cells[y][x];
      const bg = cell.bg === -1 ? '#000000' : PALETTE[cell.bg];
      assert.equal(bg, linux[y][x].bg, `background of cell ${x},${y}`);
      if (linux[y][x].ch.trim() && !date.test(want.slice(x - 9, x + 10))) {
        assert.equal(PALETTE[cell.fg], linux[y][x].fg, `colour of cell ${x},${y} (${cell.ch})`);
      }
    }
  }
}

// The screen after a good run on `name`: banner, name, size, count, colours.
function checkScreen(screen, name, bytes, line) {
  const text = screen.lines.join('\n');
  if (env.KLOVET_DUMP) console.log(text); // KLOVET_DUMP=1: the screen as the page shows it
  assert.match(text, /<< Glossvandertine v1\.0 >>/, 'the banner');
  assert.match(text, new RegExp('Filename To Edit is : ' + name.toUpperCase() + ' '), 'the file name');
  const size = new RegExp(`File Size :\\s+${bytes.length}\\s+Pos\\s+${Math.ceil(bytes.length / 128)}\\s+100% Complete`);
  assert.match(text, size, 'the size, the last 128-byte block read and the percentage');
  const dropped = /: (\d+) comment lines? dropped/.exec(line)[1];
  assert.match(text, new RegExp('Rem lines :\\s+' + dropped + '\\b'), 'the dropped lines count');
  const y = screen.lines.findIndex((l) => l.includes('Glossvandertine'));
  const x = screen.lines[y].indexOf('G');
  const cell = screen.cells[y][x];
  assert.equal(cell.ch, 'G');
  assert.ok(cell.fg !== -1 || cell.bg !== -1, 'the banner is coloured');
  assert.ok(screen.cells.some((row) => row.some((c) => c && c.ch === '─')), 'code page 437 box lines as glyphs');
}

async function checkCase(page, c) {
  await drop(page, c.files, c.all);
  const results = await pageResults(page);
  assert.equal(results.length, c.files.length, 'one result a file');
  const zipEntries = {};
  for (const [i, [name, bytes]] of c.files.entries()) {
    const r = results[i];
    const linux = linuxRun(name, bytes, c.all);
    assert.equal(r.name, name);
    assert.equal(r.status, linux.status, `${name}: exit status (${r.stderr.join(' ')})`);
    assert.equal(r.stderr.join('\n') + '\n', linux.stderr, `${name}: the -v and reason lines`);
    if (linux.status !== 0) {
      assert.equal(r.dosText, linux.stdout.trim(), `${name}: the DOS text`);
      assert.equal(r.stripped, null, `${name}: no download after a failure`);
      continue;
    }
    const made = Object.keys(linux.files).filter((n) => n !== name);
    assert.deepEqual([r.backupName], made, `${name}: the backup's name`);
    assert.ok(fromB64(r.stripped).equals(linux.files[name]), `${name}: the stripped bytes`);
    assert.ok(fromB64(r.backup).equals(linux.files[made[0]]), `${name}: the backup's bytes`);
    zipEntries[name] = linux.files[name];
    zipEntries[made[0]] = linux.files[made[0]];
  }
  if (c.files.length > 1) {
    const zip = Buffer.from(await page.evaluate(async () => {
      const bytes = new Uint8Array(await (await window.klovetZip()).arrayBuffer());
      return Array.from(bytes);
    }));
    const entries = readZip(zip);
    assert.deepEqual(Object.keys(entries).sort(), Object.keys(zipEntries).sort(), 'the ZIP holds every download');
    for (const n of Object.keys(entries)) assert.ok(entries[n].equals(zipEntries[n]), `ZIP entry ${n}`);
  }
  if (c.files[0][0] === 'guess.bas' && !c.all) sameAsLinux(await page.evaluate(() => window.klovetScreen()));
  if (results[0].status === 0 && !c.all) {
    checkScreen(await page.evaluate(() => window.klovetScreen()), c.files[0][0], c.files[0][1], results[0].line);
  }
  if (c.shot) await page.screenshot({ path: env.KLOVET_SHOT, fullPage: true });
  return results;
}

// The bench corpus stripped in the page against the Linux build: the best of
// three runs each, the page's from the drop to its downloads.
async function timeBench(page, corpus) {
  const bytes = fs.readFileSync(corpus);
  const page3 = [];
  const run3 = [];
  for (let i = 0; i < 3; i++) {
    const started = Date.now();
    await drop(page, [['CORPUS.BAS', bytes]], false);
    page3.push((Date.now() - started) / 1000);
    run3.push((await page.evaluate(() => window.klovetResults()[0].ms)) / 1000);
  }
  // A large result is compared by its SHA-256: base64 of 200 MB is too slow to carry.
  const digest = await page.evaluate(async () => {
    const hash = await crypto.subtle.digest('SHA-256', await window.klovetResults()[0].stripped.arrayBuffer());
    return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
  });
  const linux = [0, 1, 2].map(() => linuxRun('CORPUS.BAS', bytes, false));
  const sha = crypto.createHash('sha256').update(linux[0].files['CORPUS.BAS']).digest('hex');
  assert.equal(digest, sha, 'the corpus stripped as on Linux');
  const best = (list) => Math.min(...list).toFixed(2);
  console.log(`bench ${(bytes.length / 1e6).toFixed(0)} MB: page ${best(page3)} s (drop to downloads), ` +
              `${best(run3)} s the run in the worker; Linux build ${best(linux.map((l) => l.seconds))} s`);
}

// Bytes of the files the page loaded from build-web/, and no other host asked.
function pageSize(requested) {
  let total = 0;
  for (const url of requested) {
    const u = new URL(url);
    assert.equal(u.origin, origin, `only the page's own files are fetched: ${url}`);
    total += fs.statSync(path.join(env.KLOVET_SITE, decodeURIComponent(u.pathname) || 'index.html')).size;
  }
  return total;
}

async function main() {
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  const requested = new Set();
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  const seen = (req) => { if (!/^(blob|data):/.test(req.url())) requested.add(req.url()); };
  page.on('request', seen);
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(env.KLOVET_URL + 'index.html', { waitUntil: 'load' });
  let failed = 0;
  for (const c of cases) {
    try {
      await checkCase(page, c);
      console.log(`ok   ${c.name}`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${c.name}: ${e.message}`);
    }
  }
  for (const entry of await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name))) seen({ url: () => entry });
  assert.ok(requested.has(origin + '/klovet-web.wasm'), "the worker's requests are seen");
  console.log(`page size: ${pageSize([...requested])} bytes in ${requested.size} files`);
  if (env.KLOVET_BENCH) await timeBench(page, env.KLOVET_BENCH);
  await browser.close();
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
