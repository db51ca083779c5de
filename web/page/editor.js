// The score editor: a piano roll of the score's notes on the tick grid,
// one voice written at a time with the mouse (click or drag to add, drag
// to move or lengthen, right-click to delete) and the keyboard (the
// computer's piano keys write at the cursor), undo and redo, and the
// score, bank and song saved. Every edit is the C++ score model's
// (editor_api.cpp); after each one the score is converted as an opened
// score is and the page plays the new song on from where it stands.
import { initInstruments } from './instruments.js';
import { KEY_NOTES } from './keyboard.js';

const $ = (id) => document.getElementById(id);
const VOICES = 11;
const TICK_W = 12;      // pixels a tick
const ROW_H = 7;        // pixels a semitone
const LEFT = 34;        // room for the note names
const TOP = 16;         // the ruler, where a click sets the cursor
const LOW = 36;         // the grid's notes at least, C2 up to C7
const HIGH = 97;
const LENGTHS = [1, 2, 3, 4, 6, 8, 12, 16];

let page = null;  // the page's hooks
const ed = {
  open: false,
  name: 'untitled',
  bank: null,        // { name, bytes } of the last bank opened
  score: null,       // { name, bytes } of the last score opened with it
  voice: 0,
  length: 2,
  cursor: 0,
  selected: null,    // { voice, start }
  notes: [], changes: [], rhythm: false,
  drag: null,
  lastEdit: null,    // milliseconds from the last edit to its song converted and loaded
  edits: 0,
  imports: 0,        // MIDI files imported
};

const template = `
  <h2 id="editor-heading">Write music</h2>
  <div class="editor-tools" role="toolbar" aria-label="Score">
    <button type="button" id="editor-new">New score</button>
    <button type="button" id="editor-new-rhythm">New score in rhythm mode</button>
    <button type="button" id="editor-edit" hidden>Edit the opened score</button>
    <span>A MIDI file opened is imported:
      <label class="check"><input type="checkbox" id="editor-real-time"> in real time</label>
      <label class="check"><input type="checkbox" id="editor-melodic"> melodic (drums
        dropped)</label></span>
  </div>
  <div id="editor-body" hidden>
    <div class="editor-tools" role="toolbar" aria-label="Writing">
      <label class="check"><input type="checkbox" id="editor-rhythm"> Rhythm mode</label>
      <label>Voice <select id="editor-voice"></select></label>
      <label>Instrument <select id="editor-instrument"></select></label>
      <label>Note length <select id="editor-length"></select></label>
      <button type="button" id="editor-undo" aria-keyshortcuts="Control+Z">Undo</button>
      <button type="button" id="editor-redo" aria-keyshortcuts="Control+Y">Redo</button>
      <button type="button" id="editor-delete" aria-keyshortcuts="Delete">Delete note</button>
      <button type="button" id="editor-play">Play from the cursor</button>
    </div>
    <p class="hint">Click or drag on the grid to add a note to the voice, drag a note to move
    it or its end to lengthen it, right-click (or Delete) to delete it. With the grid focused,
    the keys Z S X C ... (and Q 2 W ... an octave higher) write notes at the cursor, the arrows
    move the cursor or the chosen note, Home and End move it to the start and the end; a
    click on the ruler sets the cursor. Ctrl+Z undoes,
    Ctrl+Y redoes.</p>
    <div id="editor-box"><canvas id="editor-grid" tabindex="0"
      aria-label="Score: the notes of every voice on the tick grid"></canvas></div>
    <p id="editor-message" role="status"></p>
    <div class="editor-tools" role="group" aria-label="Save the score">
      <button type="button" id="editor-save-rol">Save the score (.rol)</button>
      <button type="button" id="editor-save-bnk">Save the bank (.bnk)</button>
      <button type="button" id="editor-save-scr">Save the song (.scr)</button>
    </div>
    <div id="instruments"></div>
  </div>`;

function say(text) { $('editor-message').textContent = text; }

// An edit by a C++ entry: made (then `done`, and the song remade), or
// refused with its reason shown.
function editThen(done, name, ...args) {
  const started = performance.now();
  const { result, lines } = page.call(name, ...args);
  if (!result) {
    say(lines.join(' '));
    return false;
  }
  say('');
  if (done) done();
  refresh(started);
  return true;
}
const edit = (name, ...args) => editThen(null, name, ...args);

