// The page: takes the files picked or dropped, has worker.js strip them one
// after another, draws the status screen's bytes in an 80x25 xterm.js
// terminal, and lists each file's outcome with its downloads.
'use strict';

// The DOS palette in ANSI order (black, red, green, brown, blue, magenta,
// cyan, light grey, then the bright eight), so SGR colours show as on a PC.
const DOS_THEME = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
  brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
  brightCyan: '#55ffff', brightWhite: '#ffffff',
};
const FONTS = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, "Courier New", monospace';

const $ = (id) => document.getElementById(id);
const term = new Terminal({
  cols: 80, rows: 25, theme: DOS_THEME, fontFamily: FONTS, fontSize: 16,
  disableStdin: true, cursorBlink: false, scrollback: 0, convertEol: false,
});
term.open($('screen'));

let results = [];   // one entry a file: its outcome and its downloads as Blobs
let shownRun = -1;  // the run whose screen the terminal shows
let pendingWrites = 0;

// Terminal bytes of run `index`: a new run starts from a clear terminal.
function showScreen(index, bytes) {
  if (index !== shownRun) {
    term.reset();
    shownRun = index;
  }
  pendingWrites++;
  term.write(bytes, () => pendingWrites--);
}

// Resolves once the terminal has taken every byte written so far.
function screenSettled() {
  return new Promise((resolve) => term.write('', resolve));
}

// The parts of a run's output the page shows: -v's line, the DOS text, the reason.
function describe(r) {
  const mine = r.stderr.filter((line) => line.startsWith('klovet: '));
  const dosText = r.stdout.join('\n').trim();
  const outcome = { name: r.name, status: r.status, ms: r.ms, made: r.made,
                    stderr: r.stderr, stdout: r.stdout, dosText, line: mine.join('\n') };
  if (r.status === 0 && r.stripped) {
    outcome.stripped = new Blob([r.stripped]);
    outcome.backupName = r.backupName;
    outcome.backup = r.backup ? new Blob([r.backup]) : null;
  }
  return outcome;
}

function downloadLink(blob, name, text) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.textContent = text;
  a.className = 'button';
  return a;
}

function listItem(outcome) {
  const li = document.createElement('li');
  const title = document.createElement('strong');
  title.textContent = outcome.name;
  li.append(title);
  const line = document.createElement('pre');
  line.className = outcome.status === 0 ? 'counts' : 'failure';
  line.textContent = outcome.status === 0
    ? outcome.line
    : [outcome.dosText, outcome.line || outcome.stderr.join('\n')].filter(Boolean).join('\n');
  li.append(line);
  if (outcome.stripped) {
    li.append(downloadLink(outcome.stripped, outcome.name, 'stripped ' + outcome.name));
    if (outcome.backup) {
      li.append(' ', downloadLink(outcome.backup, outcome.backupName, 'backup ' + outcome.backupName));
    }
  }
  return li;
}

// The ZIP of every stripped file and its backup, made when asked for.
async function zipOfAll() {
  const entries = [];
  for (const r of results.filter((o) => o.stripped)) {
    entries.push({ name: r.name, bytes: new Uint8Array(await r.stripped.arrayBuffer()) });
    if (r.backup) entries.push({ name: r.backupName, bytes: new Uint8Array(await r.backup.arrayBuffer()) });
  }
  return makeZip(entries);
}

async function downloadZip(event) {
  event.preventDefault();
  const a = downloadLink(await zipOfAll(), 'klovet.zip', '');
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

function setBusy(busy) {
  $('files').disabled = busy;
  $('all').disabled = busy;
  document.body.classList.toggle('busy', busy);
}

function finish() {
  screenSettled().then(() => {
    const done = results.filter((r) => r.status === 0).length;
    $('state').textContent = `Done: ${done} of ${results.length} stripped.`;
    $('zip').hidden = done === 0;
    setBusy(false);
    document.body.dataset.state = 'done';
  });
}

// Strips the given File objects in a fresh worker.
async function strip(fileList) {
  const files = Array.from(fileList);
  if (files.length === 0 || document.body.dataset.state === 'running') return;
  document.body.dataset.state = 'running';
  setBusy(true);
  results = [];
  shownRun = -1;
  $('list').replaceChildren();
  $('results').hidden = false;
  $('state').textContent = `Reading ${files.length} file(s) into memory...`;
  const inputs = [];
  for (const f of files) inputs.push({ name: f.name, buffer: await f.arrayBuffer() });
  const worker = new Worker('worker.js');
  worker.onmessage = (event) => onWorkerMessage(worker, event.data, files.length);
  worker.onerror = (event) => {
    $('state').textContent = 'The worker failed: ' + event.message;
    worker.terminate();
    finish();
  };
  $('state').textContent = `Stripping ${files[0].name}...`;
  worker.postMessage({ files: inputs, all: $('all').checked }, inputs.map((i) => i.buffer));
}

function onWorkerMessage(worker, msg, count) {
  if (msg.type === 'screen') {
    showScreen(msg.index, msg.bytes);
  } else if (msg.type === 'result') {
    const outcome = describe(msg.result);
    results.push(outcome);
    $('list').append(listItem(outcome));
    const next = msg.index + 1;
    if (next < count) $('state').textContent = `Stripping file ${next + 1} of ${count}...`;
  } else if (msg.type === 'done') {
    worker.terminate();
    finish();
  }
}

// What a test or a curious user can read back: the screen's text and cells.
window.klovetScreen = () => {
  const buffer = term.buffer.active;
  const lines = [];
  const cells = [];
  for (let y = 0; y < 25; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    lines.push(line ? line.translateToString(false) : '');
    const row = [];
    for (let x = 0; x < 80; x++) {
      const cell = line && line.getCell(x);
      row.push(cell ? { ch: cell.getChars(), fg: cell.isFgDefault() ? -1 : cell.getFgColor(),
                        bg: cell.isBgDefault() ? -1 : cell.getBgColor(), blink: !!cell.isBlink() } : null);
    }
    cells.push(row);
  }
  return { lines, cells };
};
window.klovetResults = () => results;
window.klovetZip = zipOfAll;

$('files').addEventListener('change', (e) => {
  strip(e.target.files);
  e.target.value = ''; // the same file picked again is a new run
});
$('zip').addEventListener('click', downloadZip);
const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  strip(e.dataTransfer.files);
});
document.body.dataset.state = 'ready';
