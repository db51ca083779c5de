// The page: files in, the C++ module's answers shown, the audio worklet
// driven, the piano roll painted, what you hear saved. Everything a song
// is made of (conversion, checking, timeline, rendering, MIDI) is the
// module's; this file only moves bytes and paints.
import createScrModule from './scrweb.js';
import { readTimeline, paintRoll, paintPlayhead, tickOfX, voicesPlaying } from './roll.js';
import { VoiceControls } from './voices.js';
import { entriesOf, Playlist } from './playlist.js';
import { mediaSession } from './media_session.js';
import { saveInWorker } from './save.js';
import { initEditor } from './editor.js';

const $ = (id) => document.getElementById(id);
const VOICES = 11;

// The C++ module on the main thread, its text output collected per call.
let M = null;
let wasmBytes = null;
let printed = [];
async function loadModule() {
  const started = performance.now();
  wasmBytes = await (await fetch('scrweb.wasm')).arrayBuffer();
  M = await createScrModule({
    wasmBinary: wasmBytes,
    print: (line) => printed.push(line),
    printErr: (line) => printed.push(line),
  });
  for (const dir of ['/songs', '/work', '/out']) M.FS.mkdir(dir);
  // Songs are named as the person's files are, without a folder.
  M.FS.chdir('/songs');
  loadTimes.module = performance.now() - started;
}
const loadTimes = {};

// Calls a C++ entry with string and number arguments; returns its result
// and the lines it printed.
function call(name, ...args) {
  printed = [];
  const types = args.map((a) => (typeof a === 'string' ? 'string' : 'number'));
  const result = M.ccall(name, 'number', types, args);
  return { result, lines: printed };
}

const state = {
  song: null,         // { name, path, bytes, passSamples, timeline }, or for a
                      // VGM file { name, vgm, samples, passSamples }
  playing: false,
  samples: 0,         // chip samples played since the song's start
  loop: true,
  volume: 0.8,
  verdict: '',
  valid: null,
  reports: 0,
  worklet: null,      // the last position report
  opened: 0,          // songs opened so far: the worklet's reports carry the
                      // number of the song they are about, and those about
                      // another than the one open now are old news
};

// ---- Audio: one context at the chip's own rate, one worklet node.

// The context asks for the chip's rate; a browser may run it at another
// (its device's), and then the worklet's module converts the chip's
// samples to the rate it runs at. It is made once, on the first Play,
// however many clicks come before it is ready.
let audio = null;
let audioMaking = null;
function ensureAudio() {
  if (!audioMaking) audioMaking = makeAudio();
  return audioMaking;
}

async function makeAudio() {
  const rate = window.scrPage.contextRate || M._page_native_rate();
  const ctx = new AudioContext({ sampleRate: rate, latencyHint: 'playback' });
  const node = await workletNode(ctx);
  const gain = ctx.createGain();
  gain.gain.value = state.volume;
  node.connect(gain).connect(ctx.destination);
  node.port.onmessage = (e) => fromWorklet(e.data);
  audio = { ctx, node, gain };
  showRate();
  return audio;
}

async function workletNode(ctx) {
  await ctx.audioWorklet.addModule('worklet.js');
  const node = new AudioWorkletNode(ctx, 'song-player', {
    numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
    processorOptions: { wasm: wasmBytes, rate: ctx.sampleRate },
  });
  await new Promise((resolve) => {
    node.port.onmessage = (e) => { if (e.data.type === 'ready') resolve(); };
  });
  return node;
}

// Sends a message ({ message, transfer } for one that hands buffers
// over) to the worklet and waits for the reply of `type`.
function ask(node, message, type) {
  return new Promise((resolve) => {
    const before = node.port.onmessage;
    node.port.onmessage = (e) => {
      if (before) before(e);
      if (e.data.type === type) {
        node.port.onmessage = before;
        resolve(e.data);
      }
    };
    if (message.message) node.port.postMessage(message.message, message.transfer);
    else node.port.postMessage(message);
  });
}

function fromWorklet(m) {
  if (m.song !== state.song?.id) return;  // about a song no longer open
  if (m.type === 'position') {
    state.samples = m.samples;
    state.playing = m.playing;
    state.reports += 1;
    state.worklet = m;
    if (m.peaks) voiceControls.showLevels(m.peaks);
    showPosition();
  } else if (m.type === 'ended') {
    state.playing = false;
    showPosition();
    if (playlist.hasNext()) pick(playlist.at + 1, true);
  }
}