// ---- Opening.

// Files the page was given ({ name, bytes, file }, as page.js reads
// them): a bank is kept for new scores, a score with it can be edited, a
// MIDI file is imported.
async function filesOpened(files) {
  const named = (pattern) => files.find((f) => pattern.test(f.name));
  const bank = named(/\.bnk$/i), score = named(/\.rol$/i), midi = named(/\.midi?$/i);
  if (bank) {
    // The bank model takes the bank whole, as far as info reads one.
    const limit = page.M._page_read_bytes(page.KIND.bank) - 1;
    ed.bank = { name: bank.name,
      bytes: new Uint8Array(await bank.file.slice(0, limit).arrayBuffer()) };
  }
  ed.score = score && bank ? { name: score.name, bytes: score.bytes } : null;
  $('editor-edit').hidden = !ed.score;
  if (midi) importMidi(midi.file);
}

async function exampleBank() {
  if (ed.bank) return ed.bank;
  try {
    const r = await fetch('examples/example.bnk');
    if (r.ok) ed.bank = { name: 'example.bnk', bytes: new Uint8Array(await r.arrayBuffer()) };
  } catch (e) { /* no example on this server */ }
  return ed.bank;
}

async function newScore(rhythm) {
  const bank = await exampleBank();
  if (!bank) { say('Open a bank (.bnk) first: the new score takes its instruments.'); return; }
  page.M.FS.writeFile('/work/editor.bnk', bank.bytes);
  if (!edit('editor_new', '/work/editor.bnk', rhythm ? 1 : 0)) return;
  started('untitled', bank.name);
}

// A MIDI file imported into a score with the bank, as scrtool import
// --bank makes it; what the import could not place is shown.
async function importMidi(file) {
  const bank = await exampleBank();
  if (!bank) { say('Open a bank (.bnk) with the MIDI file: the score takes its instruments.'); return; }
  const M = page.M;
  const limit = M._editor_midi_read_limit();
  M.FS.writeFile('/work/import.mid', new Uint8Array(await file.slice(0, limit).arrayBuffer()));
  M.FS.writeFile('/work/editor.bnk', bank.bytes);
  const { result, lines } = page.call('editor_import', '/work/import.mid', '/work/editor.bnk',
    $('editor-real-time').checked ? 1 : 0, $('editor-melodic').checked ? 1 : 0);
  M.FS.unlink('/work/import.mid');
  if (!result) { say(file.name + ': ' + lines.join(' ')); return; }
  say('');
  started(file.name.replace(/\.midi?$/i, ''), bank.name);
  ed.imported = lines;
  ed.imports += 1;
  if (!$('editor-message').textContent) say(lines.join('\n'));
}

function editOpened() {
  page.M.FS.writeFile('/work/editor.rol', ed.score.bytes);
  page.M.FS.writeFile('/work/editor.bnk', ed.bank.bytes);
  if (!edit('editor_open', '/work/editor.rol', '/work/editor.bnk')) return;
  started(ed.score.name.replace(/\.rol$/i, ''), ed.bank.name);
}

function started(name, bankName) {
  ed.open = true;
  ed.name = name;
  ed.bankName = bankName;
  ed.cursor = 0;
  ed.selected = null;
  $('editor-body').hidden = false;
  instruments.reload();
  fillVoices();
  refresh();
}

// ---- The score's state, after every edit.

function readNotes() {
  const M = page.M;
  const n = M._editor_notes();
  const c = M._editor_changes();
  const at = M._editor_words() >> 2;
  const w = M.HEAP32.subarray(at, at + 4 * n + 3 * c);
  ed.notes = [];
  for (let i = 0; i < n; ++i) {
    ed.notes.push({ voice: w[4 * i], start: w[4 * i + 1], note: w[4 * i + 2], length: w[4 * i + 3] });
  }
  ed.changes = [];
  for (let i = 0; i < c; ++i) {
    const k = 4 * n + 3 * i;
    ed.changes.push({ voice: w[k], tick: w[k + 1], instrument: w[k + 2] });
  }
  ed.rhythm = M._editor_rhythm() !== 0;
}

