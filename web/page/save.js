// Saving off the page's thread: a worker of its own loads the module,
// makes the file by the C++ entry the page names (scrtool render's or
// export's code), reports how far it is, and hands the file over as it is
// written (save_worker.js), which resolves `done` with it as a Blob.
// Cancel ends the worker; when it has ended, all that the save took is
// free again.
export function saveInWorker(wasm, job, progress) {
  const worker = new Worker('save_worker.js', { type: 'module' });
  let finish;
  const done = new Promise((resolve) => { finish = resolve; });
  const end = (result) => {
    worker.terminate();
    finish(result);
  };
  // The file comes in parts after its head, which comes last; the parts
  // wait in a Blob, which the browser may keep out of the page's memory.
  let parts = new Blob([]);
  worker.onmessage = (e) => {
    const m = e.data;
    if (m.type === 'progress') progress(m.done, m.total);
    else if (m.type === 'part') parts = new Blob([parts, m.bytes]);
    else if (m.head) end({ file: new Blob([m.head, parts]) });
    else end(m);
  };
  worker.onerror = (e) => end({ lines: ['Could not save: ' + (e.message || 'the worker failed')] });
  worker.postMessage({ wasm, ...job });
  return { done, cancel: () => end({ cancelled: true }) };
}