async function openInWorklet(song, play) {
  const { node } = await ensureAudio();
  await ask(node, openMessage(song, state.loop, play), 'opened');
}

// What the worklet needs to play a song (its file) or a VGM file (its
// samples, a copy handed over), and the number it reports it by.
function openMessage(song, loop, play) {
  if (song.vgm) {
    const samples = song.samples.slice();
    return { message: { type: 'open', song: song.id, samples, loop, play },
      transfer: [samples.buffer] };
  }
  return { message: { type: 'open', song: song.id, bytes: song.bytes,
    passSamples: song.passSamples, loop, play, muted: voiceControls.mask() } };
}

// Plays the open song. A second click while the first still sets up the
// audio finds the same context, and a Pause meanwhile wins.
async function play() {
  const song = state.song;
  if (!song || !song.passSamples) return;
  state.playing = true;
  showPosition();
  const a = await ensureAudio();
  a.ctx.resume();
  if (!song.inWorklet) {
    song.inWorklet = true;
    await openInWorklet(song, false);
    if (state.samples) a.node.port.postMessage({ type: 'seek', sample: state.samples });
  }
  if (state.song !== song || !state.playing) return;
  if (!state.loop && state.samples >= song.passSamples) seekTo(0);
  a.node.port.postMessage({ type: 'play' });
  // Without a gesture the browser keeps the context suspended.
  setTimeout(() => {
    if (a.ctx.state !== 'running' && state.song === song && state.playing) {
      state.playing = false;
      a.node.port.postMessage({ type: 'pause' });
      showPosition();
    }
  }, 1000);
}

function pause() {
  if (audio) audio.node.port.postMessage({ type: 'pause' });
  state.playing = false;
  showPosition();
}

function togglePlay() {
  if (state.playing) pause(); else play();
}

function stop() {
  pause();
  seekTo(0);
}

// Moves the song to chip sample `sample` (within the first pass).
function seekTo(sample) {
  if (!state.song) return;
  state.samples = sample;
  if (audio && state.song.inWorklet) audio.node.port.postMessage({ type: 'seek', sample });
  showPosition();
}

function seekToTick(tick) {
  if (!state.song) return;
  const t = state.song.timeline;
  const last = Math.max(t.passTicks - 1, 0);
  seekTo(M._page_sample_of_tick(Math.min(Math.max(tick, 0), last)));
}

// ---- Where the song stands.

function clock(seconds) {
  const m = Math.floor(seconds / 60);
  const s = seconds - 60 * m;
  return m + ':' + s.toFixed(1).padStart(4, '0');
}

// The position as the page shows it: the time since the start, and the
// tick and pass the song is in.
function position() {
  const s = state.song;
  const seconds = M._page_seconds_of_samples(state.samples);
  if (s && s.vgm) return { seconds, tick: 0, exactTick: -1, pass: 1 };
  const tick = M._page_tick_at_sample(state.samples);
  const passTicks = s ? s.timeline.passTicks : 0;
  const whole = Math.max(Math.floor(tick), 0);
  return {
    seconds,
    tick: passTicks ? whole % passTicks : whole,
    exactTick: passTicks && tick >= 0 ? tick % passTicks : tick,
    pass: passTicks ? Math.floor(whole / passTicks) + 1 : 1,
  };
}

let playheadPending = false;
function showPosition() {
  const p = position();
  const s = state.song;
  // While looping the time runs within the pass (the pass number counts on).
  const within = s && s.passSamples && state.samples > s.passSamples
    ? M._page_seconds_of_samples(state.samples % s.passSamples) : p.seconds;
  $('time').textContent = clock(within);
  $('tick').textContent = p.tick;
  $('pass').textContent = p.pass;
  $('play').textContent = state.playing ? 'Pause' : 'Play';
  const roll = $('roll');
  roll.setAttribute('aria-valuenow', String(p.tick));
  roll.setAttribute('aria-valuetext', 'tick ' + p.tick + ', ' + clock(p.seconds));
  $('seek').value = String(state.samples);
  $('seek').setAttribute('aria-valuetext', clock(p.seconds));
  if (!playheadPending && state.song && state.song.painted) {
    playheadPending = true;
    requestAnimationFrame(() => {
      playheadPending = false;
      // The song may have changed since: only a painted roll has a playhead.
      const now = state.song;
      if (now && now.painted) paintPlayhead(roll, now.painted, now.timeline, position().exactTick);
    });
  }
  media.show(s ? s.name : '', state.playing);
  $('previous').disabled = !playlist.hasPrevious();
  $('next').disabled = !playlist.hasNext();
  $('previous').hidden = $('next').hidden = playlist.entries.length < 2;
}