// Converts the score and hands the song to the page, which plays it on
// from where it stands; `since` is when the edit began.
function refresh(since) {
  readNotes();
  if (ed.selected && !noteAt(ed.selected.voice, ed.selected.start)) ed.selected = null;
  $('editor-rhythm').checked = ed.rhythm;
  $('editor-undo').disabled = !page.M._editor_can_undo();
  $('editor-redo').disabled = !page.M._editor_can_redo();
  $('editor-delete').disabled = !ed.selected;
  fillVoices();
  showInstrument();
  const out = '/work/' + ed.name + '.scr';
  const { result, lines } = page.call('editor_convert', out);
  if (result !== 0) {
    say(lines.join(' '));
  } else {
    ed.song = page.M.FS.readFile(out);
    const converted = performance.now() - since;
    const ready = page.replaceSong(ed.name + '.scr', ed.song);
    if (since !== undefined) {
      ready.then((loaded) => {
        ed.edits += 1;
        ed.lastEdit = { converted, loaded: loaded.at - since, caughtUp: loaded.caughtUp,
          count: ed.edits };
      });
    }
  }
  draw();
}

function noteAt(voice, start) {
  return ed.notes.find((n) => n.voice === voice && n.start === start);
}

// The voice's instrument at a tick: the last change at or before it.
function instrumentAt(voice, tick) {
  let found = -1;
  for (const c of ed.changes) if (c.voice === voice && c.tick <= tick) found = c.instrument;
  return found;
}

function voiceName(v) {
  const drum = page.percussionName(ed.rhythm, v);
  return 'voice ' + v + (drum ? ' (' + drum + ')' : '');
}

function fillVoices() {
  const select = $('editor-voice');
  const playing = ed.rhythm ? VOICES : 9;
  if (select.options.length !== playing || select.dataset.rhythm !== String(ed.rhythm)) {
    select.replaceChildren(...Array.from({ length: playing }, (_, v) => new Option(voiceName(v), v)));
    select.dataset.rhythm = String(ed.rhythm);
  }
  if (ed.voice >= playing) ed.voice = 0;
  select.value = String(ed.voice);
}

function showInstrument() {
  const select = $('editor-instrument');
  const names = instruments.names();
  if (select.options.length !== names.length ||
      [...select.options].some((o, i) => o.text !== names[i])) {
    select.replaceChildren(...names.map((name, i) => new Option(name, i)));
  }
  select.value = String(instrumentAt(ed.voice, ed.cursor));
}

// ---- The grid.

function range() {
  let low = LOW, high = HIGH;
  for (const n of ed.notes) { low = Math.min(low, n.note); high = Math.max(high, n.note + 1); }
  const end = ed.notes.reduce((e, n) => Math.max(e, n.start + n.length), 0);
  const ticks = Math.ceil((Math.max(end, ed.cursor) + 48) / 16) * 16;
  return { low, high, ticks };
}

function geometry() {
  const r = range();
  return { ...r, width: LEFT + r.ticks * TICK_W, height: TOP + (r.high - r.low) * ROW_H };
}

function colour(v) { return '#' + page.M._page_voice_colour(v).toString(16).padStart(6, '0'); }

