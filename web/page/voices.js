// The voices in the piano roll's legend: a mute and a solo button for
// each, which change what plays at once, and a level meter for each, fed
// by the module's per-voice output (the worklet's reports). What is left
// out goes to the module as one mask, a bit per voice by the song's voice
// numbers, and the module leaves those voices out of the chip's sum.
// Meters span this many decibels below a voice's loudest level.
const METER_DB = 48;
// The loudest a voice adds to the sum: both operators at full level.
const FULL_LEVEL = 8190;

export class VoiceControls {
  // `count` voices; `changed` is called with the new mask whenever a
  // button changes it.
  constructor(count, changed) {
    this.count = count;
    this.changed = changed;
    this.muted = new Set();
    this.soloed = new Set();
    this.song = null;
    this.items = new Map();  // voice: { mute, solo, level }
  }

  // A new song: every voice sounds again; the editor's edit of the song
  // open (the same name) keeps what is muted and soloed.
  start(song) {
    if (this.song === song) return;
    const edit = song.edited && this.song && this.song.name === song.name;
    this.song = song;
    if (edit) return;
    const before = this.mask();
    this.muted.clear();
    this.soloed.clear();
    if (before !== 0) this.changed(0);
  }

  // The voices left out: those muted, and while any is soloed, those not.
  mask() {
    let mask = 0;
    for (let v = 0; v < this.count; ++v) {
      if (this.muted.has(v) || (this.soloed.size > 0 && !this.soloed.has(v))) mask |= 1 << v;
    }
    return mask;
  }

  // The legend's entry of voice `v`: its swatch and `label`, then its
  // buttons and meter.
  item(v, label, colour, shares) {
    const li = document.createElement('li');
    li.dataset.voice = String(v);
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = '#' + colour.toString(16).padStart(6, '0');
    swatch.setAttribute('aria-hidden', 'true');
    const name = document.createElement('span');
    name.className = 'voice-name';
    name.textContent = label;
    if (shares) li.title = shares;
    const button = (text, what, set) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'voice-' + what;
      b.textContent = text;
      b.setAttribute('aria-label', what + ' ' + label);
      b.addEventListener('click', () => {
        if (set.has(v)) set.delete(v); else set.add(v);
        this.show();
        this.changed(this.mask());
      });
      return b;
    };
    const mute = button('M', 'mute', this.muted);
    const solo = button('S', 'solo', this.soloed);
    const level = document.createElement('meter');
    level.className = 'voice-level';
    level.min = 0;
    level.max = 1;
    level.value = 0;
    level.setAttribute('aria-label', 'level of ' + label);
    li.append(swatch, name, mute, solo, level);
    this.items.set(v, { li, mute, solo, level });
    this.show();
    return li;
  }

  // The legend drawn again: its old entries are gone.
  clear() { this.items.clear(); }

  show() {
    const mask = this.mask();
    for (const [v, it] of this.items) {
      it.mute.setAttribute('aria-pressed', String(this.muted.has(v)));
      it.solo.setAttribute('aria-pressed', String(this.soloed.has(v)));
      it.li.classList.toggle('voice-silent', ((mask >> v) & 1) === 1);
    }
  }

  // Each voice's loudest output since the last report (`peaks`, voice 0
  // first), on a decibel scale.
  showLevels(peaks) {
    for (const [v, it] of this.items) {
      const peak = peaks[v] || 0;
      const db = peak > 0 ? 20 * Math.log10(peak / FULL_LEVEL) : -Infinity;
      it.level.value = Math.max(0, 1 + db / METER_DB);
    }
  }
}