// ---- Opening files.

function stem(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// What the page does with each file is the module's to say (page_input_kind:
// a VGM file by its start, a score or bank by its name, anything else a
// song), and so is how much of it is read (page_read_bytes, one byte past
// the host's bound, so that a longer file is too long as on the host; of a
// bank, the parts the converter reads, later).
const KIND = { song: 0, score: 1, bank: 2, vgm: 3 };
async function readInput(f) {
  const head = new Uint8Array(await f.slice(0, 4).arrayBuffer());
  const kind = M.ccall('page_input_kind', 'number', ['string', 'array', 'number'],
    [f.name, head, head.length]);
  const bytes = kind === KIND.bank ? null
    : new Uint8Array(await f.slice(0, M._page_read_bytes(kind)).arrayBuffer());
  return { name: f.name, size: f.size, kind, bytes, file: f };
}

// The ranges of a bank file that the converter reads, each read as the
// module asks for it (page_bank_next_at and _length) and handed over.
async function readBank(bank) {
  M._page_bank_start(bank.size);
  for (let n = 0; M._page_bank_next_length() > 0; ++n) {
    const at = M._page_bank_next_at();
    const piece = bank.file.slice(at, at + M._page_bank_next_length());
    const path = '/work/bank.' + n;
    M.FS.writeFile(path, new Uint8Array(await piece.arrayBuffer()));
    call('page_bank_add', path);
    M.FS.unlink(path);
  }
}

async function openFiles(files) {
  if (!M) return;
  const read = await Promise.all([...files].map(readInput));
  await openList(read, true);
}

// The kind of a file read, by the module's word, for the playlist.
function kindOf(f) {
  return Object.keys(KIND).find((k) => KIND[k] === f.kind) || '';
}

// Files read (readInput) become the playlist, and its first entry opens
// (playing at once when the visitor asked for it).
async function openList(read, playNow) {
  // The editor keeps a bank for new scores and imports a MIDI file.
  if (editor) await editor.filesOpened(read);
  const midi = (f) => /\.midi?$/i.test(f.name);
  const entries = entriesOf(read.filter((f) => !midi(f)), kindOf);
  $('open-message').textContent = '';
  if (!entries.length && read.some(midi)) {
    $('open-message').textContent = 'A MIDI file: imported into a score below, under Write music.';
  } else if (!entries.length) {
    // Every file is an entry but a bank (anything else is read as a song).
    $('open-message').textContent = 'A bank alone is not a song: open a score (.rol) ' +
      'together with it, or a song (.scr) or VGM file (.vgm, .vgz).';
  } else {
    playlist.set(entries);
    await openEntry(playlist.current, playNow);
  }
  window.scrPage.opened += 1;
}

// Opens playlist entry i, playing it when `playNow`.
async function pick(i, playNow) {
  if (!playlist.go(i)) return;
  await openEntry(playlist.current, playNow);
}

async function openEntry(entry, playNow) {
  pause();
  if (saving) saving.cancel();
  if (entry.kind !== 'score') state.conversion = null;
  $('save-message').textContent = '';
  $('conversion').hidden = entry.kind !== 'score';
  if (entry.kind === 'score') await convert(entry.file, entry.bank);
  else if (entry.kind === 'song') openSong(entry.file.name, entry.file.bytes);
  else openVgm(entry.file.name, entry.file.bytes);
  playlist.judged(state.verdictLine, state.valid);
  showHint();
  if (playNow && (window.scrPage.playOnOpen ?? true) && state.song.passSamples) await play();
}

// The converter's core on the score and bank, printing what rolconv
// prints; a converted song opens at once.
async function convert(score, bank) {
  M.FS.writeFile('/work/score.rol', score.bytes);
  if (bank) await readBank(bank);
  const out = '/work/' + stem(score.name) + '.scr';
  if (M.FS.analyzePath(out).exists) M.FS.unlink(out);
  const { result, lines } = call('page_convert', '/work/score.rol', bank ? 1 : 0, out, score.size);
  $('conversion').hidden = false;
  $('conversion').open = result !== 0;
  $('conversion-name').textContent = score.name + (bank ? ' with ' + bank.name : ', no bank');
  $('converter-output').textContent = lines.join('\n');
  state.conversion = { status: result, lines, name: stem(score.name) + '.scr' };
  if (result === 0) {
    state.conversion.bytes = M.FS.readFile(out);
    openSong(state.conversion.name, state.conversion.bytes);
  } else {
    unplayable(score.name, 'rolconv: ' + (lines[lines.length - 1] || 'failed'));
  }
  $('save-scr').hidden = false;
  $('save-scr').disabled = result !== 0;
}

// A file that gives nothing to play: its name and why, the controls off.
function unplayable(name, why) {
  state.song = { id: ++state.opened, name, passSamples: 0, timeline: { passTicks: 0 } };
  state.samples = 0;
  state.valid = false;
  state.verdict = why;
  state.verdictLine = why;
  $('song').hidden = false;
  $('song-name').textContent = name;
  $('verdict-line').textContent = why;
  $('verdict-line').className = 'invalid';
  $('verdict').textContent = '';
  $('summary').textContent = '';
  $('listing').textContent = '';
  for (const id of ['play', 'stop', 'save-wav', 'save-midi', 'save-vgm']) $(id).disabled = true;
  $('roll-box').hidden = true;
  $('vgm-seek').hidden = true;
  $('legend').replaceChildren();
  $('length').textContent = clock(0);
  showPosition();
}

// `edited`: the editor's song of that number, shown at the position the
// last one had.
function openSong(name, bytes, edited = 0) {
  forgetVgmWav();
  $('save-scr').hidden = !state.conversion || state.conversion.name !== name;
  const path = name;
  M.FS.writeFile(path, bytes);
  const info = call('page_info', path);
  const lines = info.lines;
  const end = lines.findIndex((l) => /^(instrument \d+ at|events from)/.test(l));
  const verdict = lines.filter((l) => /^(warning:|valid:|invalid)/.test(l));
  state.verdict = verdict.join('\n');
  state.valid = info.result === 0;
  $('song').hidden = false;
  $('song-name').textContent = name;
  $('summary').textContent = lines.slice(0, end < 0 ? lines.length : end)
    .filter((l) => !verdict.includes(l)).join('\n');
  $('verdict').textContent = state.verdict;
  $('verdict').className = state.valid ? '' : 'invalid';
  $('listing').textContent = lines.join('\n');

  const song = { id: edited || ++state.opened, name, path, bytes, edited: Boolean(edited),
    passSamples: call('page_pass_samples', path, 1).result };
  state.song = song;
  if (!edited) state.samples = 0;
  $('vgm-seek').hidden = true;
  $('song-position').hidden = false;
  $('save-midi').hidden = false;
  $('save-vgm').hidden = false;
  $('length').textContent = clock(M._page_seconds_of_samples(song.passSamples));
  const playable = song.passSamples > 0;
  for (const id of ['play', 'stop', 'save-wav', 'save-midi', 'save-vgm']) {
    $(id).disabled = !playable;
  }
  // One line: the last of the verdict, which is the one that decides.
  state.verdictLine = verdict[verdict.length - 1] || '';
  if (!playable) {
    song.timeline = { passTicks: 0 };
    $('roll-box').hidden = true;
    $('legend').replaceChildren();
    state.verdictLine = 'The player does not load it: ' +
      M.UTF8ToString(M._page_load_failed_text()).trim() + ' (' + state.verdictLine + ')';
    showVerdictLine();
    showPosition();
    return;
  }
  showVerdictLine();
  $('roll-box').hidden = false;
  drawRoll();
  showPosition();
}

// A VGM file: scrtool info's summary and its verdict on rendering it,
// and the chip's samples rendered here once, which the worklet plays and
// a WAV file holds.
function openVgm(name, bytes) {
  forgetVgmWav();
  $('save-scr').hidden = true;
  M.FS.writeFile(name, bytes);
  const info = call('page_info', name);
  const verdict = info.lines.filter((l) => l.startsWith('render:'));
  let samples = new Int16Array(0);
  const wav = '/out/vgm.wav';  // titled by the file's name, as scrtool render titles it
  if (info.result === 0) {
    const n = call('page_vgm_render', name, wav).result;
    if (n) {
      // The samples end the file.
      const bytes = M.FS.readFile(wav);
      samples = new Int16Array(bytes.slice(bytes.length - 2 * n).buffer);
    }
  }
  M.FS.unlink(name);
  state.valid = samples.length > 0;
  state.verdict = verdict.join('\n');
  state.verdictLine = verdict[verdict.length - 1] || '';
  if (info.result === 0 && !samples.length) {
    // scrtool render plays it; this page does not, and says so alone.
    state.verdictLine = 'This page plays VGM files of up to ' + M._page_vgm_max_seconds() +
      ' s, and this one is longer: scrtool render plays it.';
  }
  $('song').hidden = false;
  $('song-name').textContent = name;
  $('verdict').textContent = state.verdict;
  $('verdict').className = state.valid ? '' : 'invalid';
  showVerdictLine();
  $('summary').textContent = info.lines.filter((l) => !l.startsWith('render:')).join('\n');
  $('listing').textContent = info.lines.join('\n');
  state.song = { id: ++state.opened, name, vgm: true, samples, passSamples: samples.length, wav,
    timeline: { passTicks: 0 } };
  state.samples = 0;
  $('length').textContent = clock(M._page_seconds_of_samples(samples.length));
  for (const id of ['play', 'stop', 'save-wav']) $(id).disabled = !samples.length;
  $('save-midi').hidden = true;
  $('save-vgm').hidden = true;
  $('roll-box').hidden = true;
  $('legend').replaceChildren();
  $('song-position').hidden = true;
  $('vgm-seek').hidden = !samples.length;
  $('seek').max = String(Math.max(samples.length - 1, 0));
  showPosition();
}

function showVerdictLine() {
  $('verdict-line').textContent = state.verdictLine;
  $('verdict-line').className = state.valid ? '' : 'invalid';
}

// What the controls do, for this kind of file and this kind of screen.
// How far the arrow keys move the position outside the roll.
const SEEK_KEY_SECONDS = 5;

function showHint() {
  const touch = window.matchMedia('(pointer: coarse)').matches;
  const s = state.song;
  let hint = '';
  if (s && s.passSamples && !s.vgm) {
    hint = touch ? 'Tap the piano roll to play from there.'
      : 'Space plays and pauses, ← and → move 5 s. Click the piano roll to play from there; ' +
        'with it focused, the arrow keys move a tick (with Shift, ten), Home and End go to ' +
        'the ends.';
  } else if (s && s.passSamples) {
    hint = touch ? 'Drag the position to play from there.'
      : 'Space plays and pauses, ← and → move 5 s; the position slider moves through the file.';
  }
  $('hint').textContent = hint;
  $('hint').hidden = !hint;
}

// The rate the context runs at, when it is not the chip's: the module
// converts the chip's samples to it.
function showRate() {
  const native = M._page_native_rate();
  const rate = audio.ctx.sampleRate;
  $('rate-note').hidden = rate === native;
  $('rate-note').textContent = 'The browser plays at ' + rate + ' Hz: the chip\'s ' + native +
    ' Hz samples are converted to it here.';
}

// ---- The piano roll.

const voices = [];
function voiceTable(rhythm) {
  voices.length = 0;
  for (let v = 0; v < VOICES; ++v) {
    const name = M.UTF8ToString(M.ccall('page_percussion_name', 'number', ['number', 'number'],
      [rhythm ? 1 : 0, v]));
    voices.push({ colour: M._page_voice_colour(v), name, percussion: name !== '' });
  }
  return voices;
}

// The names of the timeline's words, as the C++ writes them.
let fieldNames = null;
function timelineFields() {
  const names = (r) => M.UTF8ToString(M._page_timeline_fields(r)).trim().split(' ');
  fieldNames = fieldNames || { header: names(0), note: names(1), mark: names(2) };
  return fieldNames;
}

function drawRoll() {
  const song = state.song;
  const width = Math.max(320, Math.floor($('roll-box').clientWidth || 1200));
  const words = call('page_timeline', song.path, width).result;
  const at = M._page_timeline_words() >> 2;
  const t = readTimeline(M.HEAP32.subarray(at, at + words), timelineFields());
  song.timeline = t;
  const roll = $('roll');
  roll.setAttribute('aria-valuemax', String(Math.max(t.passTicks - 1, 0)));
  paintRoll(roll, t, voiceTable(t.rhythm), M._page_tick_seconds());
  const painted = document.createElement('canvas');
  painted.width = roll.width;
  painted.height = roll.height;
  painted.getContext('2d').drawImage(roll, 0, 0);
  song.painted = painted;
  voiceControls.start(song);
  voiceControls.clear();
  const shares = t.rhythm ? M.UTF8ToString(M._page_shared_operators()) : '';
  $('legend').replaceChildren(...voicesPlaying(t).map((v) => voiceControls.item(v,
    M.UTF8ToString(M._page_voice_label(v)), voices[v].colour,
    t.rhythm && v >= SHARING_VOICE ? shares : '')));
  $('voice-note').hidden = !shares;
  $('voice-note').textContent = shares ? 'Mute (M) and solo (S) leave voices out of the sum; ' +
    shares + '.' : '';
}

// The rhythm voices that share a channel's operators: 7 to 10.
const SHARING_VOICE = 7;

// Mute and solo: what plays changes at once, the meters show each voice.
// The worklet takes the mask whatever it plays (an edited song may reach
// it before the page counts it as there).
const voiceControls = new VoiceControls(VOICES, (mask) => {
  if (audio) audio.node.port.postMessage({ type: 'voices', muted: mask });
});

// ---- The editor's songs.

// The editor's song after an edit: it replaces the one the worklet plays
// at the same position, playing or not, sent before the page redraws.
// Resolves with the performance.now() at which the worklet had it ready,
// and whether its second instance caught up with the song playing.
function replaceSong(name, bytes) {
  const playable = audio && state.song && state.song.inWorklet && !state.song.vgm;
  const id = ++state.opened;
  let ready = null;
  if (playable) {
    M.FS.writeFile(name, bytes);
    const passSamples = call('page_pass_samples', name, 1).result;
    if (passSamples) {
      const sent = performance.now();
      ready = ask(audio.node, { type: 'reload', song: id, bytes, passSamples,
        sent: Date.now() }, 'reloaded').then((m) => ({ at: sent + m.readyAfter,
        caughtUp: Boolean(m.caughtUp) }));
    }
  }
  openSong(name, bytes, id);
  if (ready) state.song.inWorklet = true;
  return ready || Promise.resolve({ at: performance.now(), caughtUp: false });
}

// A song played beside the one playing, once: the editor's instrument
// heard on its keyboard.
let previewNode = null;
async function preview(bytes) {
  const a = await ensureAudio();
  await a.ctx.resume();
  if (!previewNode) {
    previewNode = await workletNode(a.ctx);
    previewNode.connect(a.gain);
    previewNode.port.onmessage = (e) => {
      if (e.data.type === 'position') state.previewSamples = e.data.samples;
    };
  }
  M.FS.writeFile('/work/preview.scr', bytes);
  const passSamples = call('page_pass_samples', '/work/preview.scr', 1).result;
  previewNode.port.postMessage({ type: 'open', song: 0, bytes, passSamples, loop: false,
    play: true });
}

// ---- Saving.

// Hands over `bytes` (an array or a Blob) as a file `name`.
function download(name, bytes, type) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  const size = bytes.size ?? bytes.length;
  state.saved = { name, size };
  $('save-message').textContent = 'Saved ' + name + ' (' + size + ' bytes).';
}