function draw() {
  const canvas = $('editor-grid');
  const g0 = geometry();
  const ratio = window.devicePixelRatio || 1;
  if (canvas.width !== Math.round(g0.width * ratio) || canvas.height !== Math.round(g0.height * ratio)) {
    canvas.width = Math.round(g0.width * ratio);
    canvas.height = Math.round(g0.height * ratio);
    canvas.style.width = g0.width + 'px';
    canvas.style.height = g0.height + 'px';
  }
  const g = canvas.getContext('2d');
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.fillStyle = '#fff';
  g.fillRect(0, 0, g0.width, g0.height);
  const y = (note) => TOP + (g0.high - 1 - note) * ROW_H;
  g.font = '10px sans-serif';
  for (let n = g0.low; n < g0.high; ++n) {
    if ([1, 3, 6, 8, 10].includes(n % 12)) {
      g.fillStyle = '#f0f0f0';
      g.fillRect(LEFT, y(n), g0.width - LEFT, ROW_H);
    }
    if (n % 12 === 0) {
      g.fillStyle = '#ccc';
      g.fillRect(LEFT, y(n) + ROW_H - 1, g0.width - LEFT, 1);
      g.fillStyle = '#333';
      g.fillText('C' + (n / 12 - 1), 4, y(n) + ROW_H);
    }
  }
  for (let t = 0; t <= g0.ticks; ++t) {
    g.fillStyle = t % 16 === 0 ? '#bbb' : t % 4 === 0 ? '#ddd' : '#f4f4f4';
    g.fillRect(LEFT + t * TICK_W, TOP, 1, g0.height - TOP);
    if (t % 16 === 0) { g.fillStyle = '#333'; g.fillText(String(t), LEFT + t * TICK_W + 2, 11); }
  }
  // Other voices pale, the voice being written in full, the chosen note outlined.
  for (const pass of [false, true]) {
    for (const n of ed.notes) {
      if ((n.voice === ed.voice) !== pass) continue;
      g.globalAlpha = pass ? 1 : 0.3;
      g.fillStyle = colour(n.voice);
      g.fillRect(LEFT + n.start * TICK_W + 1, y(n.note) + 1, n.length * TICK_W - 2, ROW_H - 1);
    }
  }
  g.globalAlpha = 1;
  const s = ed.selected && noteAt(ed.selected.voice, ed.selected.start);
  if (s) {
    g.strokeStyle = '#000';
    g.lineWidth = 2;
    g.strokeRect(LEFT + s.start * TICK_W, y(s.note), s.length * TICK_W, ROW_H + 1);
  }
  const d = ed.drag;
  if (d && d.ghost) {
    g.strokeStyle = colour(ed.voice);
    g.setLineDash([3, 2]);
    g.lineWidth = 1;
    g.strokeRect(LEFT + d.ghost.start * TICK_W + 0.5, y(d.ghost.note) + 0.5,
      d.ghost.length * TICK_W - 1, ROW_H);
    g.setLineDash([]);
  }
  // The voice's instrument changes on the ruler, named.
  const names = instruments.names();
  g.font = '9px sans-serif';
  for (const c of ed.changes) {
    if (c.voice !== ed.voice) continue;
    const x = LEFT + c.tick * TICK_W;
    g.fillStyle = colour(c.voice);
    g.beginPath();
    g.moveTo(x, TOP - 7);
    g.lineTo(x + 6, TOP - 7);
    g.lineTo(x, TOP);
    g.closePath();
    g.fill();
    g.fillStyle = '#333';
    g.fillText(names[c.instrument] || '?', x + 8, TOP - 1);
  }
  g.fillStyle = '#1f77b4';
  g.fillRect(LEFT + ed.cursor * TICK_W - 1, 0, 2, g0.height);
  const tick = page.position().exactTick;
  if (tick >= 0) {
    g.fillStyle = '#c00';
    g.fillRect(LEFT + tick * TICK_W - 1, TOP, 2, g0.height - TOP);
  }
}

function drawWhilePlaying() {
  if (ed.open) draw();
  requestAnimationFrame(drawWhilePlaying);
}

function at(e) {
  const r = $('editor-grid').getBoundingClientRect();
  const x = e.clientX - r.left, y = e.clientY - r.top;
  const g0 = geometry();
  return {
    x, ruler: y < TOP,
    tick: Math.max(0, Math.floor((x - LEFT) / TICK_W)),
    note: g0.high - 1 - Math.floor((y - TOP) / ROW_H),
  };
}

// The note under a point: of the voice being written first, else any.
function hit(p) {
  const under = (n) => n.note === p.note && p.tick >= n.start && p.tick < n.start + n.length;
  return ed.notes.find((n) => n.voice === ed.voice && under(n)) || ed.notes.find(under);
}

