// The audio worklet: the song machine, built from the same C++ as the
// host's player, renders the song one render quantum at a time, at the
// chip's own rate when the context runs at it, else converted by the
// module to the rate the context runs at. The page sends it the module's
// bytes (a worklet cannot fetch), the song, and play, pause, seek and
// loop, and the voices to leave out; it sends back where the song stands
// and each voice's level, about twenty times a second, with the number of
// the song that the page gave it.
import createScrModule from './scrweb.js';

// The module's loader names its .wasm file by URL, which a worklet's
// scope lacks; the bytes come from the page, so the name is never used.
if (typeof globalThis.URL === 'undefined') {
  globalThis.URL = class {
    constructor(path) { this.href = String(path); }
    toString() { return this.href; }
  };
}

// Quanta between two position reports.
const REPORT_EVERY = 16;
// Chip samples a seek runs the machine on in one quantum: about a third of
// a second of song, well within the quantum's time.
const SEEK_STRETCH = 16384;
// An edited song (reload) is run to the playing position at once when
// that is near the start (2.6 s of song, about 3 ms of work here, a
// quantum's time). Further in, a second instance of the module runs it
// there a stretch a quantum (1.3 s of song, under 2 ms) while the old
// song plays on, and takes over at the same sample, so that the sound
// never stops.
const RELOAD_AT_ONCE = 131072;
const RELOAD_STRETCH = 65536;

class SongPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.module = null;
    this.playing = false;
    this.loop = true;
    this.passSamples = 0;   // where one pass ends: the end when not looping
    this.seek = null;       // { target, started } while a seek runs
    this.vgm = null;        // a VGM file's samples (at the context's rate), played instead of a song
    this.vgmAt = 0;
    this.song = 0;          // the page's number of the song open
    this.rate = options.processorOptions.rate;
    this.quanta = 0;
    this.busy = 0;           // milliseconds spent rendering since the last report
    this.slowest = 0;
    this.clock = globalThis.performance ? () => globalThis.performance.now() : () => Date.now();
    this.standby = null;    // the second instance, for edited songs
    this.reloading = null;  // { module, sent, started } while it catches up
    this.port.onmessage = (e) => this.receive(e.data);
    const instance = () => createScrModule({
      wasmBinary: options.processorOptions.wasm,
      print: () => {},
      printErr: () => {},
    }).then((module) => {
      module._player_set_rate(this.rate);
      return module;
    });
    instance().then((module) => {
      this.module = module;
      // Chip samples per output sample.
      this.step = module._page_native_rate() / this.rate;
      this.port.postMessage({ type: 'ready' });
      return instance();
    }).then((module) => {
      this.standby = module;
      module._player_set_muted_voices(this.module._player_muted_voices());
    });
  }

  receive(m) {
    const M = this.module;
    switch (m.type) {
      case 'open': {
        this.reloading = null;
        // A VGM file comes as its samples, which the page has rendered.
        this.song = m.song;
        this.vgm = m.samples ? this.converted(m.samples) : null;
        this.vgmAt = 0;
        let ok = true;
        if (!this.vgm) {
          M.FS.writeFile('/playing.scr', m.bytes);
          ok = M.ccall('player_open', 'number', ['string'], ['/playing.scr']) !== 0;
          this.mute(m.muted || 0);
          M._player_voice_peaks();  // the meters start from this song
        }
        this.seek = null;
        this.made = 0;          // output frames since the song opened
        this.passSamples = this.vgm ? m.samples.length : m.passSamples;
        this.loop = m.loop;
        this.playing = ok && m.play;
        this.port.postMessage({ type: 'opened', song: this.song, ok });
        this.report();
        break;
      }
      case 'reload': {
        // The editor's song after an edit, in place of the one playing, at
        // the worklet's own position and playing on.
        const at = this.position();
        const far = at > RELOAD_AT_ONCE && this.standby && !this.seek && !this.vgm;
        const into = far ? this.standby : M;
        this.song = m.song;
        into.FS.writeFile('/playing.scr', m.bytes);
        const ok = into.ccall('player_open', 'number', ['string'], ['/playing.scr']) !== 0;
        this.reloading = { module: into, sent: m.sent, started: this.clock(),
          passSamples: m.passSamples };
        if (!ok || !far) {
          // A seek under way goes on, on the new song.
          if (ok && at && !this.seek) M._player_seek(at);
          this.vgm = null;
          this.playing = ok && this.playing;
          this.reloaded(ok);
        }
        break;
      }
      case 'play': this.playing = true; this.report(); break;
      case 'pause': this.playing = false; this.report(); break;
      case 'seek':
        if (this.vgm) {
          this.vgmAt = Math.min(Math.round(m.sample / this.step), this.vgm.length);
          this.port.postMessage({ type: 'seeked', song: this.song, sample: m.sample, ms: 0 });
          this.report();
          break;
        }
        // Back: the machine starts afresh. Forward from there, process()
        // runs it on a stretch at a time, silent meanwhile, so that a far
        // seek never holds the audio thread for long.
        if (m.sample < M._player_position()) M._player_seek(0);
        this.seek = { target: m.sample, started: this.clock() };
        this.catchUp();
        break;
      case 'loop': this.loop = m.on; break;
      case 'voices': this.mute(m.muted); break;
      case 'bench': this.port.postMessage({ type: 'bench', ...this.bench(m.quanta) }); break;
    }
  }

  // The voices left out, in both instances of the module: an edited song
  // that the second one takes over plays with them left out too.
  mute(mask) {
    for (const M of [this.module, this.standby]) if (M) M._player_set_muted_voices(mask);
  }

  // A VGM file's chip samples at the context's rate (the module converts
  // them when it runs at another).
  converted(samples) {
    const M = this.module;
    if (this.step === 1) return samples;
    const at = M._malloc(samples.length * 2);
    M.HEAP16.set(samples, at >> 1);
    const n = M._player_convert_samples(at, samples.length);
    M._free(at);
    const from = M._player_converted_samples() >> 1;
    return M.HEAP16.slice(from, from + n);
  }

  // The edited song is playing (or could not be loaded): the page learns
  // when, by Date.now(), the clock it shares.
  reloaded(ok) {
    if (ok) this.passSamples = this.reloading.passSamples;
    this.port.postMessage({ type: 'reloaded', song: this.song, ok,
      ms: this.clock() - this.reloading.started, readyAfter: Date.now() - this.reloading.sent,
      caughtUp: Boolean(this.reloading.caughtUp) });
    this.reloading = null;
    this.report();
  }

  // One stretch of the second instance's run to where the song is heard;
  // when it is there, it plays from this quantum on and the first waits.
  catchUpReload() {
    const next = this.reloading.module;
    const target = this.module._player_position();
    next._player_seek(Math.min(target, next._player_machine_position() + RELOAD_STRETCH));
    if (next._player_machine_position() < target) return;
    this.reloading.caughtUp = true;
    this.standby = this.module;
    this.module = next;
    this.reloaded(true);
  }

  position() {
    if (this.vgm) return Math.min(Math.round(this.vgmAt * this.step), this.passSamples);
    if (this.seek) return this.seek.target;
    return this.module ? this.module._player_position() : 0;
  }

  // One stretch of a seek; true while the seek goes on.
  catchUp() {
    const at = this.module._player_machine_position();
    this.module._player_seek(Math.min(this.seek.target, at + SEEK_STRETCH));
    if (this.module._player_machine_position() < this.seek.target) return true;
    this.port.postMessage({ type: 'seeked', song: this.song, sample: this.seek.target,
      ms: this.clock() - this.seek.started });
    this.seek = null;
    this.report();
    return false;
  }

  // Each voice's loudest output since the last report, from the module's
  // meters (none for a VGM file, which plays as its samples).
  peaks() {
    if (this.vgm || !this.module) return null;
    const at = this.module._player_voice_peaks() >> 1;
    return Array.from(this.module.HEAP16.subarray(at, at + this.module._player_voice_count()));
  }

  report() {
    this.port.postMessage({
      type: 'position', song: this.song, samples: this.position(), playing: this.playing,
      busy: this.busy, quanta: this.quanta, slowest: this.slowest,
      timer: globalThis.performance ? 'performance.now' : 'Date.now', peaks: this.peaks(),
      muted: this.module ? this.module._player_muted_voices() : 0,
    });
    this.busy = 0;
    this.quanta = 0;
    this.slowest = 0;
  }

  // Renders `quanta` quanta back to back from where the song stands, and
  // says how long they took: the worklet's cost per quantum, measured on
  // the audio thread itself.
  bench(quanta) {
    const start = this.clock();
    for (let i = 0; i < quanta; ++i) this.module._player_render(128, 0);
    const ms = this.clock() - start;
    return { quanta, ms, perQuantumMs: ms / quanta };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.reloading) this.catchUpReload();
    if (this.seek && this.catchUp()) {
      out.fill(0);
      return true;
    }
    if (!this.module || !this.playing) {
      out.fill(0);
      return true;
    }
    if (this.vgm) return this.playVgm(out);
    const start = this.clock();
    const n = this.module._player_render(out.length, this.loop ? 0 : this.passSamples);
    const at = this.module._player_output() >> 2;
    out.set(this.module.HEAPF32.subarray(at, at + n));
    out.fill(0, n);
    this.made += n;
    const spent = this.clock() - start;
    this.busy += spent;
    this.slowest = Math.max(this.slowest, spent);
    return this.filled(n, out.length);
  }

  // After a quantum filled `n` samples of `length`: the end when it is
  // short, else a report now and then.
  filled(n, length) {
    if (n < length) {
      this.playing = false;
      this.port.postMessage({ type: 'ended', song: this.song, frames: this.made });
      this.report();
    } else if (++this.quanta >= REPORT_EVERY) {
      this.report();
    }
    return true;
  }

  // Fills the quantum from a VGM file's samples; with the loop on, the
  // file starts again where it ends.
  playVgm(out) {
    let i = 0;
    while (i < out.length) {
      if (this.vgmAt >= this.vgm.length) {
        if (!this.loop || this.vgm.length === 0) break;
        this.vgmAt = 0;
      }
      const n = Math.min(out.length - i, this.vgm.length - this.vgmAt);
      for (let k = 0; k < n; ++k) out[i + k] = this.vgm[this.vgmAt + k] / 32768;
      i += n;
      this.vgmAt += n;
    }
    out.fill(0, i);
    this.made += i;
    return this.filled(i, out.length);
  }
}

registerProcessor('song-player', SongPlayer);