// Saves what the C++ entry `entry` makes of the song in a file of the
// extension `ext`, made in a worker of its own (the page goes on, a bar
// shows how far it is, Cancel ends it) within the page's bound on length.
let saving = null;
async function saveOutput(entry, ext, type) {
  if (saving) return;
  const song = state.song;
  const seconds = M._page_seconds_of_samples(song.passSamples);
  const most = M._page_save_max_seconds();
  if (entry === 'page_render' && seconds > most) {
    $('save-message').textContent = 'A pass of this song lasts ' + clock(seconds) +
      ': the page saves at most ' + most / 60 + ' minutes; scrtool render saves it.';
    return;
  }
  const name = stem(song.name) + '.' + ext;
  $('save-progress').hidden = false;
  $('save-bar').value = 0;
  $('save-message').textContent = 'Saving ' + name + '...';
  // A sound file leaves out the voices muted, as heard; the register
  // stream and the MIDI file hold every voice.
  const muted = ext === 'wav' ? voiceControls.mask() : 0;
  saving = saveInWorker(wasmBytes, { entry, name: song.name, bytes: song.bytes, ext, muted },
    (done, total) => { $('save-bar').value = total ? done / total : 0; });
  const result = await saving.done;
  saving = null;
  $('save-progress').hidden = true;
  if (state.song !== song) return;
  if (result.cancelled) $('save-message').textContent = 'Saving ' + name + ' cancelled.';
  else if (result.file) download(name, result.file, type);
  else $('save-message').textContent = result.lines.join(' ') || 'Could not save.';
}