function pointerDown(e) {
  if (e.button !== 0) return;
  const p = at(e);
  $('editor-grid').focus();
  if (p.ruler) { ed.cursor = p.tick; showInstrument(); draw(); return; }
  const n = hit(p);
  if (n) {
    chooseVoice(n.voice);
    ed.selected = { voice: n.voice, start: n.start };
    $('editor-delete').disabled = false;
    const endX = LEFT + (n.start + n.length) * TICK_W;
    ed.drag = { kind: endX - p.x <= 5 ? 'length' : 'move', from: p, note: n,
      ghost: { ...n } };
  } else {
    ed.drag = { kind: 'add', from: p, ghost: { start: p.tick, note: p.note, length: ed.length } };
  }
  $('editor-grid').setPointerCapture(e.pointerId);
  draw();
}

function pointerMove(e) {
  const d = ed.drag;
  if (!d) return;
  const p = at(e);
  const dt = p.tick - d.from.tick;
  if (d.kind === 'add') {
    d.ghost.length = dt > 0 ? dt + 1 : ed.length;
  } else if (d.kind === 'move') {
    d.ghost.start = Math.max(0, d.note.start + dt);
    d.ghost.note = d.note.note + (p.note - d.from.note);
  } else {
    d.ghost.length = Math.max(1, Math.round((p.x - LEFT) / TICK_W) - d.note.start);
  }
  d.moved = true;
  draw();
}

function pointerUp() {
  const d = ed.drag;
  ed.drag = null;
  if (!d) return;
  const g = d.ghost;
  if (d.kind === 'add') {
    editThen(() => {
      ed.selected = { voice: ed.voice, start: g.start };
      ed.cursor = g.start + g.length;
    }, 'editor_add', ed.voice, g.start, g.note, g.length);
  } else if (d.kind === 'move' && (g.start !== d.note.start || g.note !== d.note.note)) {
    editThen(() => { ed.selected = { voice: d.note.voice, start: g.start }; },
      'editor_move', d.note.voice, d.note.start, g.start, g.note);
  } else if (d.kind === 'length' && g.length !== d.note.length) {
    edit('editor_set_length', d.note.voice, d.note.start, g.length);
  }
  draw();
}

function deleteNote(voice, start) {
  editThen(() => { ed.selected = null; }, 'editor_delete', voice, start);
}

function chooseVoice(v) {
  ed.voice = v;
  $('editor-voice').value = String(v);
  showInstrument();
}

// Keys on the focused grid: the piano keys write a note at the cursor,
// the arrows move the cursor or the chosen note, Delete deletes it.
function gridKey(e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  const key = e.key.toLowerCase();
  if (key in KEY_NOTES) {
    e.preventDefault();
    const note = KEY_NOTES[key];
    const tick = ed.cursor;
    editThen(() => {
      ed.selected = { voice: ed.voice, start: tick };
      ed.cursor = tick + ed.length;
    }, 'editor_add', ed.voice, tick, note, ed.length);
    return;
  }
  const s = ed.selected && noteAt(ed.selected.voice, ed.selected.start);
  const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] }[e.key];
  if (step) {
    e.preventDefault();
    if (s) {
      const to = Math.max(0, s.start + step[0]);
      editThen(() => { ed.selected = { voice: s.voice, start: to }; },
        'editor_move', s.voice, s.start, to, s.note + step[1]);
    } else {
      ed.cursor = Math.max(0, ed.cursor + step[0]);
      showInstrument();
      draw();
    }
  } else if ((e.key === 'Delete' || e.key === 'Backspace') && s) {
    e.preventDefault();
    deleteNote(s.voice, s.start);
  } else if (e.key === 'Escape') {
    ed.selected = null;
    draw();
  } else if (e.key === 'Home' || e.key === 'End') {
    e.preventDefault();
    ed.cursor = e.key === 'Home' ? 0 : ed.notes.reduce((end, n) => Math.max(end, n.start + n.length), 0);
    showInstrument();
    draw();
  }
}

function undoRedo(which) {
  if (!page.M[`_editor_can_${which}`]()) return;
  page.M[`_editor_${which}`]();
  refresh(performance.now());
}

// Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) anywhere but in a text field.
function documentKey(e) {
  if (!ed.open || !(e.ctrlKey || e.metaKey)) return;
  if (e.target.tagName === 'INPUT' && e.target.type === 'text') return;
  const key = e.key.toLowerCase();
  if (key === 'z' && !e.shiftKey) { e.preventDefault(); undoRedo('undo'); }
  else if (key === 'y' || (key === 'z' && e.shiftKey)) { e.preventDefault(); undoRedo('redo'); }
}

