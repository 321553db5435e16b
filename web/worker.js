// Runs klovet (the WebAssembly module) off the page's thread, one file at a
// time, and posts the status screen's bytes to the page as the run sends them.
//
// Message in:  {files: [{name, buffer: ArrayBuffer}], all: boolean}
// Messages out: {type: 'screen', index, bytes}      terminal bytes of a run
//               {type: 'result', index, result}     one file done
//               {type: 'done'}                      all files done
'use strict';

importScripts('klovet-web.js');

// One module a file: each run starts from a fresh runtime, as a command does.
async function newModule(index, output) {
  return createKlovet({
    print: (line) => output.stdout.push(line),
    printErr: (line) => output.stderr.push(line),
    klovetTerminal: (bytes) => {
      const copy = bytes.slice(); // the view may point into the module's heap
      postMessage({ type: 'screen', index, bytes: copy }, [copy.buffer]);
    },
  });
}

// Runs one command line; a run that calls exit() throws its ExitStatus.
function run(module, args) {
  try {
    return module.callMain(args);
  } catch (e) {
    if (e && typeof e.status === 'number') return e.status;
    throw e;
  }
}

// The file's bytes under `path`, or null when there is none.
function readIfThere(FS, path) {
  try {
    return FS.readFile(path);
  } catch (e) {
    return null;
  }
}

async function stripOne(index, file, all) {
  const output = { stdout: [], stderr: [] };
  const module = await newModule(index, output);
  const FS = module.FS;
  const dir = '/run' + index;
  FS.mkdir(dir);
  FS.chdir(dir);
  // The module owns the buffer from here: no second copy of a large file.
  FS.writeFile(file.name, new Uint8Array(file.buffer), { canOwn: true });
  const started = performance.now();
  const status = run(module, all ? ['-v', '-a', file.name] : ['-v', file.name]);
  const ms = performance.now() - started;
  // The backup is the name the run added beside the input.
  const made = FS.readdir(dir).filter((n) => n !== '.' && n !== '..' && n !== file.name);
  const backupName = made.length === 1 ? made[0] : null;
  const stripped = status === 0 ? readIfThere(FS, file.name) : null;
  const backup = status === 0 && backupName ? readIfThere(FS, backupName) : null;
  return { name: file.name, status, ms, stdout: output.stdout, stderr: output.stderr,
           made, stripped, backupName, backup };
}

onmessage = async (event) => {
  const { files, all } = event.data;
  for (let i = 0; i < files.length; i++) {
    let result;
    try {
      result = await stripOne(i, files[i], all);
    } catch (e) {
      result = { name: files[i].name, status: -1, stdout: [], stderr: [String(e)], made: [] };
    }
    files[i] = null; // let the input go before the next file
    const transfer = [result.stripped, result.backup].filter(Boolean).map((b) => b.buffer);
    postMessage({ type: 'result', index: i, result }, transfer);
  }
  postMessage({ type: 'done' });
};