// A VGM file's WAV, rendered when it was opened.
function saveVgmWav() {
  download(stem(state.song.name) + '.wav', M.FS.readFile(state.song.wav), 'audio/wav');
}

// The last VGM file's WAV, when another file opens.
function forgetVgmWav() {
  if (state.song && state.song.wav && M.FS.analyzePath(state.song.wav).exists) {
    M.FS.unlink(state.song.wav);
  }
}

// ---- The page's controls.

function wire() {
  $('file-input').addEventListener('change', (e) => openFiles(e.target.files));
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    openFiles(e.dataTransfer.files);
  });
  $('play').addEventListener('click', togglePlay);
  $('stop').addEventListener('click', stop);
  $('loop').addEventListener('change', (e) => {
    state.loop = e.target.checked;
    if (audio) audio.node.port.postMessage({ type: 'loop', on: state.loop });
  });
  $('volume').addEventListener('input', (e) => {
    state.volume = Number(e.target.value) / 100;
    if (audio) audio.gain.gain.value = state.volume;
  });
  $('save-cancel').addEventListener('click', () => { if (saving) saving.cancel(); });
  $('next').addEventListener('click', () => pick(playlist.at + 1, true));
  $('previous').addEventListener('click', () => pick(playlist.at - 1, true));
  for (const a of document.querySelectorAll('a.example')) {
    a.addEventListener('click', (e) => {
      e.preventDefault();
      history.replaceState(null, '', a.getAttribute('href'));
      openExample(a.getAttribute('href').slice(1), true);
    });
  }
  window.addEventListener('hashchange', () => openExample(location.hash.slice(1), false));
  $('save-scr').addEventListener('click', () => {
    if (state.conversion && state.conversion.bytes) {
      download(state.conversion.name, state.conversion.bytes, 'application/octet-stream');
    }
  });
  $('save-wav').addEventListener('click', () => {
    if (state.song.vgm) saveVgmWav(); else saveOutput('page_render', 'wav', 'audio/wav');
  });
  $('save-vgm').addEventListener('click', () => saveOutput('page_render', 'vgm', 'audio/x-vgm'));
  $('seek').addEventListener('input', (e) => seekTo(Number(e.target.value)));
  $('save-midi').addEventListener('click', () => saveOutput('page_export_midi', 'mid', 'audio/midi'));
  const roll = $('roll');
  roll.addEventListener('click', (e) => {
    const r = roll.getBoundingClientRect();
    seekToTick(tickOfX(state.song.timeline, e.clientX - r.left));
  });
  roll.addEventListener('keydown', (e) => {
    const step = e.shiftKey ? 10 : 1;
    const tick = position().tick;
    const to = { ArrowRight: tick + step, ArrowLeft: tick - step, Home: 0,
      End: state.song.timeline.passTicks - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    seekToTick(to);
  });
  // Space plays and pauses, and the arrow keys move 5 s (the roll and the
  // editor's grid move by ticks themselves), except where a key types or
  // presses a control.
  document.addEventListener('keydown', (e) => {
    const tag = e.target.tagName;
    if (['BUTTON', 'INPUT', 'TEXTAREA', 'SELECT', 'SUMMARY', 'A'].includes(tag)) return;
    if (e.key === ' ' && !e.repeat) {
      e.preventDefault();
      togglePlay();
    } else if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && tag !== 'CANVAS' &&
        !e.altKey && !e.ctrlKey && !e.metaKey && state.song && state.song.passSamples) {
      e.preventDefault();
      const step = SEEK_KEY_SECONDS * M._page_native_rate() * (e.key === 'ArrowLeft' ? -1 : 1);
      const pass = state.song.passSamples;
      seekTo(Math.min(Math.max(Math.round(state.samples + step), 0), pass - 1));
    }
  });
  // A screen that changes between touch and pointer (a tablet's keyboard).
  window.matchMedia('(pointer: coarse)').addEventListener('change', showHint);
  let resize = null;
  window.addEventListener('resize', () => {
    clearTimeout(resize);
    resize = setTimeout(() => {
      if (state.song && state.song.passSamples && !state.song.vgm) { drawRoll(); showPosition(); }
    }, 200);
  });
}