function save(entry, ext, type) {
  const out = '/out/' + ed.name + '.' + ext;
  if (!page.call(entry, out).result) { say('Could not write ' + out); return; }
  page.download(ed.name + '.' + ext, page.M.FS.readFile(out), type);
  page.M.FS.unlink(out);
}

let instruments = null;

// Sets the editor up in its section; `hooks` are the page's: M, call,
// replaceSong(name, bytes) -> Promise, position(), seekToTick(tick),
// play(), download(name, bytes, type), KIND (the input kinds' numbers),
// percussionName(rhythm, voice),
// preview(bytes) -> Promise.
export function initEditor(section, hooks) {
  page = hooks;
  section.innerHTML = template;
  section.hidden = false;
  instruments = initInstruments($('instruments'), hooks, {
    changed: () => refresh(performance.now()),
    say,
  });
  $('editor-length').replaceChildren(...LENGTHS.map((n) =>
    new Option(n + (n === 1 ? ' tick' : ' ticks'), n)));
  $('editor-length').value = String(ed.length);
  $('editor-length').addEventListener('change', (e) => { ed.length = Number(e.target.value); });
  $('editor-new').addEventListener('click', () => newScore(false));
  $('editor-new-rhythm').addEventListener('click', () => newScore(true));
  $('editor-edit').addEventListener('click', editOpened);
  $('editor-rhythm').addEventListener('change', (e) => {
    edit('editor_set_rhythm', e.target.checked ? 1 : 0);
    $('editor-rhythm').checked = ed.rhythm;
  });
  $('editor-voice').addEventListener('change', (e) => { chooseVoice(Number(e.target.value)); draw(); });
  $('editor-instrument').addEventListener('change', (e) => {
    edit('editor_set_instrument', ed.voice, ed.cursor, Number(e.target.value));
    instruments.choose(Number(e.target.value));
  });
  $('editor-undo').addEventListener('click', () => undoRedo('undo'));
  $('editor-redo').addEventListener('click', () => undoRedo('redo'));
  $('editor-delete').addEventListener('click', () => {
    if (ed.selected) deleteNote(ed.selected.voice, ed.selected.start);
  });
  $('editor-play').addEventListener('click', () => { page.seekToTick(ed.cursor); page.play(); });
  $('editor-save-rol').addEventListener('click', () =>
    save('editor_write_score', 'rol', 'application/octet-stream'));
  $('editor-save-bnk').addEventListener('click', () =>
    save('editor_write_bank', 'bnk', 'application/octet-stream'));
  $('editor-save-scr').addEventListener('click', () => {
    if (ed.song) page.download(ed.name + '.scr', ed.song, 'application/octet-stream');
  });
  const grid = $('editor-grid');
  grid.addEventListener('pointerdown', pointerDown);
  grid.addEventListener('pointermove', pointerMove);
  grid.addEventListener('pointerup', pointerUp);
  grid.addEventListener('pointercancel', () => { ed.drag = null; draw(); });
  grid.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    const n = hit(at(e));
    if (n) deleteNote(n.voice, n.start);
  });
  grid.addEventListener('keydown', gridKey);
  document.addEventListener('keydown', documentKey);
  requestAnimationFrame(drawWhilePlaying);
  return {
    filesOpened,
    // What the browser tests read.
    state: () => ({ open: ed.open, name: ed.name, imported: ed.imported, imports: ed.imports, voice: ed.voice, cursor: ed.cursor,
      notes: ed.notes, changes: ed.changes, rhythm: ed.rhythm,
      selected: ed.selected, message: $('editor-message').textContent,
      lastEdit: ed.lastEdit, canUndo: !$('editor-undo').disabled,
      canRedo: !$('editor-redo').disabled }),
    // Where a tick and note lie on the grid, in CSS pixels from its corner.
    pointOf: (tick, note) => ({ x: LEFT + tick * TICK_W + 2,
      y: TOP + (geometry().high - 1 - note) * ROW_H + ROW_H / 2 }),
    instruments: () => instruments.state(),
  };
}
