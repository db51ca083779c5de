// The worker of one save (save.js): the module, the song written into its
// memory file system, the file made by the entry asked for, its bytes
// handed back, and progress reported a few times a second meanwhile.
import createScrModule from './scrweb.js';

onmessage = async (e) => {
  const { wasm, entry, name, bytes, ext } = e.data;
  const printed = [];
  let last = 0;
  const M = await createScrModule({
    wasmBinary: wasm,
    print: (line) => printed.push(line),
    printErr: (line) => printed.push(line),
    onRenderProgress: (done, total) => {
      const now = performance.now();
      if (now - last < 200) return;
      last = now;
      postMessage({ type: 'progress', done, total });
    },
  });
  M.FS.mkdir('/songs');
  M.FS.mkdir('/out');
  M.FS.chdir('/songs');
  M.FS.writeFile(name, bytes);
  const dot = name.lastIndexOf('.');
  const out = '/out/' + (dot > 0 ? name.slice(0, dot) : name) + '.' + ext;
  const status = M.ccall(entry, 'number', ['string', 'string'], [name, out]);
  if (status !== 0) {
    postMessage({ type: 'done', lines: printed });
    return;
  }
  const file = M.FS.readFile(out);
  postMessage({ type: 'done', bytes: file }, [file.buffer]);
};