// ---- What the browser tests and the measurements read.

// The song rendered through the worklet in an offline audio context, at
// the chip's rate or at `rate`: `frames` samples from the start, as
// 16-bit integers, with (without the loop) the frames the song filled as
// their `ended`.
async function renderOffline(frames, rate = M._page_native_rate(), loop = true) {
  const ctx = new OfflineAudioContext(1, frames, rate);
  const node = await workletNode(ctx);
  node.connect(ctx.destination);
  let ended = -1;
  await ask(node, openMessage(state.song, loop, true), 'opened');
  node.port.onmessage = (e) => { if (e.data.type === 'ended') ended = e.data.frames; };
  const buffer = await ctx.startRendering();
  const f = buffer.getChannelData(0);
  const out = new Int16Array(f.length);
  for (let i = 0; i < f.length; ++i) out[i] = Math.round(f[i] * 32768);
  await new Promise((resolve) => setTimeout(resolve, 50));  // the last messages
  out.ended = ended;
  return out;
}

// The browser's count of the device's underruns, where it keeps one.
function playbackStats(ctx) {
  const stats = 'playbackStats' in ctx ? ctx.playbackStats : null;
  if (!stats) return null;
  const out = {};
  for (const key in stats) if (typeof stats[key] !== 'function') out[key] = stats[key];
  return out;
}

