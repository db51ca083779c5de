// The worker of one save (save.js): the module, the song written into its
// memory file system, the file made by the entry asked for and handed to
// the page as it is written, and progress reported a few times a second.
//
// The file is never held whole here: its first HEAD bytes stay in the
// worker (the writers come back to the start for their headers once they
// know the sizes), and everything past them goes to the page in parts of
// PART bytes, which the page keeps as a Blob. The writers write past the
// head in order, so that is all a file needs.
import createScrModule from './scrweb.js';

const HEAD = 64 * 1024;
const PART = 1 << 20;

// A file of the module's memory file system whose bytes go out as written.
function streamedFile(M, path) {
  M.FS.writeFile(path, new Uint8Array(0));
  const node = M.FS.lookupPath(path).node;
  const head = new Uint8Array(HEAD);
  let headLength = 0;
  let pending = new Uint8Array(PART);
  let pendingLength = 0;
  let sent = HEAD;  // the file's bytes up to here have gone out or are pending
  let broken = false;
  const flush = () => {
    if (!pendingLength) return;
    const part = pending.slice(0, pendingLength);
    postMessage({ type: 'part', bytes: part }, [part.buffer]);
    pendingLength = 0;
  };
  node.stream_ops = {
    ...node.stream_ops,
    write(stream, buffer, offset, length, position) {
      let at = position;
      let from = offset;
      let left = length;
      if (at < HEAD) {
        const n = Math.min(left, HEAD - at);
        head.set(buffer.subarray(from, from + n), at);
        headLength = Math.max(headLength, at + n);
        at += n;
        from += n;
        left -= n;
      }
      if (left > 0) {
        if (at !== sent + pendingLength) broken = true;  // not in order: cannot stream
        while (left > 0 && !broken) {
          const n = Math.min(left, PART - pendingLength);
          pending.set(buffer.subarray(from, from + n), pendingLength);
          pendingLength += n;
          from += n;
          left -= n;
          if (pendingLength === PART) {
            flush();
            sent += PART;
          }
        }
      }
      return length;
    },
  };
  return {
    // The head of the file, once it is complete; null if it could not be streamed.
    finish() {
      flush();
      if (broken) return null;
      return head.slice(0, headLength);
    },
  };
}

onmessage = async (e) => {
  const { wasm, entry, name, bytes, ext, muted } = e.data;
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
  const file = streamedFile(M, out);
  // A rendering takes the voices to leave out too.
  const status = entry === 'page_render'
    ? M.ccall(entry, 'number', ['string', 'string', 'number'], [name, out, muted || 0])
    : M.ccall(entry, 'number', ['string', 'string'], [name, out]);
  const head = file.finish();
  if (status !== 0 || !head) {
    postMessage({ type: 'done', lines: status !== 0 ? printed : ['Could not save: ' + out] });
    return;
  }
  postMessage({ type: 'done', head }, [head.buffer]);
};