// ---- The bundled examples: the web build makes them as the host build
// does (examples/), each a song and a score with the bank they share.

const EXAMPLES = {
  canon: ['canon2.scr'], 'canon-score': ['canon.rol', 'example.bnk'],
  rhythm: ['rhythm.scr'], 'rhythm-score': ['rhythm.rol', 'example.bnk'],
};
async function openExample(which, playNow) {
  const names = Object.hasOwn(EXAMPLES, which) ? EXAMPLES[which] : null;
  if (!names || !M) return;
  const read = await Promise.all(names.map(async (name) =>
    readInput(new File([await (await fetch('examples/' + name)).arrayBuffer()], name))));
  await openList(read, playNow);
}

// ---- The system's media controls.

const playlist = new Playlist($('playlist'), (i) => pick(i, true));
const media = mediaSession({
  play: () => play(),
  pause: () => pause(),
  stop: () => stop(),
  nexttrack: () => pick(playlist.at + 1, true),
  previoustrack: () => pick(playlist.at - 1, true),
});

window.scrPage = {
  opened: 0,  // files opened so far
  state: () => ({ ...position(), samples: state.samples, playing: state.playing,
    loop: state.loop, volume: state.volume, song: state.song && state.song.name,
    passSamples: state.song && state.song.passSamples,
    passTicks: state.song && state.song.timeline.passTicks,
    valid: state.valid, verdict: state.verdict, verdictLine: state.verdictLine,
    reports: state.reports, playlist: playlist.entries.map((e) => e.file.name),
    at: playlist.at,
    conversion: state.conversion && { status: state.conversion.status, lines: state.conversion.lines },
    saved: state.saved, worklet: state.worklet, previewSamples: state.previewSamples || 0,
    audio: audio && { sampleRate: audio.ctx.sampleRate, state: audio.ctx.state,
      baseLatency: audio.ctx.baseLatency, outputLatency: audio.ctx.outputLatency,
      currentTime: audio.ctx.currentTime, playbackStats: playbackStats(audio.ctx) } }),
  loadTimes,
  renderOffline,
  nativeRate: () => M._page_native_rate(),
  audioNode: () => audio.node,
  voicesMuted: () => voiceControls.mask(),
  // Seeks the playing worklet to `sample` and says how long it took.
  timeSeek: (sample) => ask(audio.node, { type: 'seek', sample }, 'seeked'),
  benchWorklet: (quanta) => ask(audio.node, { type: 'bench', quanta }, 'bench'),
  timelineX: (tick) => state.song.timeline.plotX + (state.song.timeline.plotW * tick) /
    Math.max(state.song.timeline.endTicks, 1),
};

wire();
if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('service_worker.js').catch(() => {});
}
let editor = null;
window.scrPage.ready = loadModule().then(async () => {
  editor = initEditor($('editor'), { M, call, replaceSong, preview, position, seekToTick, play,
    download, KIND, percussionName: (rhythm, v) => voiceTable(rhythm)[v].name });
  window.scrPage.editor = editor;
  loadTimes.ready = performance.now();
  $('file-input').disabled = false;
  $('open-message').textContent = '';
  await openExample(location.hash.slice(1), false);
}, (e) => {
  $('open-message').textContent = 'The player could not start in this browser: ' + e;
  throw e;
});
